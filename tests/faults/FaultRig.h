#pragma once
// The program against the simulator in virtual time for one fault case, with a folder of its
// own holding the files the flows read (servo and card images, a sealed configuration, a saved
// parameter file) and the backups the writes keep.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/LoopClock.h"
#include "program/Programmer.h"
#include "sim/Simulation.h"
#include "support/FakeUserPorts.h"

namespace servoprog::testing {

// Every regular file below a folder with its bytes, by path relative to the folder.
using FolderSnapshot = std::map<std::string, std::vector<std::uint8_t>>;
FolderSnapshot snapshotFolder(const std::filesystem::path& folder);

class FaultRig {
  public:
    // The servo image holds one erase line and two data records (image lines 1, 2 and 3).
    static constexpr int kFirstRecordLine = 2;

    // Builds the simulated setup (a --simulate text) and starts the program; nothing has run yet.
    FaultRig(const std::string& setup, const std::string& tag);
    ~FaultRig();
    FaultRig(const FaultRig&) = delete;
    FaultRig& operator=(const FaultRig&) = delete;

    sim::SimCard& card() { return simulation->card(); }
    sim::SimCardBootLoader& cardBoot() { return simulation->cardBootLoader(); }
    Programmer& p() { return *program; }

    // Runs until the card has passed its handshake; false when it did not within 3 s.
    bool connect();
    // Runs until the servo is identified and no poll cycle, read or write is under way.
    bool identified();
    // Lines given to LogMessage from index `from` on, without the progress lines ("37%").
    std::vector<std::string> linesFrom(std::size_t from) const;
    // The checksum of data record n (0 or 1) of the servo image.
    static std::uint8_t recordChecksum(int n);

    // Answers for the file dialogs of the flows.
    void chooseServoImage() { user.openAnswers.push_back((dir / "image.sfw").string()); }
    void chooseCardImage() { user.openAnswers.push_back((dir / "image.pcf").string()); }
    void chooseSealedConfig() { user.openAnswers.push_back((dir / "config.svc").string()); }

    VirtualClock clock;
    FakeUserPorts user;
    std::vector<std::string> logged;  // every line given to LogMessage, cleared or not
    std::filesystem::path dir;        // the case's own folder
    std::unique_ptr<sim::Simulation> simulation;
    std::unique_ptr<Programmer> program;

  private:
    void writeFiles();
};

}  // namespace servoprog::testing

/*
 * Builds a rig for fault tests. First it makes a uniquely named temporary folder and fills it with
 * a sealed servo image, a sealed adapter image, a sealed config and a raw saved block. Then it
 * creates a simulation from setup text, and a Programmer that shares the rig's clock and the
 * simulation's bus. The files come before the simulation and the Programmer after it; the
 * destructor tears them down in reverse and then deletes the folder. Log lines go into logged, and
 * connect and identified step the clock until a state condition holds.
 */
#include "FaultRig.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "files/SealedConfig.h"
#include "firmware/FirmwareFiles.h"
#include "firmware/FirmwareImage.h"
#include "sim/SimServos.h"

namespace servoprog::testing {

namespace fs = std::filesystem;

namespace {

// Truncates any earlier content of the file.
void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The two data records of the servo image.
struct Record {
    std::uint16_t address;
    std::vector<std::uint8_t> data;
};
// Two 8-byte records at 0x0100 and 0x0108, the second directly after the first.
const Record kRecords[2] = {{0x0100, {0x21, 0x46, 0x01, 0x36, 0x01, 0x21, 0x47, 0x01}},
                            {0x0108, {0x36, 0x00, 0x7E, 0xFE, 0x09, 0xD2, 0x19, 0x01}}};

// One Intel HEX data record of `data` at `address`.
std::string hexRecord(std::uint16_t address, const std::vector<std::uint8_t>& data) {
    // The checksum covers the byte count, the address, record type 0 and the data.
    const std::uint8_t checksum =
        hexChecksum(static_cast<std::uint8_t>(data.size()), address, 0, data.data());
    // The longest snprintf here is the 9-character prefix plus its NUL, such as ":08010000" for
    // the first record.
    char buf[16];
    std::snprintf(buf, sizeof buf, ":%02X%04X00", static_cast<unsigned>(data.size()), address);
    std::string line = buf;
    for (std::uint8_t b : data) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        line += buf;
    }
    std::snprintf(buf, sizeof buf, "%02X", checksum);
    return line + buf;
}

}  // namespace

FolderSnapshot snapshotFolder(const fs::path& folder) {
    FolderSnapshot out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // Keys are paths relative to folder with forward slashes, such as backups/name, and only
        // regular files are kept.
        out[fs::relative(entry.path(), folder).generic_string()] =
            std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

FaultRig::FaultRig(const std::string& setupText, const std::string& tag) {
    // The steady-clock stamp, a per-process counter and the tag keep rigs made in one process from
    // sharing a folder.
    static int serial = 0;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    dir = fs::temp_directory_path() /
          ("servoprog-faults-" + std::to_string(stamp) + "-" + std::to_string(++serial) + "-" + tag);
    fs::create_directories(dir / "backups");
    writeFiles();
    sim::SimSetup setup;
    std::string error;
    // Bad setup text throws with the parser's message.
    if (!sim::parseSimSetup(setupText, setup, error)) throw std::runtime_error(error);
    simulation = std::make_unique<sim::Simulation>(clock, setup);
    program = std::make_unique<Programmer>(clock, simulation->bus(), user);
    program->backups.setFolder(dir / "backups");
    // Each log line is copied into logged, and linesFrom reads them back.
    program->log.onLogMessage = [this](std::string_view line) { logged.emplace_back(line); };
    program->FormCreate();
    program->servoUpdate.seedRandom(7);
}

FaultRig::~FaultRig() {
    // The Programmer was built on the simulation's bus, so it is destroyed first.
    program.reset();
    simulation.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The config and the saved block both come from the default Pavo block, one sealed and one raw.
void FaultRig::writeFiles() {
    const Keys keys;
    TXAes aes;
    const std::string name = sim::defaultIdentity(ServoFamily::Pavo).name;
    std::vector<std::string> records;
    for (const Record& r : kRecords) records.push_back(hexRecord(r.address, r.data));
    // The Intel HEX end-of-file record.
    records.push_back(":00000001FF");
    std::string text, error;
    servoImageText(0x0102, name, {0x0001}, records, text, error);
    writeBytes(dir / "image.sfw", sealServoImage(aes, keys, text));

    std::vector<std::uint8_t> card;
    sealAdapterImage(aes, keys, {0, 1}, std::vector<std::uint8_t>(1040, 0x5A), card, error);
    writeBytes(dir / "image.pcf", card);

    auto block = sim::FamilyServo::defaultBlock(ServoFamily::Pavo, sim::defaultIdentity(ServoFamily::Pavo));
    SealedConfigBuffer sealed{};
    sealConfig(aes, keys.sealedConfigKey, name, block.data(), block.size(), sealed, error);
    writeBytes(dir / "config.svc", std::vector<std::uint8_t>(sealed.begin(), sealed.end()));
    writeBytes(dir / "saved.svo", std::vector<std::uint8_t>(block.begin(), block.end()));
}

std::uint8_t FaultRig::recordChecksum(int n) {
    // n indexes kRecords, so only 0 and 1 are valid.
    const Record& r = kRecords[n];
    return hexChecksum(static_cast<std::uint8_t>(r.data.size()), r.address, 0, r.data.data());
}

bool FaultRig::connect() {
    // Advances the simulated clock until the adapter reports connected, passing 3000 as the limit
    // to runUntil, and returns runUntil's result.
    return clock.runUntil([this] { return program->state.AdapterConnected; }, 3000);
}

bool FaultRig::identified() {
    const ProgramState& s = program->state;
    return clock.runUntil(
        [&] {
            // Identified means a named servo is present and neither polling nor a transfer pause
            // is running.
            return s.ServoPresent && !s.ServoName.empty() && !s.PollBusy &&
                   !program->poll.transferPauseRunning();
        },
        3000);
}

std::vector<std::string> FaultRig::linesFrom(std::size_t from) const {
    std::vector<std::string> out;
    // Lines ending in '%' are skipped and empty lines are kept; a from at or past the end gives
    // nothing.
    for (std::size_t i = from; i < logged.size(); ++i)
        if (logged[i].empty() || logged[i].back() != '%') out.push_back(logged[i]);
    return out;
}

}  // namespace servoprog::testing

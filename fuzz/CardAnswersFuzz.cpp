// The card's answers, fuzzed: the program runs against the simulated card and servo in virtual
// time, but every answer passes through the fuzz input first. One input byte per answer says
// what becomes of it: the simulator's answer as it is, the simulator's answer with some bytes
// replaced, 64 bytes straight from the input, no answer at all, other acknowledgement and error
// bytes, or the card pulled off the bus. When the input runs out nothing answers any more.
//
// The first input byte picks the servo family and the kind of card; then the flows run one
// after another: plug-in and handshake, the detection poll, Read, Write, the high-level write,
// Default, the signal generator (tester card), the servo's and the card's firmware updates.
// Nothing is asserted but that the program neither crashes, hangs nor trips a sanitizer: every
// run is bounded in exchanges and in virtual time.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/Keys.h"
#include "core/MainWindowModel.h"
#include "crypto/Aes.h"
#include "files/SealedConfig.h"
#include "firmware/FirmwareFiles.h"
#include "firmware/FirmwareImage.h"
#include "platform/LoopClock.h"
#include "program/Programmer.h"
#include "sim/SimCard.h"
#include "sim/SimCardBootLoader.h"
#include "sim/SimController.h"
#include "sim/SimServoBootLoader.h"
#include "sim/SimServos.h"
#include "sim/SimSetup.h"

using namespace servoprog;

namespace {

constexpr int kMaxExchanges = 4000;  // a bound for one run, far above what the flows need
constexpr std::uint16_t kBootIdentity = 0x0102;
constexpr ServoFamily kFamilies[] = {ServoFamily::Pavo, ServoFamily::Quill, ServoFamily::Rune,
                                     ServoFamily::Orin, ServoFamily::Vexo,  ServoFamily::None};
constexpr sim::CardKind kCards[] = {sim::CardKind::Stm32, sim::CardKind::Vrq, sim::CardKind::Plain};

// What becomes of one answer (the low three bits of its input byte).
enum Op { Real, Patched, Raw, Silent, AckError, Unplug };

// The fuzz input, read answer by answer.
struct Script {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0, at = 0;
    int exchanges = 0;
    sim::SimController* bus = nullptr;

    std::optional<std::uint8_t> next() {
        if (at >= size) return std::nullopt;
        return data[at++];
    }
    std::uint8_t nextOr0() { return next().value_or(0); }

    std::optional<Report> shape(sim::SimDevice& device, std::optional<Report> real) {
        if (++exchanges > kMaxExchanges) return std::nullopt;
        const auto op = next();
        if (!op) return std::nullopt;
        switch (*op % 6) {
            case Real:
                return real;
            case Patched: {
                if (!real) return real;
                for (int k = nextOr0() % 8; k > 0; --k) {
                    const std::uint8_t pos = nextOr0() % 64;
                    (*real)[pos] = nextOr0();
                }
                return real;
            }
            case Raw: {
                Report r{};
                for (auto& b : r) b = nextOr0();
                return r;
            }
            case Silent:
                return std::nullopt;
            case AckError: {
                Report r = real.value_or(sim::makeAnswer());
                r[1] = nextOr0();
                r[2] = nextOr0();
                return r;
            }
            default:
                bus->unplug(device);
                return std::nullopt;
        }
    }
};

Script script;

class FuzzCard : public sim::SimCard {
  public:
    using SimCard::SimCard;

  protected:
    std::optional<Report> answer(const Report& request) override {
        return script.shape(*this, SimCard::answer(request));
    }
};

class FuzzCardBoot : public sim::SimCardBootLoader {
  public:
    using SimCardBootLoader::SimCardBootLoader;

  protected:
    std::optional<Report> answer(const Report& request) override {
        return script.shape(*this, SimCardBootLoader::answer(request));
    }
};

// The image files the flows open, made once with the sealing tools.
struct Files {
    std::filesystem::path dir;
    std::string servoImage[std::size(kFamilies)];
    std::string sealedConfig[std::size(kFamilies)];
    std::string cardImage;
};
Files files;

void makeFiles() {
    files.dir = std::filesystem::temp_directory_path() /
                ("servoprog-fuzz-answers-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(files.dir);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(files.dir, ec);
    });
    const Keys keys;
    TXAes aes;
    for (std::size_t f = 0; f < std::size(kFamilies); ++f) {
        const std::string name = sim::defaultIdentity(kFamilies[f]).name;
        std::string text, error;
        const std::uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        char record[64] = ":10010000";
        for (int i = 0; i < 16; ++i) std::snprintf(record + 9 + 2 * i, 3, "%02X", data[i]);
        std::snprintf(record + 41, 3, "%02X", hexChecksum(16, 0x0100, 0, data));
        servoImageText(kBootIdentity, name.substr(0, 8), {0x0001}, {record, ":00000001FF"}, text, error);
        files.servoImage[f] = (files.dir / ("image" + std::to_string(f) + ".sfw")).string();
        writeWholeFile(files.servoImage[f], sealServoImage(aes, keys, text));

        std::vector<std::uint8_t> block(95);
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i);
        SealedConfigBuffer sealed{};
        sealConfig(aes, keys.sealedConfigKey, name, block.data(), 95, sealed, error);
        files.sealedConfig[f] = (files.dir / ("config" + std::to_string(f) + ".svc")).string();
        writeWholeFile(files.sealedConfig[f], std::vector<std::uint8_t>(sealed.begin(), sealed.end()));
    }
    std::vector<std::uint8_t> body(1040, 0x5A), file;
    std::string error;
    sealAdapterImage(aes, keys, {0, 1}, body, file, error);
    files.cardImage = (files.dir / "card.pcf").string();
    writeWholeFile(files.cardImage, file);
}

class FuzzUser : public fuzz::NoUser {
  public:
    std::size_t family = 0;
    bool shift = false;
    std::optional<std::string> chooseOpenFile(int entry) override {
        switch (entry) {
            case filter::kServoFirmware:
                return files.servoImage[family];
            case filter::kSealedConfig:
                return files.sealedConfig[family];
            case filter::kCardFirmware:
                return files.cardImage;
            default:
                return std::nullopt;
        }
    }
    bool shiftHeld() override { return shift; }
    bool confirmFirmwareModel(const std::string&) override { return true; }
};

// Seeds: the simulator's own answers (op 0) for every setting, and a few with faults in them.
std::vector<fuzz::Seed> seeds() {
    std::vector<fuzz::Seed> out;
    for (std::uint8_t setting = 0; setting < std::size(kFamilies) * std::size(kCards); ++setting) {
        std::vector<std::uint8_t> real(600, Real);
        real[0] = setting;
        out.push_back({"real-" + std::to_string(setting), real});
        std::vector<std::uint8_t> faulty = real;
        for (std::size_t i = 7; i < faulty.size(); i += 37)
            faulty[i] = static_cast<std::uint8_t>(Silent + 6 * (i % 3));
        out.push_back({"faulty-" + std::to_string(setting), faulty});
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::seedModeIfAsked(seeds);
    makeFiles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t family = data[0] % std::size(kFamilies);
    const sim::CardKind kind = kCards[(data[0] / std::size(kFamilies)) % std::size(kCards)];
    script = Script{data + 1, size - 1};

    VirtualClock clock;
    sim::SimController bus(clock);
    script.bus = &bus;
    auto card = std::make_shared<FuzzCard>(clock, kind, "USB Servo Program Card V1.2u");
    auto boot = std::make_shared<FuzzCardBoot>(clock, card->vendorString(), "USB Servo Program Card Boot");
    card->onBootSwitch = [&] {
        bus.unplug(*card);
        bus.plugAfter(boot, 1500);
    };
    boot->onEnd = [&] {
        bus.unplug(*boot);
        bus.plugAfter(card, 1000);
    };
    sim::SimSetup setup;
    setup.family = kFamilies[family];
    if (auto servo = sim::makeServo(setup)) {
        servo->attachBootLoader(std::make_shared<sim::SimServoBootLoader>("V1.3", kBootIdentity));
        card->insertServo(servo);
    }
    FuzzUser user;
    user.family = family;
    {
        Programmer program(clock, bus, user);
        // No backup folder: a write logs that its backup was not kept (listing and pruning a
        // folder of backups on every run would cost more than the rest of the run).
        program.backups.setFolder({});
        program.FormCreate();
        // Each step plugs the card in again if an earlier answer pulled it out.
        auto step = [&](auto flow, double ms) {
            if (!card->present() && !boot->present()) bus.plug(card);
            clock.runFor(300);
            flow();
            clock.runFor(ms);
        };
        step([] {}, 1500);  // plug-in, handshake and the poll
        step([&] { program.parameters.ReadParameters(); }, 400);
        step([&] { program.parameters.WriteParameters(); }, 400);
        user.shift = true;
        step([&] { program.parameters.WriteParameters(); }, 400);
        user.shift = false;
        step([&] { program.parameters.RestoreDefaults(); }, 200);
        step(
            [&] {
                program.signalGenerator.vghdcmbtxtbxHudComboTextBox1.select(1);
                program.signalGenerator.vgbAddClick();
                program.signalGenerator.LRStartClick();
            },
            600);
        step([&] { program.servoUpdate.imgUPFClick(); }, 400);
        step([&] { program.adapterUpdate.imgConnClick(); }, 3000);
    }
    card->onBootSwitch = nullptr;
    boot->onEnd = nullptr;
    return 0;
}

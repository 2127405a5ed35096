// Every flow against every fault of the simulated card, injected at each of the flow's
// exchanges in turn: no answer, a refusal, an error code, a wrong reply byte, the card pulled
// out. The exchanges are counted with a clean run of the flow first. For each case:
//   - the run ends (virtual time bounds every wait) without a crash;
//   - the user gets exactly the flow's lines for that failure (none where the failure is silent);
//   - no request follows the failure that the behaviour does not allow after it;
//   - with the card plugged in again the handshake passes and the next flow succeeds;
//   - no file on disk was damaged: the files the flows read are unchanged, and a backup that a
//     write kept is complete.
// Rows where the behaviour deliberately ignores a failure say why.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FaultRig.h"
#include "files/Backups.h"
#include "firmware/AdapterUpdate.h"
#include "firmware/BootProtocol.h"
#include "firmware/ServoUpdate.h"
#include "link/AdapterLink.h"
#include "params/ParameterFlows.h"
#include "sim/SimServos.h"

namespace servoprog::testing {
namespace {

using Kind = sim::Fault::Kind;
constexpr Kind kKinds[] = {Kind::NoReply, Kind::Refused, Kind::ErrorCode, Kind::WrongByte, Kind::Unplug};
using Lines = std::vector<std::string>;

const std::string kRemove = text::kAdapterRemove;

// What a case must show.
struct Expect {
    Lines lines;                     // the flow's log lines, exactly (progress lines left out)
    bool asClean = false;            // the requests after the fault are those of the clean run
    std::set<std::uint8_t> after;    // otherwise the only commands that may follow the fault
    std::string ignored;             // why the behaviour ignores this failure (empty: it does not)
    std::optional<bool> identified;  // poll: whether the servo's identity was read
};

// One exchange of a flow's clean run.
struct Point {
    int index;             // from 1
    std::uint8_t command;  // report byte 1 of its request
    int count;             // exchanges of the clean run
    int sameBefore;        // earlier exchanges of the clean run with the same command
};

enum class On { Card, CardBoot };

struct Flow {
    std::string name;
    std::string setup;  // --simulate text
    On on;              // whose exchanges are counted
    std::function<bool(FaultRig&)> prepare;
    std::function<void(FaultRig&)> run;  // the flow; the requests are counted until it returns
    double settleMs;                     // then the loop runs this long (unplug events, resumed poll)
    std::function<Expect(const Point&, Kind, const Lines& clean)> expect;
    std::size_t backupSize = 95;  // a backup's size: the servo family's parameter file
    std::size_t backupRead = 0;   // its leading bytes that are the block read (0: all of them)
};

Expect clean(const Lines& lines, std::string why) {
    Expect e;
    e.lines = lines;
    e.asClean = true;
    e.ignored = std::move(why);
    return e;
}

Expect failed(Lines lines, std::set<std::uint8_t> after, Kind kind) {
    Expect e;
    e.lines = std::move(lines);
    e.after = std::move(after);
    if (kind == Kind::Unplug) e.lines.push_back(kRemove);
    return e;
}

// A reply whose payload is checked fails on every kind but a wrong byte (which the flow cannot tell).
bool readFails(Kind k) {
    return k != Kind::WrongByte;
}
// WriteBlock examines only the acknowledgement.
bool writeFails(Kind k) {
    return k == Kind::NoReply || k == Kind::Refused || k == Kind::Unplug;
}

constexpr std::uint8_t kProbe = 0x8A, kRead = 0xCD, kResult = 0x9A, kLeave = 0x83;

std::vector<Flow> flows() {
    std::vector<Flow> f;
    auto connected = [](FaultRig& r) { return r.connect(); };
    auto identified = [](FaultRig& r) { return r.connect() && r.identified(); };

    f.push_back({"handshake", "pavo,adapter=stm32,status=0", On::Card, [](FaultRig&) { return true; },
                 [](FaultRig& r) { r.clock.runFor(0); }, 0,
                 [](const Point& p, Kind k, const Lines& ok) {
                     // The initialisation write's answer is not examined: the card carried it out,
                     // and the second status read decides.
                     if (p.command == 0x90 && k != Kind::Unplug)
                         return clean(ok, "the handshake judges by the status byte alone, not the write");
                     return failed({}, {}, Kind::NoReply);  // silent; no removal line either
                 }});

    // The plug-in reads the identity first (a Pavo's is in its one 95-byte block, which takes two
    // exchanges; an Orin's is a 13-byte block of its own, its parameters follow in another read).
    auto poll = [](int identityReads) {
        return [identityReads](const Point& p, Kind k, const Lines& ok) {
            const bool identityRead = p.command == kRead && p.sameBefore < identityReads;
            const bool parameterRead = p.command == kRead && !identityRead;
            if (k == Kind::Unplug) {
                Expect e = failed(p.command == kProbe ? Lines{} : ok, {}, k);
                e.identified = false;  // the servo's name goes with the card
                return e;
            }
            if (p.command == kProbe) {
                // A failed or unrecognised probe ends the tick silently; the next one finds the servo.
                Expect e = failed(ok, {kProbe, kRead}, k);
                e.identified = true;
                return e;
            }
            if (!readFails(k)) return clean(ok, "a wrong byte in the block cannot be told");
            Expect e = failed(ok, {kProbe}, k);  // the plug-in steps end silently
            e.identified = parameterRead;
            return e;
        };
    };
    auto untilIdentified = [](FaultRig& r) {
        r.clock.runUntil([&] { return !r.p().state.ServoName.empty() && !r.p().state.PollBusy; }, 2500);
    };
    f.push_back({"poll and plug-in", "pavo,adapter=stm32", On::Card, connected, untilIdentified, 0, poll(2)});
    f.push_back({"poll and plug-in (Orin)", "orin,adapter=stm32", On::Card, connected, untilIdentified, 0,
                 poll(1), 22});

    // An Orin is read without the identity query and without the result signal.
    auto read = [](const Point& p, Kind k, const Lines& ok) {
        if (p.command == kResult)
            return k == Kind::Unplug ? failed(ok, {}, k)
                                     : clean(ok, "the result signal's answer is not examined");
        if (p.command == kProbe) return failed({text::kError02}, {kResult}, k);
        if (!readFails(k)) return clean(ok, "a wrong byte in the block cannot be told");
        return failed({text::kError03}, {kResult}, k);
    };
    auto readClick = [](FaultRig& r) { r.p().parameters.ReadParameters(); };
    f.push_back({"read", "pavo,adapter=stm32", On::Card, identified, readClick, 20, read});
    f.push_back({"read (Orin)", "orin,adapter=stm32", On::Card, identified, readClick, 20, read, 22});

    auto write = [](const Point& p, Kind k, const Lines& ok, const Lines& head, const char* writeError) {
        if (p.command == kResult)
            return k == Kind::Unplug ? failed(ok, {}, k)
                                     : clean(ok, "the result signal's answer is not examined");
        if (p.command == kRead) {
            if (!readFails(k))
                return clean(ok, "a wrong byte in the block read cannot be told (it is written back)");
            Lines l = head;
            l.push_back(text::kError04);
            return failed(l, {kResult}, k);
        }
        if (!writeFails(k))
            return clean(ok, "WriteBlock examines only the acknowledgement, not the error code or payload");
        Lines l = head;
        l.push_back(writeError);
        return failed(l, {kResult}, k);
    };
    auto writeClick = [](FaultRig& r) { r.p().parameters.WriteParameters(); };
    auto normalWrite = [write](const Point& p, Kind k, const Lines& ok) {
        return write(p, k, ok, {}, text::kError06);
    };
    f.push_back({"write", "pavo,adapter=stm32", On::Card, identified, writeClick, 20, normalWrite});
    f.push_back(
        {"write (Orin)", "orin,adapter=stm32", On::Card, identified, writeClick, 20, normalWrite, 22});
    // A Quill is read in one 43-byte exchange and gets back its first 24 bytes (28 with the
    // temperature and current limits); its backup is a 95-byte file with the "V3" mark.
    f.push_back(
        {"write (Quill)", "quill,adapter=stm32", On::Card, identified, writeClick, 20, normalWrite, 95, 43});
    f.push_back({"high-level write", "pavo,adapter=stm32", On::Card, identified,
                 [](FaultRig& r) {
                     r.chooseSealedConfig();
                     r.user.shift = true;
                     r.p().parameters.WriteParameters();
                     r.user.shift = false;
                 },
                 20,
                 [write](const Point& p, Kind k, const Lines& ok) {
                     return write(p, k, ok, {text::kHighLevelMode}, text::kError507);
                 }});

    f.push_back({"defaults", "pavo,adapter=stm32", On::Card, identified,
                 [](FaultRig& r) { r.p().parameters.RestoreDefaults(); }, 20,
                 [](const Point&, Kind k, const Lines&) { return failed({text::kErrorDefault}, {}, k); }});

    f.push_back(
        {"servo update", "pavo,adapter=stm32", On::Card, identified,
         [](FaultRig& r) {
             r.chooseServoImage();
             r.p().servoUpdate.imgUPFClick();
         },
         20,
         [](const Point& p, Kind k, const Lines& ok) {
             const std::string version = std::string(text::kBootVersionPrefix) + "V1.3";
             if (p.command == kLeave || p.command == kResult)
                 return k == Kind::Unplug
                            ? failed(ok, {}, k)
                            : clean(
                                  ok,
                                  "the answers to the leave command and the result signal are not examined");
             if (p.command == boot::kEnter) return failed({text::kBootVersionError}, {kResult, kLeave}, k);
             if (p.command == boot::kOpen && k != Kind::WrongByte)
                 return failed({version, text::kUpdate01}, {kLeave}, k);
             // 0x82 from here on (a wrong byte in the challenge's answer spoils the mask,
             // so that the boot loader cannot read the first record: the erase).
             const int record = p.command == boot::kOpen ? -1 : p.index - 4;  // 3: erase, 4, 5: records
             Lines l = {version, text::kUpdating};
             if (record < 0) {
                 l.insert(l.end(), {text::kEraseError, text::kUpdateFailed});
                 if (p.command == boot::kOpen) return failed(l, {boot::kRecord, kResult, kLeave}, k);
             } else {
                 // The reply byte shown: the checksum inverted, or the cleared 0 of a reply
                 // that did not come.
                 char where[40];
                 const int reply = k == Kind::WrongByte ? 0xFF & ~FaultRig::recordChecksum(record) : 0;
                 std::snprintf(where, sizeof where, "-->0x%.2x at %d line", reply,
                               FaultRig::kFirstRecordLine + record);
                 l.insert(l.end(), {text::kWriteError, where, text::kUpdateFailed});
             }
             return failed(l, {kResult, kLeave}, k);
         }});

    auto cardUpdate = [](FaultRig& r) {
        r.chooseCardImage();
        r.p().adapterUpdate.imgConnClick();
    };
    f.push_back({"card update: switch", "pavo,adapter=stm32", On::Card, identified, cardUpdate, 20,
                 [](const Point&, Kind k, const Lines& ok) {
                     if (k != Kind::Unplug) return clean(ok, "0xB1 is not answered: the card leaves the bus");
                     return failed({kRemove, text::kNoUpgradeMode}, {}, Kind::NoReply);
                 }});
    auto bootLoader = [](const Point& p, Kind k, const Lines& ok) {
        if (p.command == boot::kCardEnd) return clean(ok, "0x15 is not answered and its write not examined");
        if (k != Kind::NoReply && k != Kind::Unplug)
            return clean(ok, "the boot loader's answers are not examined, only their arrival");
        Lines l(ok.begin(), ok.end() - 1);  // all but "Done!"
        l.push_back(text::kCardUpdateFailed);
        return failed(l, {}, Kind::NoReply);  // the boot device's removal logs nothing
    };
    f.push_back({"card update", "pavo,adapter=stm32", On::CardBoot, identified, cardUpdate, 20, bootLoader});
    // The forced path: the card is found in its boot loader ("gomwelt" typed into the log).
    f.push_back({"card update (forced)", "pavo,adapter=stm32,card=boot", On::CardBoot,
                 [](FaultRig& r) {
                     r.clock.runFor(100);
                     return r.cardBoot().present();
                 },
                 [](FaultRig& r) {
                     r.chooseCardImage();
                     r.p().log.setVisibleText(text::kForcedUpdateWord);
                     r.p().adapterUpdate.imgNoConnClick();
                 },
                 20, bootLoader});

    f.push_back({"tester", "none,adapter=vrq", On::Card, connected,
                 [](FaultRig& r) {
                     SignalGenerator& g = r.p().signalGenerator;
                     g.vghdtxtbxSkip.setText("100us");
                     g.vghdcmbtxtbxHudComboTextBox1.select(1);
                     g.vgbAddClick();
                     g.LRStartClick();
                     r.clock.runUntil([&] { return !g.sweepRunning(); }, 5000);
                 },
                 0,
                 [](const Point& p, Kind k, const Lines& ok) {
                     if (k == Kind::Unplug) return failed({}, {}, k);
                     if (p.command != 0xAE && k == Kind::NoReply) {
                         // The wait for the answer lets the card's sweep run on: fewer status
                         // queries see it, but the commands go out as before.
                         Expect e = failed({}, {0xAB, 0xAD, 0xAE}, k);
                         e.ignored = "the tester does not examine the answers to its commands";
                         return e;
                     }
                     if (p.command != 0xAE)
                         return clean(ok, "the tester does not examine the answers to its commands");
                     if (p.index == p.count)
                         return clean(ok, "the last status already ends the sweep display");
                     // A status that does not arrive whole (or says "not running") ends the display.
                     return failed({}, {}, k);
                 }});
    return f;
}

sim::SimDevice& deviceOf(FaultRig& r, On on) {
    if (on == On::CardBoot) return r.cardBoot();
    return r.card();
}

struct FlowRun {
    std::vector<std::uint8_t> commands;
    Lines lines;
};

std::string caseName(const Flow& flow, const Point& p, Kind k) {
    char cmd[8];
    std::snprintf(cmd, sizeof cmd, "%02X", p.command);
    return flow.name + ", exchange " + std::to_string(p.index) + " (0x" + cmd + "), " + sim::faultKindName(k);
}

// Runs the flow once, with the fault at `index` (none: the clean run), and checks everything
// the case must show.
FlowRun runCase(const Flow& flow, std::optional<Kind> kind, const Point& point, const FlowRun* cleanRun) {
    FlowRun out;
    FaultRig rig(flow.setup, flow.name.substr(0, 4));
    EXPECT_TRUE(flow.prepare(rig)) << "the flow could not be prepared";
    const FolderSnapshot before = snapshotFolder(rig.dir);
    const auto memoryBefore =
        rig.simulation->servo() ? rig.simulation->servo()->memory() : std::array<std::uint8_t, 95>{};
    sim::SimDevice& device = deviceOf(rig, flow.on);
    const std::size_t wireFrom = device.written().size();
    const std::size_t linesFrom = rig.logged.size();
    if (kind) device.addFault({*kind, device.exchangeCount() + point.index, false, 5});

    flow.run(rig);
    for (std::size_t i = wireFrom; i < device.written().size(); ++i)
        out.commands.push_back(device.written()[i][1]);
    out.lines = rig.linesFrom(linesFrom);
    // Afterwards only the card's removal counts (a poll resumed after a long wait may already
    // have identified the servo again).
    const std::size_t settleFrom = rig.logged.size();
    rig.clock.runFor(flow.settleMs);
    for (const std::string& line : rig.linesFrom(settleFrom))
        if (line == kRemove) out.lines.push_back(line);
    rig.card().clearFaults();
    rig.cardBoot().clearFaults();
    if (!kind) return out;

    const Expect e = flow.expect(point, *kind, cleanRun->lines);
    EXPECT_EQ(out.lines, e.lines) << (e.ignored.empty() ? "" : "ignored on purpose: " + e.ignored);
    const std::size_t at = static_cast<std::size_t>(point.index);
    EXPECT_GE(out.commands.size(), std::min(at, cleanRun->commands.size()))
        << "the flow stopped before the faulted exchange";
    if (e.asClean) {
        EXPECT_EQ(out.commands, cleanRun->commands) << "ignored on purpose: " << e.ignored;
    } else {
        for (std::size_t i = at; i < out.commands.size(); ++i)
            EXPECT_TRUE(e.after.count(out.commands[i]))
                << "request 0x" << std::hex << int(out.commands[i]) << " went out after the failure";
    }
    if (e.identified) {
        EXPECT_EQ(!rig.p().state.ServoName.empty(), *e.identified);
    }

    // Plugged in again, the card passes its handshake and the next flow succeeds.
    for (sim::SimDevice* d :
         {static_cast<sim::SimDevice*>(&rig.card()), static_cast<sim::SimDevice*>(&rig.cardBoot())})
        if (d->present()) rig.simulation->bus().unplug(*d);
    rig.clock.runFor(100);
    rig.simulation->plugCard();
    EXPECT_TRUE(rig.connect()) << "no handshake after the card was plugged in again";
    if (rig.card().kind() != sim::CardKind::Vrq) {
        EXPECT_TRUE(rig.identified()) << "the servo was not identified again";
        const std::size_t from = rig.logged.size();
        rig.p().parameters.ReadParameters();
        EXPECT_EQ(rig.linesFrom(from), Lines{text::kSuccessRead});
    } else {
        const int modes = rig.card().modeCommands();
        rig.p().signalGenerator.vghdcmbtxtbxHudComboTextBox1.select(1);
        EXPECT_EQ(rig.card().modeCommands(), modes + 1) << "the tester card does not take a mode again";
    }

    // The files the flows read are as they were; a backup is a whole parameter file.
    const FolderSnapshot after = snapshotFolder(rig.dir);
    for (const auto& [path, bytes] : before) {
        auto it = after.find(path);
        EXPECT_TRUE(it != after.end() && it->second == bytes) << path << " was changed or removed";
    }
    for (const auto& [path, bytes] : after) {
        if (before.count(path)) continue;
        EXPECT_EQ(path.rfind("backups/", 0), 0u) << "unexpected file " << path;
        EXPECT_EQ(path.find(".tmp"), std::string::npos) << "a temporary file was left: " << path;
        EXPECT_EQ(bytes.size(), flow.backupSize) << path << " is not a whole parameter file";
        if (*kind != Kind::WrongByte && bytes.size() == flow.backupSize) {
            EXPECT_TRUE(std::equal(bytes.begin(),
                                   bytes.begin() + static_cast<std::ptrdiff_t>(
                                                       flow.backupRead ? flow.backupRead : flow.backupSize),
                                   memoryBefore.begin()))
                << path << " does not hold the block the servo held before the write";
        }
    }
    return out;
}

TEST(DeviceFaults, EveryFlowSurvivesEveryFaultAtEveryExchange) {
    int cases = 0;
    for (const Flow& flow : flows()) {
        SCOPED_TRACE(flow.name);
        const FlowRun cleanRun = runCase(flow, std::nullopt, {0, 0, 0, 0}, nullptr);
        ASSERT_FALSE(cleanRun.commands.empty()) << flow.name << ": the clean run sent nothing";
        const int count = static_cast<int>(cleanRun.commands.size());
        std::printf("%s: %d exchanges\n", flow.name.c_str(), count);
        for (int index = 1; index <= count; ++index) {
            const std::uint8_t command = cleanRun.commands[static_cast<std::size_t>(index - 1)];
            const auto same =
                std::count(cleanRun.commands.begin(), cleanRun.commands.begin() + (index - 1), command);
            const Point point{index, command, count, static_cast<int>(same)};
            for (Kind kind : kKinds) {
                SCOPED_TRACE(caseName(flow, point, kind));
                runCase(flow, kind, point, &cleanRun);
                ++cases;
            }
        }
    }
    std::printf("%d fault cases\n", cases);
}

}  // namespace
}  // namespace servoprog::testing

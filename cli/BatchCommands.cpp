// Comparing settings (diff) and programming a whole set of servos one after the other
// (program-each).

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <memory>
#include <optional>

#include "cli/Cli.h"
#include "cli/CliArgs.h"
#include "cli/CliFiles.h"
#include "cli/WriteReport.h"
#include "core/LocalTime.h"
#include "core/Text.h"
#include "files/ParameterFile.h"
#include "files/SealedConfig.h"
#include "params/EditorJson.h"
#include "params/Families.h"
#include "params/ParamCodecs.h"
#include "params/SettingsDiff.h"

namespace servoprog::cli {

namespace {

// "a pavo", "an orin"
std::string withArticle(std::string_view family) {
    // Only the first character is tested, and only against lower-case vowels, so "orin" gives "an
    // orin" and "pavo" gives "a pavo"; an empty name gives "a ".
    const bool vowel = !family.empty() && std::string_view("aeiou").find(family[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + std::string(family);
}

// ---- the two sides of a comparison ----

struct Side {
    // A side starts as a parameter file; loadFileSide turns it into a sealed one, and diff marks a
    // "servo" side as Servo once the servo's block has been read.
    explicit Side(std::string name) : given(std::move(name)) {}
    std::string given;  // as on the command line
    enum class Kind { Servo, ParameterFile, Sealed } kind = Kind::ParameterFile;
    // For a Servo side this is the block last read from the servo. For a sealed side it is only
    // the first count bytes the sealed text carried, which blockOf later lays over a full block.
    std::vector<std::uint8_t> bytes;  // the block; for a sealed file its N bytes
    std::string sealedFor;            // the servo name a sealed file is for
    // Kept only for sealed sides, because program-each passes the sealed file unchanged to each
    // write through a PrivateCopy.
    std::vector<std::uint8_t> file;   // a sealed file as it was read
};

// Quotes and backslashes are escaped, and control characters below 0x20 become a space rather than
// an escape. For example, a"b\c comes out as "a\"b\\c". Bytes from 0x80 up pass through, so UTF-8
// text stays whole.
std::string jsonText(std::string_view v) {
    std::string out = "\"";
    for (char c : v) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            out += ' ';
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// The size of some family's parameter file (22 or 95 bytes)?
bool isParameterFileSize(std::size_t size) {
    // A size is accepted as soon as any of the four families' file sizes matches. The Quill mark
    // is not looked at here; fileFits checks that later.
    for (ServoFamily f : {ServoFamily::Orin, ServoFamily::Pavo, ServoFamily::Quill, ServoFamily::Rune})
        if (familyFacts(f)->fileSize == size) return true;
    return false;
}

// A parameter file (22 or 95 bytes) or a sealed configuration (anything else up to 1024 bytes).
bool loadFileSide(Context& ctx, Side& side) {
    std::string error;
    std::vector<std::uint8_t> file;
    // The read is capped at kSealedConfigMaxFile, so anything larger is refused before it is
    // unsealed or held in memory.
    switch (readInputFile(side.given, kSealedConfigMaxFile, file, error)) {
        case InputRead::Failed:
            ctx.err << error << "\n";
            return false;
        case InputRead::TooLarge:
            ctx.err << side.given << " is larger than " << kSealedConfigMaxFile
                    << " bytes: neither a parameter file nor a sealed config\n";
            return false;
        case InputRead::Ok:
            break;
    }
    // The size test comes first. A file whose size equals a family's parameter file size is taken
    // as a parameter file without any attempt to unseal it.
    if (isParameterFileSize(file.size())) {
        side.kind = Side::Kind::ParameterFile;
        side.bytes = std::move(file);
        return true;
    }
    Programmer& p = ctx.programmer();
    SealedConfigBuffer plain{};
    // The result of unsealing is not checked here. Whether the keys fit is judged only by the text
    // it yields: at least three lines, with the first one "SUCESS" in any case.
    unsealConfig(p.aes, p.keys.sealedConfigKey, file.data(), file.size(), plain);
    const auto lines = sealedTextLines(plain.data(), plain.size());
    if (lines.size() < 3 || !equalIgnoringCase(lines[0], "SUCESS")) {
        ctx.err << side.given
                << " is neither a parameter file (22 or 95 bytes) nor a sealed config of these keys\n";
        return false;
    }
    // The third line names the servo the sealed config is for. parseSealedText uses it, and
    // program-each compares it with each servo's name.
    side.sealedFor = std::string(lines[2]);
    const SealedContent content = parseSealedText(plain.data(), plain.size(), side.sealedFor);
    if (content.status != SealedContent::Status::Ok) {
        ctx.err << side.given << " is a damaged sealed config"
                << (content.problem.empty() ? std::string() : ": " + content.problem) << "\n";
        return false;
    }
    side.kind = Side::Kind::Sealed;
    side.file = std::move(file);
    // Only the count bytes that the sealed text sets are kept, not the whole buffer.
    side.bytes.assign(content.bytes.begin(), content.bytes.begin() + content.count);
    return true;
}

// Open's checks of a parameter file for the family: its size and the Quill mark.
bool fileFits(const std::vector<std::uint8_t>& file, const FamilyFacts& facts) {
    // The size must match exactly. This also keeps the two mark bytes read below inside the file
    // for families whose size allows it.
    if (file.size() != facts.fileSize) return false;
    if (facts.fileMark == FamilyFacts::FileMark::None) return true;
    // For a family that expects the mark, the file must carry it. For a family with any other
    // setting except None, the file must not carry it. So a marked file of the right size fits
    // only the families that expect the mark.
    const bool marked = file[kQuillMarkAt] == kQuillMark[0] && file[kQuillMarkAt + 1] == kQuillMark[1];
    return marked == (facts.fileMark == FamilyFacts::FileMark::Mark);
}

// The families with an editor whose Open takes the file.
std::vector<ServoFamily> familiesOfFile(const std::vector<std::uint8_t>& file) {
    // Several families can be returned when their sizes and mark rules coincide. program-each then
    // lets --family or the first servo settle which one is meant.
    std::vector<ServoFamily> out;
    for (ServoFamily f : {ServoFamily::Orin, ServoFamily::Pavo, ServoFamily::Quill, ServoFamily::Rune})
        if (fileFits(file, *familyFacts(f))) out.push_back(f);
    return out;
}

bool fitsFamily(Context& ctx, const Side& side, const FamilyFacts& facts) {
    // Servo and sealed sides pass unchecked, because only a parameter file has a size and mark to
    // test.
    if (side.kind != Side::Kind::ParameterFile) return true;
    const bool ok = fileFits(side.bytes, facts);
    if (!ok)
        ctx.err << side.given << " is no parameter file of " << withArticle(familyName(facts.family))
                << " servo\n";
    return ok;
}

// A sealed file's bytes over the other side's block (the bytes a servo would keep), or over zeros.
std::vector<std::uint8_t> blockOf(const Side& side, const Side& other, const FamilyFacts& facts) {
    // Consider a sealed side with 10 bytes compared with a 95-byte parameter file. Its block is
    // the file's 95 bytes with the first 10 replaced. When both sides are sealed, each is laid
    // over fileSize zero bytes, so the unset bytes compare equal.
    if (side.kind != Side::Kind::Sealed) return side.bytes;
    std::vector<std::uint8_t> block =
        other.kind == Side::Kind::Sealed ? std::vector<std::uint8_t>(facts.fileSize, 0) : other.bytes;
    // If the other side's block is shorter than the sealed bytes, it is padded with zeros so the
    // copy below stays in range.
    if (block.size() < side.bytes.size()) block.resize(side.bytes.size(), 0);
    std::copy(side.bytes.begin(), side.bytes.end(), block.begin());
    return block;
}

void printTable(Context& ctx, const Side& a, const Side& b, const std::vector<SettingChange>& changes) {
    // The first column is at least as wide as the heading "SETTING". The second is as wide as the
    // first side's name or its widest value, and two spaces separate the columns. The last column
    // is not padded.
    std::size_t w0 = 7, w1 = a.given.size();  // "SETTING"
    for (const SettingChange& c : changes) {
        w0 = std::max(w0, c.label.size());
        w1 = std::max(w1, c.before.size());
    }
    auto row = [&](const std::string& x, const std::string& y, const std::string& z) {
        ctx.out << x << std::string(w0 - x.size() + 2, ' ') << y << std::string(w1 - y.size() + 2, ' ') << z
                << "\n";
    };
    row("SETTING", a.given, b.given);
    for (const SettingChange& c : changes)
        row(c.label, c.before.empty() ? "-" : c.before, c.after.empty() ? "-" : c.after);
}

// diff A B: like diff(1), 0 the same settings, 1 they differ, 2 trouble (nothing compared).
int diff(Context& ctx) {
    // The exit codes follow diff(1). A usage error therefore also returns 2 rather than kUsage, so
    // scripts only ever see 0, 1 or 2.
    constexpr int kSame = 0, kDiffer = 1, kTrouble = 2;
    Args a;
    if (!parseArgs(ctx, {"--json", "--quill-limits"}, {"--family"}, a)) return kTrouble;
    if (a.positional.size() != 2) {
        ctx.err << "diff needs two sides: parameter files, sealed configs or 'servo'\n";
        return kTrouble;
    }
    std::optional<ServoFamily> family;
    if (const std::string* f = a.value("--family")) {
        ServoFamily parsed;
        // A family whose codecBlockSize is 0 has no settings codec, so it cannot be compared.
        if (!parseFamily(*f, parsed) || codecBlockSize(parsed) == 0) {
            ctx.err << "--family must be pavo, quill, rune or orin\n";
            return kTrouble;
        }
        family = parsed;
    }
    Side sides[2] = {Side(a.positional[0]), Side(a.positional[1])};
    Programmer& p = ctx.programmer();
    // The flag only counts when no servo is involved. With a servo, the editor's state after the
    // read decides instead.
    bool limits = a.has("--quill-limits");
    const bool withServo = sides[0].given == "servo" || sides[1].given == "servo";
    // Files are loaded before the card is waited for, so a bad file ends the command at once.
    for (Side& side : sides)
        if (side.given != "servo" && !loadFileSide(ctx, side)) return kTrouble;
    if (withServo) {
        if (!ctx.waitForCard()) {
            ctx.err << "No program card found.\n";
            return kTrouble;
        }
        ctx.waitForServo();
        ctx.waitUntilReady();
        const Outcome read = p.parameters.ReadParameters();
        if (!read.ok()) {
            ctx.err << "The servo could not be read" << (read.message.empty() ? "" : ": " + read.message)
                    << "\n";
            return kTrouble;
        }
        const ServoFamily servoFamily = p.state.CurrentFamily;
        // An explicit --family must agree with the family the read found. Otherwise the files
        // would be judged against the wrong layout.
        if (family && *family != servoFamily) {
            ctx.err << "the servo is " << withArticle(familyName(servoFamily)) << ", not "
                    << withArticle(familyName(*family)) << "\n";
            return kTrouble;
        }
        family = servoFamily;
        limits = p.editor.cxSpinEditTemp.enabled();
        // Both sides may be "servo". Both then get the same block, and the result is "same".
        for (Side& side : sides)
            if (side.given == "servo") {
                side.kind = Side::Kind::Servo;
                side.bytes = p.parameters.lastReadBlock();
            }
    }
    // Two files alone do not name a family, so --family is required in that case.
    if (!family) {
        ctx.err << "give --family F: a file does not say which servo it is for\n";
        return kTrouble;
    }
    const FamilyFacts& facts = *familyFacts(*family);
    // This is checked again here because the family may have come from the servo rather than from
    // --family.
    if (codecBlockSize(*family) == 0) {
        ctx.err << "a " << familyName(*family) << " servo has no settings to compare\n";
        return kTrouble;
    }
    for (const Side& side : sides)
        if (!fitsFamily(ctx, side, facts)) return kTrouble;
    const std::vector<SettingChange> changes =
        blockDiff(*family, blockOf(sides[0], sides[1], facts), blockOf(sides[1], sides[0], facts), limits);
    if (a.has("--json")) {
        ctx.out << "{\"family\": " << jsonText(familyName(*family)) << ", \"a\": " << jsonText(sides[0].given)
                << ", \"b\": " << jsonText(sides[1].given) << ", \"differences\": [";
        // A comma goes before every entry except the first. An empty value is written as null
        // rather than "".
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const SettingChange& c = changes[i];
            ctx.out << (i ? ", " : "") << "{\"key\": " << jsonText(c.key)
                    << ", \"label\": " << jsonText(c.label)
                    << ", \"a\": " << (c.before.empty() ? "null" : jsonText(c.before))
                    << ", \"b\": " << (c.after.empty() ? "null" : jsonText(c.after)) << "}";
        }
        ctx.out << "]}\n";
    } else if (!changes.empty()) {
        printTable(ctx, sides[0], sides[1], changes);
    }
    // The exit code depends only on whether changes were found, so --json and the table agree on
    // it.
    return changes.empty() ? kSame : kDiffer;
}

// ---- program-each ----

volatile std::sig_atomic_t stopRequested = 0;
// The handler only sets a sig_atomic_t flag, which is all a signal handler may portably do. The
// run loop polls the flag between its waits.
extern "C" void requestStop(int) {
    stopRequested = 1;
}

// Ctrl-C asks the run to end after the servo being programmed; the handler is put back after.
class StopOnInterrupt {
  public:
    // The flag is cleared so that a Ctrl-C left over from an earlier run does not end this one.
    // The previous handler is kept so it can be put back.
    StopOnInterrupt() {
        stopRequested = 0;
        previous_ = std::signal(SIGINT, requestStop);
    }
    // If installing the handler failed, std::signal returned SIG_ERR. Since that cannot be
    // reinstalled, the default handler is restored instead.
    ~StopOnInterrupt() { std::signal(SIGINT, previous_ == SIG_ERR ? SIG_DFL : previous_); }
    // Copying is forbidden so that only one object restores the previous handler.
    StopOnInterrupt(const StopOnInterrupt&) = delete;
    StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;
    static bool requested() { return stopRequested != 0; }

  private:
    void (*previous_)(int) = SIG_DFL;
};

std::string localTime() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const std::tm tm = localCalendarTime(now);
    // The format yields 19 characters, for example "2000-01-02 03:04:05", so 32 bytes leaves room
    // for the terminator.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

std::string csvField(const std::string& v) {
    // Only a field holding a comma, quote, CR or LF is quoted, and its quotes are doubled. For
    // example, a"b,c becomes "a""b,c".
    if (v.find_first_of(",\"\n\r") == std::string::npos) return v;
    std::string out = "\"";
    for (char c : v) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string afterPrefix(const std::string& caption, const char* prefix) {
    const std::string p = prefix;
    // rfind at position 0 is a starts-with test. A caption without the prefix is returned whole
    // rather than cut.
    return caption.rfind(p, 0) == 0 ? caption.substr(p.size()) : caption;
}

// One line per servo, in the report's column order. The printed line leaves out the family column.
struct ServoRow {
    std::string time, name, date, firmware, family, result, changes;
};

// This state is shared by all servos of one run. family and the file's fitting families narrow
// each later servo.
struct Batch {
    std::optional<std::vector<std::uint8_t>> parameterFile;  // --from
    // --sealed: read once, handed to each high-level write as a private copy (a pipe reads once).
    std::unique_ptr<PrivateCopy> sealed;
    std::string sealedFor;
    std::vector<std::pair<std::string, std::string>> sets;
    std::vector<ServoFamily> fileFamilies;  // the families whose Open takes the --from file
    // If neither --family nor a file with only one fitting family settles it, the first servo that
    // passes the file check fixes it for the rest of the run.
    std::optional<ServoFamily> family;      // --family, else the first fitting servo's
    bool verify = true;
};

// Writes one servo as the batch asks; the row's result and changes say how it went.
void programOne(Context& ctx, Batch& batch, ServoRow& row) {
    Programmer& p = ctx.programmer();
    const ServoFamily family = p.state.CurrentFamily;
    const auto& fits = batch.fileFamilies;
    // The checks run before anything is opened or written. Each failure only fills row.result and
    // returns, so the servo is left as it was.
    if (batch.parameterFile && std::find(fits.begin(), fits.end(), family) == fits.end()) {
        row.result = "failed: the parameter file is for no " + std::string(familyName(family)) + " servo";
        return;
    }
    if (!batch.family) batch.family = family;
    if (family != *batch.family) {
        row.result = "failed: the servo is " + withArticle(familyName(family)) + ", the run programs " +
                     std::string(familyName(*batch.family)) + " servos";
        return;
    }
    // The name in the sealed config is compared with the servo's name, ignoring case.
    if (batch.sealed && !equalIgnoringCase(p.state.ServoName, batch.sealedFor)) {
        row.result = "failed: the sealed config is for " + batch.sealedFor;
        return;
    }
    if (batch.parameterFile) {
        // The file is opened into the editor first, so the --set edits below apply on top of it
        // and override its values.
        const Outcome opened =
            p.parameterFile.openContent(batch.parameterFile->data(), batch.parameterFile->size());
        if (!opened.ok()) {
            row.result =
                "failed: " + (opened.message.empty() ? "the file does not fit this servo" : opened.message);
            return;
        }
    }
    for (const auto& [key, value] : batch.sets) {
        std::string error;
        if (!applyUserEdit(p.editor, family, key, value, error)) {
            row.result = "failed: " + error;
            return;
        }
    }
    ctx.waitUntilReady();
    if (batch.sealed) {
        // The sealed copy's path is offered as the file to open, together with shift, for this
        // write only. Both are cleared afterwards whatever the outcome, so the next servo starts
        // from a clean state.
        ctx.ports().openFiles = {batch.sealed->path()};
        ctx.ports().shift = true;
    }
    const WriteResult written = writeServo(ctx, false, batch.verify);
    ctx.ports().shift = false;
    ctx.ports().openFiles.clear();
    // Changes are recorded even when the write or verify fails.
    row.changes = changesInOneLine(written.changes);
    // Each successful result starts with "ok". programEach relies on that prefix to count
    // failures.
    if (!written.outcome.ok())
        row.result = "failed: " + (written.outcome.message.empty() ? "not written" : written.outcome.message);
    else if (written.checked && !written.check.ok())
        row.result = "failed verify: " + checkFailure(written.check);
    else
        row.result = written.checked ? "ok, verified" : "ok";
}

bool parseWhole(const std::string& text, long long max, long long& out) {
    // Only plain digits are accepted: no sign, no spaces, and at most 9 characters, so stoll
    // cannot overflow. The value must then lie in 1..max, so "0" and "1000001" for --count are
    // refused.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoll(text);
    return out >= 1 && out <= max;
}

int programEach(Context& ctx) {
    Args a;
    if (!parseArgs(ctx, {"--no-verify"},
                   {"--from", "--sealed", "--set", "--family", "--count", "--report", "--wait-max"}, a))
        return kUsage;
    // There can be at most one source. --set works alone or with --from, but not with --sealed.
    // For example, "--from a.svo --set k=v" is accepted, while "--sealed c.svc --set k=v" is not.
    const int sources = (a.has("--from") ? 1 : 0) + (a.has("--sealed") ? 1 : 0);
    if (!a.positional.empty() || sources > 1 || (sources == 0 && a.sets.empty()) ||
        (a.has("--sealed") && !a.sets.empty())) {
        ctx.err
            << "program-each needs --from FILE.svo, --sealed FILE.svc or --set KEY=VALUE (--set also with "
               "--from)\n";
        return kUsage;
    }
    Batch batch;
    batch.sets = a.sets;
    batch.verify = !a.has("--no-verify");
    long long count = 0, waitMax = 0;
    if (const std::string* c = a.value("--count"); c && !parseWhole(*c, 1000000, count)) {
        ctx.err << "--count needs a whole number from 1\n";
        return kUsage;
    }
    if (const std::string* w = a.value("--wait-max"); w && !parseWhole(*w, 86400, waitMax)) {
        ctx.err << "--wait-max needs a number of seconds from 1\n";
        return kUsage;
    }
    if (const std::string* f = a.value("--family")) {
        ServoFamily parsed;
        if (!parseFamily(*f, parsed) || codecBlockSize(parsed) == 0) {
            ctx.err << "--family must be orin, pavo, quill or rune\n";
            return kUsage;
        }
        batch.family = parsed;
    }
    std::string error;
    if (const std::string* from = a.value("--from")) {
        std::vector<std::uint8_t> file;
        // The read is capped at kParamBlockSize bytes.
        if (!readWholeInput(*from, kParamBlockSize, file, error)) {
            ctx.err << error << "\n";
            return kFailed;
        }
        batch.fileFamilies = familiesOfFile(file);
        if (batch.fileFamilies.empty()) {
            ctx.err << *from << " holds " << file.size() << " bytes: no parameter file of any servo\n";
            return kFailed;
        }
        // A file that fits only one family fixes the run's family when --family was not given.
        if (batch.fileFamilies.size() == 1 && !batch.family) batch.family = batch.fileFamilies[0];
        // An explicit --family that the file does not fit ends the command before any servo is
        // waited for.
        if (batch.family && std::find(batch.fileFamilies.begin(), batch.fileFamilies.end(), *batch.family) ==
                                batch.fileFamilies.end()) {
            ctx.err << *from << " is no parameter file of " << withArticle(familyName(*batch.family))
                    << " servo\n";
            return kFailed;
        }
        batch.parameterFile = std::move(file);
    }
    if (const std::string* sealed = a.value("--sealed")) {
        Side side(*sealed);
        // loadFileSide accepts parameter files too, so the kind is checked below.
        if (!loadFileSide(ctx, side)) return kFailed;
        if (side.kind != Side::Kind::Sealed) {
            ctx.err << *sealed << " is a parameter file, not a sealed config: give it with --from\n";
            return kFailed;
        }
        batch.sealed = std::make_unique<PrivateCopy>();
        // The sealed bytes are written once to a private copy. This lets an input such as a pipe,
        // which can only be read once, serve every servo.
        if (!batch.sealed->make(side.file, error)) {
            ctx.err << error << "\n";
            return kFailed;
        }
        batch.sealedFor = side.sealedFor;
    }
    // The report is replaced whole after each servo, so it is never left half-written.
    std::optional<std::string> reportPath;
    std::string reportText = "time,name,production_date,firmware,family,result,changes\n";
    if (const std::string* path = a.value("--report")) {
        reportPath = *path;
        // The header is written before the card is waited for, so an unwritable report path fails
        // at once.
        if (!writeFileReplacing(*reportPath, {reportText.begin(), reportText.end()}, error)) {
            ctx.err << error << "\n";
            return kFailed;
        }
    }

    // The handler is installed only after every check that returns early without touching the
    // card. Its destructor restores the previous handler on every later return.
    StopOnInterrupt interrupt;
    Programmer& p = ctx.programmer();
    if (!ctx.waitForCard()) {
        ctx.err << "No program card found.\n";
        return kFailed;
    }
    // Without --wait-max, the wait of 1e18 ms never runs out in practice. With --wait-max 30, each
    // wait lasts up to 30000 ms.
    const double waitMs = waitMax ? static_cast<double>(waitMax) * 1000 : 1e18;
    const ProgramState& s = p.state;
    // A servo counts as identified only when it is present, was present before, no poll is busy,
    // and its family is known.
    auto identified = [&s] {
        return s.ServoPresent && s.ServoWasPresent && !s.PollBusy && s.CurrentFamily != ServoFamily::None;
    };
    ctx.err << "Waiting for a servo (Ctrl-C ends the run).\n";
    long long done = 0, failed = 0;
    const char* ending = "";
    bool reportFailed = false;
    while (true) {
        // The wait ends on an identified servo, a Ctrl-C, the card going away, or the time running
        // out.
        ctx.clock().runUntil(
            [&] { return identified() || StopOnInterrupt::requested() || !s.AdapterConnected; }, waitMs);
        if (!identified()) {
            // The reason is chosen in order: interrupt, then the card going away, and only then
            // the wait running out.
            ending = StopOnInterrupt::requested() ? "interrupted"
                     : !s.AdapterConnected        ? "the card went away"
                                                  : "no servo came";
            break;
        }
        ServoRow row;
        row.time = localTime();
        row.family = std::string(familyName(s.CurrentFamily));
        const auto captions = p.window.identityCaptions(pageOf(s.CurrentFamily));
        row.name = s.ServoName;
        row.date = afterPrefix(captions.date.text(), text::kManufacturePrefix);
        row.firmware = afterPrefix(captions.firmware.text(), text::kFirmwarePrefix);
        programOne(ctx, batch, row);
        ++done;
        // Any result that does not start with "ok" counts as a failure, including the refusals in
        // programOne.
        if (row.result.rfind("ok", 0) != 0) ++failed;
        auto shown = [](const std::string& v) { return v.empty() ? std::string("-") : v; };
        ctx.out << row.time << "  " << shown(row.name) << "  " << shown(row.date) << "  "
                << shown(row.firmware) << "  " << row.result << "  " << shown(row.changes) << "\n";
        // Flushing makes each line appear as soon as its servo is done, even when the output is
        // piped.
        ctx.out.flush();
        if (reportPath) {
            for (const std::string* field :
                 {&row.time, &row.name, &row.date, &row.firmware, &row.family, &row.result})
                reportText += csvField(*field) + ",";
            reportText += csvField(row.changes) + "\n";
            // The whole report is rewritten with the new row. If that fails, the run ends and the
            // exit is failed, even if every servo was ok.
            if (!writeFileReplacing(*reportPath, {reportText.begin(), reportText.end()}, error)) {
                ctx.err << error << "\n";
                reportFailed = true;
                ending = "the report could not be written";
                break;
            }
        }
        // A count of 0 means no --count was given, so the run has no limit.
        if (count && done >= count) {
            ending = "count reached";
            break;
        }
        // A Ctrl-C during the write is honoured only here, after the servo's row has been printed
        // and reported.
        if (StopOnInterrupt::requested()) {
            ending = "interrupted";
            break;
        }
        ctx.err << "Take the servo out and put in the next one.\n";
        // A false return is taken as the wait running out while the servo was still in.
        if (!ctx.clock().runUntil(
                [&] { return !s.ServoPresent || StopOnInterrupt::requested() || !s.AdapterConnected; },
                waitMs)) {
            ending = "the servo stayed in";
            break;
        }
        if (StopOnInterrupt::requested()) {
            ending = "interrupted";
            break;
        }
        if (!s.AdapterConnected) {
            ending = "the card went away";
            break;
        }
    }
    ctx.err << "Programmed " << done << " servo" << (done == 1 ? "" : "s") << ": " << done - failed << " ok, "
            << failed << " failed" << (*ending ? std::string(" (") + ending + ")" : std::string()) << ".\n";
    // Either a failed servo or a report that could not be written makes the exit failed.
    return failed || reportFailed ? kFailed : kDone;
}

}  // namespace

const std::vector<Command>& batchCommands() {
    // The table is built once, on the first call. The usage strings are what the help shows for
    // each command.
    static const std::vector<Command> commands = {
        {"diff", "A B [--family F] [--json] [--quill-limits]",
         "prints the settings that differ between parameter files, sealed configs or 'servo' (the servo in "
         "the card); exit 0 the same, 1 different, 2 trouble",
         diff},
        {"program-each",
         "(--from FILE.svo | --sealed FILE.svc | --set KEY=VALUE...) [--family F] [--count N] "
         "[--report FILE.csv] [--no-verify] [--wait-max S]",
         "programs one servo after another: waits for it, checks, writes and verifies it, prints a line, "
         "waits until it is taken out",
         programEach},
    };
    return commands;
}

}  // namespace servoprog::cli

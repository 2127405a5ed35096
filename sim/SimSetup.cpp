/*
 * Parses the --simulate setting into a SimSetup. The text is split on commas: the first part names
 * the servo family, and each later part is a key=value pair checked by its own rules. The helpers
 * below split text, parse numbers whole, and read the fault and plug-in sub-syntaxes. The result
 * is built in a local SimSetup and copied to out only when every part is accepted, so out is left
 * as it was on any error, and error holds a message that names the part.
 */
#include "sim/SimSetup.h"

#include <charconv>
#include <sstream>

namespace servoprog::sim {

namespace {

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep)) parts.push_back(part);
    if (!text.empty() && text.back() == sep) parts.emplace_back();
    return parts;
}

template <typename T>
bool parseNumber(const std::string& s, T& out, int base = 10) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    // The whole string has to be consumed, so "12x" fails; from_chars accepts no leading '+',
    // spaces or "0x", and a minus sign fails for unsigned types.
    return ec == std::errc() && end == s.data() + s.size();
}

bool parseDouble(const std::string& s, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        // stod throws when it finds no number or the value is out of range; both cases, negative
        // values and trailing text give false.
        return used == s.size() && out >= 0;
    } catch (...) {
        return false;
    }
}

// KIND@N or KIND@N+ (from exchange N on), e.g. noreply@3, errorcode@2+
bool parseFault(const std::string& s, Fault& f) {
    const auto at = s.find('@');
    if (at == std::string::npos) return false;
    if (!parseFaultKind(s.substr(0, at), f.kind)) return false;
    std::string n = s.substr(at + 1);
    if (!n.empty() && n.back() == '+') {
        f.repeat = true;
        n.pop_back();
    }
    // "errorcode@2+" gives ErrorCode from exchange 2 on, with repeat set; the error value keeps
    // its default because this syntax has no way to set it.
    return parseNumber(n, f.atExchange) && f.atExchange >= 1;
}

// FAMILY[:name=NAME][:writes=ignored], e.g. pavo:name=MG-90 or quill:writes=ignored
bool parsePlugIn(const std::string& s, PlugIn& p) {
    const auto parts = split(s, ':');
    // A plug-in has to name a real servo; "none" is rejected here, although it is a valid main
    // family.
    if (parts.empty() || !parseFamily(parts[0], p.family) || p.family == ServoFamily::None) return false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string& option = parts[i];
        // "name=" plus at most 8 characters, so the name fits the 8-byte name field.
        if (option.rfind("name=", 0) == 0 && option.size() <= 5 + 8)
            p.name = option.substr(5);
        else if (option == "writes=ignored")
            p.ignoresWrites = true;
        else
            return false;
    }
    return true;
}

}  // namespace

std::string simSetupHelp() {
    return "SETUP = FAMILY[,key=value]...  FAMILY: none|orin|pavo|quill|rune|vexo\n"
           "keys: adapter=stm32|vrq|plain  product=TEXT  name=TEXT  date=YYYY-MM-DD\n"
           "      version=HEX6  limits=HEX1 (quill)  latency=MS  status=N\n"
           "      bootver=TEXT  bootid=HEX4  fault=KIND@N[+]  recordfault=N  card=plugged|unplugged|boot\n"
           "      writes=ignored  plugins=FAMILY[:name=NAME][:writes=ignored]/...  hold=MS  gap=MS\n"
           "fault KIND: noreply|refused|errorcode|wrongbyte|unplug";
}

bool parseSimSetup(const std::string& text, SimSetup& out, std::string& error) {
    SimSetup s;
    const auto parts = split(text, ',');
    // split gives no parts only for empty text, which then reports an empty family name.
    if (parts.empty() || !parseFamily(parts[0], s.family)) {
        error = "unknown servo family '" + (parts.empty() ? std::string() : parts[0]) +
                "' (none, orin, pavo, quill, rune or vexo)";
        return false;
    }
    // A repeated key overrides the earlier one, except fault, which adds one more fault each time.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string& kv = parts[i];
        const auto eq = kv.find('=');
        const std::string key = kv.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : kv.substr(eq + 1);
        auto bad = [&](const char* what) {
            error = "simulator setting " + key + ": '" + value + "' is not " + what;
            return false;
        };
        // A part without '=' is rejected even for keys that accept an empty value, such as
        // product.
        if (eq == std::string::npos) {
            error = "simulator setting '" + kv + "' needs key=value";
            return false;
        } else if (key == "adapter") {
            if (value == "stm32")
                s.adapter = CardKind::Stm32;
            else if (value == "vrq")
                s.adapter = CardKind::Vrq;
            else if (value == "plain")
                s.adapter = CardKind::Plain;
            else
                return bad("stm32, vrq or plain");
        } else if (key == "product") {
            s.product = value;
        } else if (key == "name") {
            if (value.size() > 8) return bad("a name of at most 8 characters");
            s.name = value;
        } else if (key == "date") {
            const auto d = split(value, '-');
            int y = 0, m = 0, day = 0;
            // Years run from 2000 to 2127, the 7 bits that the packed Orin date holds above 2000;
            // months up to 15 fit its 4-bit field and days up to 31 its 5-bit field.
            if (d.size() != 3 || !parseNumber(d[0], y) || !parseNumber(d[1], m) || !parseNumber(d[2], day) ||
                y < 2000 || y > 2127 || m < 0 || m > 15 || day < 0 || day > 31)
                return bad("a date YYYY-MM-DD (years 2000-2127)");
            s.year = y;
            s.month = m;
            s.day = day;
        } else if (key == "version") {
            std::uint32_t v = 0;
            // Exactly six hex digits with no prefix: "510103" is accepted, but "0x5101" fails
            // because parsing stops at 'x'.
            if (value.size() != 6 || !parseNumber(value, v, 16)) return bad("six hex digits");
            s.version = v;
        } else if (key == "limits") {
            std::uint32_t v = 0;
            if (value.size() != 1 || !parseNumber(value, v, 16)) return bad("one hex digit");
            s.quillLimits = static_cast<std::uint8_t>(v);
        } else if (key == "latency") {
            if (!parseDouble(value, s.latencyMs)) return bad("a number of milliseconds");
        } else if (key == "status") {
            unsigned v = 0;
            if (!parseNumber(value, v) || v > 255) return bad("a byte value 0..255");
            s.status = static_cast<std::uint8_t>(v);
        } else if (key == "bootver") {
            if (value.size() != 4) return bad("a version text of 4 characters such as V1.3");
            s.bootVersion = value;
        } else if (key == "bootid") {
            std::uint32_t v = 0;
            if (value.size() != 4 || !parseNumber(value, v, 16)) return bad("four hex digits");
            s.bootId = static_cast<std::uint16_t>(v);
        } else if (key == "fault") {
            Fault f;
            if (!parseFault(value, f))
                return bad("KIND@N or KIND@N+ (noreply, refused, errorcode, wrongbyte, unplug)");
            s.cardFaults.push_back(f);
        } else if (key == "recordfault") {
            int n = 0;
            if (!parseNumber(value, n) || n < 0) return bad("a record number");
            s.recordFault = n;
        } else if (key == "card") {
            if (value != "plugged" && value != "unplugged" && value != "boot")
                return bad("plugged, unplugged or boot");
            // plugged sets only cardPlugged, boot sets only cardInBootLoader, and unplugged leaves
            // both false.
            s.cardPlugged = value == "plugged";
            s.cardInBootLoader = value == "boot";  // stuck in its boot loader (forced update)
        } else if (key == "writes") {
            if (value != "ignored" && value != "kept") return bad("ignored or kept");
            s.ignoresWrites = value == "ignored";
        } else if (key == "plugins") {
            // Cleared first, so only the last plugins key counts, and one bad item rejects the
            // whole setting.
            s.plugIns.clear();
            if (value.empty()) return bad("a list FAMILY[:name=NAME][:writes=ignored]/... of servos");
            for (const std::string& item : split(value, '/')) {
                PlugIn p;
                if (!parsePlugIn(item, p))
                    return bad("a list FAMILY[:name=NAME][:writes=ignored]/... of servos");
                s.plugIns.push_back(p);
            }
        } else if (key == "hold" || key == "gap") {
            int ms = 0;
            // The bounds are 1 ms to 3600000 ms, one hour.
            if (!parseNumber(value, ms) || ms < 1 || ms > 3600000)
                return bad("a number of milliseconds from 1");
            (key == "hold" ? s.holdMs : s.gapMs) = ms;
        } else {
            error = "unknown simulator setting '" + key + "'";
            return false;
        }
    }
    // Copying only after every part is accepted leaves out unchanged on any error.
    out = s;
    return true;
}

}  // namespace servoprog::sim

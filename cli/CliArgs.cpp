/*
 * Splits a command's arguments into flags, options with values, --set edits and positionals,
 * according to the names each command accepts; Args::value then gives the last value of an option.
 */
#include "cli/CliArgs.h"

#include "cli/Cli.h"

namespace servoprog::cli {

const std::string* Args::value(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
}

// A name in both sets counts as a flag, since flags are checked first. A value is taken verbatim
// even when it starts with '-'. "--set a=b=c" splits at the first '=' into key a and value "b=c",
// "k=" gives an empty value, and "=x" is refused. Edits given with --set are not stored in values,
// so has("--set") is false.
bool parseArgs(Context& ctx, const std::set<std::string>& flagNames, const std::set<std::string>& valueNames,
               Args& out) {
    const auto& in = ctx.options.args;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const std::string& a = in[i];
        if (flagNames.count(a)) {
            out.flags.insert(a);
        } else if (valueNames.count(a)) {
            if (i + 1 >= in.size()) {
                ctx.err << a << " needs a value\n";
                return false;
            }
            const std::string& v = in[++i];
            if (a == "--set") {
                const auto eq = v.find('=');
                if (eq == std::string::npos || eq == 0) {
                    ctx.err << "--set needs KEY=VALUE, not '" << v << "'\n";
                    return false;
                }
                out.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
            } else {
                out.values[a] = v;
                out.inOrder.emplace_back(a, v);
            }
        } else if (a.size() > 1 && a[0] == '-') {
            ctx.err << "unknown option " << a << "\n";
            return false;
        } else {
            out.positional.push_back(a);
        }
    }
    return true;
}

}  // namespace servoprog::cli

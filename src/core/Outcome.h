#pragma once
// How a flow ended. Front ends decide what to show and which exit code to give from this alone,
// never from the text of a log line. `message` is the line the flow logged for its end (empty
// where it logged none).

#include <ostream>
#include <string>
#include <utility>

namespace servoprog {

struct Outcome {
    enum class Kind {
        Done,       // the flow did what it was asked to
        Failed,     // it started and failed: the device, a file or the data let it down
        Refused,    // it did not start: the state or the input did not allow it
        Cancelled,  // the user cancelled it (a dialog, a question answered No)
    };

    Kind kind = Kind::Done;
    std::string message;

    static Outcome done(std::string message = {}) { return {Kind::Done, std::move(message)}; }
    static Outcome failed(std::string message) { return {Kind::Failed, std::move(message)}; }
    static Outcome refused(std::string message = {}) { return {Kind::Refused, std::move(message)}; }
    static Outcome cancelled(std::string message = {}) { return {Kind::Cancelled, std::move(message)}; }

    bool ok() const { return kind == Kind::Done; }
    friend bool operator==(const Outcome& o, Kind k) { return o.kind == k; }
};

const char* outcomeKindName(Outcome::Kind kind);

inline std::ostream& operator<<(std::ostream& out, Outcome::Kind kind) {
    return out << outcomeKindName(kind);
}
inline std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    out << o.kind;
    if (!o.message.empty()) out << " (" << o.message << ")";
    return out;
}

}  // namespace servoprog

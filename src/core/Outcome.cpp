/*
 * Gives each outcome kind the lowercase word that operator<< prints; a value outside the four
 * kinds prints "?".
 */
#include "core/Outcome.h"

namespace servoprog {

const char* outcomeKindName(Outcome::Kind kind) {
    switch (kind) {
        case Outcome::Kind::Done:
            return "done";
        case Outcome::Kind::Failed:
            return "failed";
        case Outcome::Kind::Refused:
            return "refused";
        case Outcome::Kind::Cancelled:
            return "cancelled";
    }
    return "?";
}

}  // namespace servoprog

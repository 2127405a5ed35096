#pragma once
// Steps that the page-one decoders and encoders (Pavo, Quill, Orin) share. Each step changes
// controls through their setters, in the order stated, so that the editor rules run as they
// would for the user.

#include <array>
#include <cstdint>

#include "params/Conversions.h"

namespace servoprog {

class Editor;
class Slider;
class TrackBar;

namespace codec {

// The short-pulse signal modes of page one.
enum class SignalMode { Standard, FutabaSr, SanwaSr, FutabaUr };

// Sets the range of a holder, then of its slider.
void setRangePair(TrackBar& holder, Slider& slider, int min, int max);
// Sets the minimum of a holder, then of its slider (the maxima stay).
void setMinimumPair(TrackBar& holder, Slider& slider, int min);
// Sets the holder, then its slider (whose holder rule then runs when the slider moves).
void setHolderAndSlider(TrackBar& holder, Slider& slider, int value);
// Travel of the families with one travel: holder and left slider, then the right slider,
// which follows the left one (it also catches a right side left behind by a Quill).
void setJoinedTravel(Editor& e, int value);
// Sensitivity: the holder takes the value, the slider the holder's value rounded to its
// step of 5, and the holder then always follows the slider, also when the slider already
// stood there (otherwise a second read of the same servo would keep the unrounded value).
void setSensitivity(Editor& e, int value);
// Maximum of the three protection time edits (a larger value is clamped).
void setTimeEditsMaximum(Editor& e, double seconds);
// Enables "UPF" as given and disables "Default".
void setToolbarButtons(Editor& e, bool upfEnabled);
// Puts the third signal-loss entry back if an Orin decode removed it.
void restoreGoNeutralEntry(Editor& e);

// Shows a signal mode: the boxes not of the mode are cleared first, then the mode's box is
// checked (with `withHolders`, ckNB and ckSSR follow their boxes, each set before its box).
// Clearing first keeps the FUTABA/SANWA interlock from refusing the new mode.
void showSignalMode(Editor& e, SignalMode mode, bool withHolders);

// Block offsets of the six protection values, in the order L1 power, L1 time, L2 power,
// L2 time, L3 power, L3 time (the order of Editor::protectionEdits).
using ProtectionOffsets = std::array<int, 6>;
// The decode notes each time's byte in Editor::decodedTimes; the encode writes that byte back
// for a time whose edit still holds the decoded value, and encodes every other value by the rule.
void decodeProtection(Editor& e, const std::uint8_t* b, const ProtectionOffsets& at, TimeRule rule);
void encodeProtection(const Editor& e, std::uint8_t* b, const ProtectionOffsets& at, TimeRule rule);

}  // namespace codec
}  // namespace servoprog

/*
 * Page-one decoders and encoders call these helpers to move editor controls and to convert
 * protection values. Range, position and signal-mode steps go through each control's setter in a
 * fixed order, so the editor's own rules react. decodeProtection records each decoded time byte in
 * Editor::decodedTimes, and encodeProtection checks it so that a time left untouched goes back as
 * the same byte.
 */
#include "params/CodecSteps.h"

#include <cmath>

#include "params/Editor.h"
#include "params/EditorTexts.h"

namespace servoprog::codec {

void setRangePair(TrackBar& holder, Slider& slider, int min, int max) {
    holder.setRange(min, max);
    slider.setRange(min, max);
}

void setMinimumPair(TrackBar& holder, Slider& slider, int min) {
    holder.setMin(min);
    slider.setMin(min);
}

void setHolderAndSlider(TrackBar& holder, Slider& slider, int value) {
    holder.setPosition(value);
    slider.setValue(value);
}

void setJoinedTravel(Editor& e, int value) {
    setHolderAndSlider(e.rztrAngle, e.vgtrckbrAngle, value);
    // Reads back the left slider's value instead of reusing value, so the right slider gets
    // whatever the left one kept after its own rules ran.
    e.vgtrckbrTrackBar2.setValue(e.vgtrckbrAngle.value());
}

void setSensitivity(Editor& e, int value) {
    e.rztrSensi.setPosition(value);
    // Takes the holder's position, not value, and then calls the change handler directly, so it
    // runs even when the slider did not move.
    e.vgtrckbrSensi.setValue(e.rztrSensi.position());
    e.vgtrckbrSensiChange();
}

void setTimeEditsMaximum(Editor& e, double seconds) {
    for (NumberEdit* edit : {&e.edtL1Time, &e.edtL2Time, &e.edtL3Time}) edit->setRange(0, seconds);
}

void setToolbarButtons(Editor& e, bool upfEnabled) {
    e.vgcrnrbtnCornerButton5.setEnabled(upfEnabled);
    e.vgcrnrbtnCornerButton9.setEnabled(false);
}

void restoreGoNeutralEntry(Editor& e) {
    // With two entries the third is appended. With three nothing changes, so a repeated call adds
    // no duplicate.
    if (e.vghdcmbtxtbxHudComboTextBox1.count() == 2)
        e.vghdcmbtxtbxHudComboTextBox1.addItem(editor_text::kGoNeutralAppended);
}

void showSignalMode(Editor& e, SignalMode mode, bool withHolders) {
    const bool nb = mode == SignalMode::FutabaSr;
    const bool ssr = mode == SignalMode::SanwaSr;
    const bool ur = mode == SignalMode::FutabaUr;
    auto setNb = [&](bool on) {
        if (withHolders) e.ckNB.setChecked(on);
        e.vgckNB.setChecked(on);
    };
    auto setSsr = [&](bool on) {
        if (withHolders) e.ckSSR.setChecked(on);
        e.vgckSSR.setChecked(on);
    };
    // Example: going from FutabaSr to SanwaSr clears the NB boxes before the SSR boxes are
    // checked.
    if (!nb) setNb(false);
    if (!ssr) setSsr(false);
    if (!ur) e.vgckUR.setChecked(false);
    if (nb) setNb(true);
    if (ssr) setSsr(true);
    if (ur) e.vgckUR.setChecked(true);
}

void decodeProtection(Editor& e, const std::uint8_t* b, const ProtectionOffsets& at, TimeRule rule) {
    const auto edits = e.protectionEdits();
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const std::uint8_t byte = b[at[i]];
        edits[i]->setValue(i % 2 == 0 ? percentFromByte(byte) : timeFromByte(rule, byte));
        // Records the edit's value after setValue, so encodeProtection compares against what the
        // edit shows. Indexes 1, 3 and 5 fill slots 0, 1 and 2.
        if (i % 2 == 1) e.decodedTimes[i / 2] = {true, rule, byte, edits[i]->value()};
    }
}

void encodeProtection(const Editor& e, std::uint8_t* b, const ProtectionOffsets& at, TimeRule rule) {
    const auto edits = e.protectionEdits();
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const double v = edits[i]->value();
        if (i % 2 == 0) {
            b[at[i]] = percentToByte(v);
            continue;
        }
        // A time the user has left as decoded goes back as the byte it came from; a step up and
        // back down may leave it a rounding error away, far below the rule's unit.
        const Editor::DecodedTime& decoded = e.decodedTimes[i / 2];
        constexpr double kSameTime = 1e-9;  // seconds
        const bool unchanged =
            decoded.valid && decoded.rule == rule && std::fabs(decoded.value - v) < kSameTime;
        b[at[i]] = unchanged ? decoded.byte : timeToByte(rule, v);
    }
}

}  // namespace servoprog::codec

/*
 * Keeps a snapshot of the servo's settings and compares it, only when asked, with what the editor
 * shows. The constructor subscribes to every control the comparison reads. Each edit then calls
 * markStale, which raises onStale only when the state first turns stale. changes() rebuilds the
 * diff once, caches it and clears the flag. servoHolds, servoHoldsEditor and servoUnknown replace
 * the snapshot and record which family it was taken for. changed, servoValue and summary all read
 * through changes(), so any of them may trigger the rebuild.
 */
#include "params/PendingChanges.h"

#include <algorithm>
#include <initializer_list>

#include "params/Editor.h"
#include "params/EditorTexts.h"

namespace servoprog {

// Each watch id is stored with its control so the destructor can remove it. The destructor
// dereferences these controls, so the editor must outlive this object.
PendingChanges::PendingChanges(Editor& editor) : editor_(editor) {
    Editor& e = editor;
    // Every control whose value, visibility or enabled state shownSettings() reads.
    for (Control* c : std::initializer_list<Control*>{&e.rztrAngle,
                                                      &e.vgtrckbrTrackBar2,
                                                      &e.rztrNeutral,
                                                      &e.rztrDamping,
                                                      &e.rztrPWM,
                                                      &e.rztrSensi,
                                                      &e.vgchckbxCheckBox1,
                                                      &e.vghdcmbtxtbxSoftst,
                                                      &e.vgchckbxCheckBox2,
                                                      &e.vgckNB,
                                                      &e.vgckSSR,
                                                      &e.vgckUR,
                                                      &e.vghdcmbtxtbxHudComboTextBox1,
                                                      &e.vgchckbxCheckBox5,
                                                      &e.edtL1PWM,
                                                      &e.edtL1Time,
                                                      &e.edtL2PWM,
                                                      &e.edtL2Time,
                                                      &e.edtL3PWM,
                                                      &e.edtL3Time,
                                                      &e.cxSpinEditTemp,
                                                      &e.cxSpinEditCurr,
                                                      &e.powerTuning.tb_min,
                                                      &e.powerTuning.tb_samp,
                                                      &e.rztr3,
                                                      &e.rztr2,
                                                      &e.ck1})
        watches_.emplace_back(c, c->watch([this] { markStale(); }));
}

// Removing every watch ensures no lambda that captured this runs after destruction.
PendingChanges::~PendingChanges() {
    for (auto& [control, id] : watches_) control->unwatch(id);
}

void PendingChanges::servoHoldsEditor() {
    servoHolds(shownSettings(editor_, editor_.state.CurrentFamily));
}

// An empty list counts as unknown, so changes() stays empty. The snapshot is tied to the editor's
// current family; after a switch of family, comparable() is false until a new snapshot is taken.
void PendingChanges::servoHolds(std::vector<ShownSetting> settings) {
    family_ = editor_.state.CurrentFamily;
    servo_ = std::move(settings);
    known_ = !servo_.empty();
    markStale();
}

// Returns early when already unknown, so onStale is not raised again with nothing changed.
void PendingChanges::servoUnknown() {
    if (!known_) return;
    known_ = false;
    servo_.clear();
    markStale();
}

// While stale, further edits return here without calling onStale. Only changes() clears the flag,
// so a decode touching twenty controls gives one onStale call.
void PendingChanges::markStale() {
    if (stale_) return;
    stale_ = true;
    if (onStale) onStale();
}

bool PendingChanges::comparable() const {
    return known_ && editor_.state.CurrentFamily == family_;
}

const std::vector<SettingChange>& PendingChanges::changes() const {
    // The flag is cleared here too, so the next edit can raise onStale again even while nothing is
    // comparable.
    if (!comparable()) {
        static const std::vector<SettingChange> none;
        stale_ = false;
        return none;
    }
    if (stale_) {
        // The editor's values are read under the snapshot's family, which comparable() has just
        // confirmed is current. The result stays cached in changes_ until the next markStale.
        changes_ = settingsDiff(servo_, shownSettings(editor_, family_));
        stale_ = false;
    }
    return changes_;
}

bool PendingChanges::changed(const std::string& key) const {
    const auto& all = changes();
    return std::any_of(all.begin(), all.end(), [&key](const SettingChange& c) { return c.key == key; });
}

std::string PendingChanges::servoValue(const std::string& key) const {
    for (const SettingChange& c : changes())
        if (c.key == key) return c.before;
    return {};
}

// For example, three changes give "3" followed by the kSettingsWillChange text; one change uses
// kOneSettingWillChange.
std::string PendingChanges::summary() const {
    const std::size_t n = changes().size();
    if (n == 0) return {};
    return std::to_string(n) +
           (n == 1 ? editor_text::kOneSettingWillChange : editor_text::kSettingsWillChange);
}

}  // namespace servoprog

#pragma once
// What a write would change: the settings the editor shows against what the servo in the card
// holds. The servo's settings are taken when its block is shown (plug-in, Read) and when a
// write has gone through; a file or a keyword that fills the editor does not change them. The
// comparison is made on demand and cached: an edit only marks it stale, so editing costs
// nothing until a view asks, and a decode's many control changes cost one comparison.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/Types.h"
#include "params/SettingsDiff.h"

namespace servoprog {

class Control;
class Editor;

class PendingChanges {
  public:
    explicit PendingChanges(Editor& editor);
    ~PendingChanges();
    PendingChanges(const PendingChanges&) = delete;
    PendingChanges& operator=(const PendingChanges&) = delete;

    // The servo holds what the editor shows now: its block was just shown, or the editor's
    // settings were just written to it.
    void servoHoldsEditor();
    // The servo holds these settings of the current family (a block written without the
    // editor, such as a sealed configuration).
    void servoHolds(std::vector<ShownSetting> settings);
    // What the servo holds is not known: no servo, a servo without settings, a write that
    // failed part-way, factory defaults.
    void servoUnknown();
    bool servoKnown() const { return known_; }

    // The settings whose value in the editor differs from the servo's (`before` the servo's,
    // `after` the editor's), in the order of the page. Empty while the servo's settings are
    // unknown or were taken for another family than the current one.
    const std::vector<SettingChange>& changes() const;
    bool changed(const std::string& key) const;
    // The servo's value of a changed setting ("" for one that is not changed).
    std::string servoValue(const std::string& key) const;
    // One line for the window: "3 settings will change", "1 setting will change"; "" when
    // nothing will change or the servo's settings are unknown.
    std::string summary() const;

    // Runs when something the comparison depends on has changed; once until changes() is
    // asked again, so a view can gather a burst of changes into one update.
    std::function<void()> onStale;

  private:
    void markStale();
    bool comparable() const;

    Editor& editor_;
    ServoFamily family_ = ServoFamily::None;
    bool known_ = false;
    std::vector<ShownSetting> servo_;
    mutable bool stale_ = true;
    mutable std::vector<SettingChange> changes_;
    std::vector<std::pair<Control*, int>> watches_;
};

}  // namespace servoprog

#pragma once
// What a write changes, and how two sets of settings differ: the settings as the editor shows
// them (caption, value with its unit) and the ones whose shown value differs between two
// editor states or between two blocks of one family. A block is decoded in an editor of its
// own, so the program's editor is never touched by a comparison.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Types.h"

namespace servoprog {

class Editor;

// One setting as the window shows it. `key` is the setting's name in the editor's JSON and
// in --set, `label` its caption ("Travel Range L", "PWM Power"), `value` the value with its
// unit as the label or edit shows it ("100", "78.4 %", "1.4 S", "on").
struct ShownSetting {
    std::string key;
    std::string label;
    std::string value;
    // False for a greyed-out value that nothing takes (a protection level while protection is
    // off): it keeps whatever the editor held before and is not compared.
    bool inForce = true;
};

// The settings the editor shows for a family, in the order of the page. Controls the page
// hides for the family (SANWA SR on an Orin, the soft start list of an Orin) and the limits
// of a servo without them are left out.
std::vector<ShownSetting> shownSettings(const Editor& editor, ServoFamily family);

struct SettingChange {
    std::string key;
    std::string label;
    std::string before;
    std::string after;
};

// The settings whose shown value differs, in the order of `after`. A setting shown on one
// side only counts as changed ("" stands for the missing side); one not in force on either
// side is not compared.
std::vector<SettingChange> settingsDiff(const std::vector<ShownSetting>& before,
                                        const std::vector<ShownSetting>& after);

// The settings of a block as a fresh editor shows them after the family's decoder ran on it.
// `limits`: the servo's identity enables the temperature and current limits (a Quill).
// Empty for a family without an editor (Vexo, None) or a block shorter than its codec needs.
std::vector<ShownSetting> settingsOfBlock(ServoFamily family, const std::uint8_t* block, std::size_t size,
                                          bool limits);

// settingsDiff of two blocks of one family, each decoded on its own.
std::vector<SettingChange> blockDiff(ServoFamily family, const std::vector<std::uint8_t>& before,
                                     const std::vector<std::uint8_t>& after, bool limits);

// One change as a line: "Travel Range L: 100 -> 80".
std::string changeLine(const SettingChange& change);

}  // namespace servoprog

#pragma once
// The editor as the command-line tool shows and edits it: one JSON object of the settings,
// and one user edit applied through the visible control (so the editor rules run).

#include <string>

#include "core/Types.h"

namespace servoprog {

class Editor;

// One JSON object. Page one (every family but Rune): family, travel_left, travel_right,
// neutral, damping, pwm_power, sensitivity, soft_start, soft_start_level, inversion,
// futaba_sr, sanwa_sr, futaba_ur, signal_loss, overload_protection, level1_power ..
// level3_time, temperature_limit, current_limit, min_power, sys_amp, upf_enabled,
// default_enabled. Rune: family, pwm_power, pro_ptl, inversion, upf_enabled, default_enabled.
std::string editorStateJson(const Editor& editor, ServoFamily family);

// Applies `key` = `value` as the user would through the visible control of that setting.
// Numbers are decimal; booleans are true/false (also 1/0, on/off, yes/no); soft_start_level
// counts from 1, signal_loss from 0. A control the user cannot reach (disabled or hidden for
// the current servo), an unknown key or a value that does not convert: false, `error` says why.
bool applyUserEdit(Editor& editor, ServoFamily family, const std::string& key, const std::string& value,
                   std::string& error);

}  // namespace servoprog

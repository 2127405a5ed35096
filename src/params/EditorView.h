#pragma once
// The editor as a person reads it in a terminal: one line per setting, with the label, the value
// and the unit the window shows ("Travel Range L: 100", "PWM Power: 39.2 %", "Level 1: 60.4 %
// 1.5 S"), in the order of the window's columns. Settings the window hides for the servo are
// left out; those it shows greyed end with " (disabled)".

#include <string>
#include <vector>

#include "core/Types.h"

namespace servoprog {

class Editor;

std::vector<std::string> editorStateLines(const Editor& editor, ServoFamily family);

}  // namespace servoprog

#pragma once
// The Open and Save flows as the command-line tool runs them, with the file named as the
// dialog's answer: on success one line says what was done and where (the flows themselves log
// nothing then).

#include <string>

#include "core/Outcome.h"

namespace servoprog::cli {

class Context;

// "Opened /home/ann/pavo.svo (95 bytes) into the pavo editor."
Outcome openParameterFile(Context& ctx, const std::string& path);
// "Saved the pavo settings to /home/ann/pavo.svo (95 bytes)."
Outcome saveParameterFile(Context& ctx, const std::string& path);

}  // namespace servoprog::cli

#pragma once
// An editor wired as the main window wires it: program state, the two toolbar buttons and
// the power tuning dialog, with a fake for the debug trace.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "core/MainWindowModel.h"
#include "core/ProgramState.h"
#include "params/Editor.h"
#include "params/PowerTuning.h"
#include "support/FakeUserPorts.h"

namespace servoprog::params_test {

using Block = std::vector<std::uint8_t>;

class EditorTest : public ::testing::Test {
  protected:
    ProgramState state;
    servoprog::testing::FakeUserPorts ports;
    MainWindowModel window;
    PowerTuning power{window.Form3};
    Editor editor{state, ports, window.vgcrnrbtnCornerButton5, window.vgcrnrbtnCornerButton9, power};

    void family(ServoFamily f) { state.CurrentFamily = f; }
    // The two toolbar buttons the decoders decide on.
    bool upfEnabled() const { return window.vgcrnrbtnCornerButton5.enabled(); }
    bool defaultEnabled() const { return window.vgcrnrbtnCornerButton9.enabled(); }
};

// A block of `size` random bytes, the same for the same seed.
inline Block randomBlock(std::size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Block b(size);
    for (auto& v : b) v = static_cast<std::uint8_t>(byte(gen));
    return b;
}

}  // namespace servoprog::params_test

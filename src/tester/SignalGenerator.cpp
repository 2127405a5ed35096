#include "tester/SignalGenerator.h"

#include <array>

#include "core/Bytes.h"

namespace servoprog {

namespace {
constexpr std::uint8_t kSetSignalMode = 0xAC;
}

SignalGenerator::SignalGenerator(ProgramState& state, ReportChannel& channel, UserPorts& user)
    : state_(state), channel_(channel), user_(user) {
    vghdcmbtxtbxHudComboTextBox1.onChange = [this] { vghdcmbtxtbxHudComboTextBox1Change(); };
}

void SignalGenerator::FormCreate() {
    std::vector<std::string> names;
    for (const auto& m : SignalModeTable) names.emplace_back(m.Name);
    vghdcmbtxtbxHudComboTextBox1.setItems(names);
    vghdcmbtxtbxHudComboTextBox1.select(0);
}

void SignalGenerator::vghdcmbtxtbxHudComboTextBox1Change() {
    const int i = vghdcmbtxtbxHudComboTextBox1.itemIndex();
    if (i < 0) return;
    const SignalMode& r = SignalModeTable[static_cast<std::size_t>(i)];
    user_.debugTrace(std::string("SIGMOD=") + r.Name);
    if (state_.CurrentAdapterKind != AdapterKind::Vrq) return;
    CurrentWidth = r.CentreWidth;
    // SetSignalMode, count 6: @0-1 period, @2-3 start width (high byte first), @4-5 zero
    std::array<std::uint8_t, 6> payload{};
    writeBe16(&payload[0], static_cast<std::uint16_t>(r.Period & 0xFFFF));
    writeBe16(&payload[2], static_cast<std::uint16_t>(r.StartWidth & 0xFFFF));
    channel_.SendReport(kSetSignalMode, payload.data(), 6);
    std::uint8_t reply[6];
    channel_.ReadReport(reply, 6);
    // The window's controls for the chosen mode follow with the signal generator window.
}

}  // namespace servoprog

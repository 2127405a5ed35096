// The signal generator's step text, stepping by buttons and keys, and the slow return.

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/Bytes.h"
#include "link/CardCommands.h"
#include "tester/SignalGenerator.h"

namespace servoprog {

namespace {

// Every occurrence of "us" removed, in one pass from the left ("1uuss" keeps "1us").
std::string withoutUs(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, text::kMicroseconds) == 0) {
            i += 2;
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

std::optional<std::int32_t> stepFromText(const std::string& text) {
    const std::string s = withoutUs(text);
    std::size_t i = 0, end = s.size();
    while (i < end && s[i] == ' ') ++i;
    while (end > i && s[end - 1] == ' ') --end;
    bool negative = false;
    if (i < end && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == end) return std::nullopt;
    std::int64_t value = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
        value = value * 10 + (s[i] - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string committedStepText(const std::string& text) {
    return withoutUs(text) + text::kMicroseconds;
}

void SignalGenerator::vghdtxtbxSkipChange() {
    vghdtxtbxSkip.setText(committedStepText(vghdtxtbxSkip.text()));
}

std::optional<std::int32_t> SignalGenerator::readStep() {
    const auto step = stepFromText(vghdtxtbxSkip.text());
    if (!step)
        user_.showError(text::kConversionErrorCaption,
                        "'" + withoutUs(vghdtxtbxSkip.text()) + "' is not a valid integer value.");
    return step;
}

// The track bar keeps the value within its range.
void SignalGenerator::moveWidthBy(std::int64_t delta) {
    vgtrckbrTrackBar1.setValue(vgtrckbrTrackBar1.value() + static_cast<double>(delta));
}

void SignalGenerator::vgbAddClick() {
    if (const auto step = readStep()) moveWidthBy(*step);
}

void SignalGenerator::vgbSubClick() {
    if (const auto step = readStep()) moveWidthBy(-std::int64_t{*step});
}

void SignalGenerator::vgtrckbrTrackBar1KeyDown(TrackBarKey key) {
    if (!vgtrckbrTrackBar1.enabled()) return;  // a disabled track bar never has the focus
    switch (key) {
        case TrackBarKey::Right:
        case TrackBarKey::Up:
            vgbAddClick();
            break;
        case TrackBarKey::Left:
        case TrackBarKey::Down:
            vgbSubClick();
            break;
        case TrackBarKey::Home:
            vgtrckbrTrackBar1.setValue(vgtrckbrTrackBar1.min());
            break;
        case TrackBarKey::End:
            vgtrckbrTrackBar1.setValue(vgtrckbrTrackBar1.max());
            break;
        case TrackBarKey::Other:
            break;
    }
}

void SignalGenerator::LRStartClick() {
    const auto step = readStep();
    if (!step) return;
    const auto c = static_cast<std::int64_t>(std::trunc(vgtrckbrTrackBar1.value()));
    const auto min = static_cast<std::int64_t>(std::trunc(vgtrckbrTrackBar1.min()));
    const auto max = static_cast<std::int64_t>(std::trunc(vgtrckbrTrackBar1.max()));
    // Both ends stay within the range whatever the step's sign: a step larger than the width
    // still gives the minimum, a negative one can never send a width off the range.
    const std::int64_t upper = std::clamp(c + *step, min, max);
    const std::int64_t lower = std::clamp(c - *step, min, max);
    // StartSlowReturn: @0-2 the card's settings, @3-4 upper, @5-6 present, @7-8 lower, @9-14 zero
    std::array<std::uint8_t, tester::kSweepCount> payload{};
    std::copy(tester::kSweepSettings.begin(), tester::kSweepSettings.end(), payload.begin());
    writeBe16(&payload[3], static_cast<std::uint16_t>(upper & 0xFFFF));
    writeBe16(&payload[5], static_cast<std::uint16_t>(c & 0xFFFF));
    writeBe16(&payload[7], static_cast<std::uint16_t>(lower & 0xFFFF));
    channel_.SendReport(card::kStartSlowReturn, payload.data(), tester::kSweepCount);
    std::array<std::uint8_t, tester::kSweepReplyCount> reply{};
    channel_.ReadReport(reply.data(), tester::kSweepReplyCount);
    LRStart.setEnabled(false);
    Timer1->setEnabled(true);
    poll_.pause();
}

void SignalGenerator::Timer1Timer() {
    // QuerySlowReturn: all 15 payload bytes zero
    std::array<std::uint8_t, tester::kSweepCount> payload{};
    channel_.SendReport(card::kQuerySlowReturn, payload.data(), tester::kSweepCount);
    std::array<std::uint8_t, tester::kSweepCount> reply{};
    // A status that did not arrive whole ends the display as a finished sweep would.
    if (channel_.ReadReport(reply.data(), tester::kSweepCount) == tester::kSweepCount && reply[0] == 1) {
        char caption[16];
        std::snprintf(caption, sizeof caption, "%d us", static_cast<int>(readBe16(&reply[1])));
        LRStart.setCaption(caption);
        return;
    }
    endSweep();
}

// Back to idle. The button comes back only where the selected mode offers the slow return: a
// mode chosen during the sweep decides.
void SignalGenerator::endSweep() {
    LRStart.setCaption(text::kStart);
    Timer1->setEnabled(false);
    const SignalMode* r = selectedMode();
    const bool offered =
        r != nullptr && r != &SignalModeTable[kDisableMode] && r->CentreWidth == kSlowReturnCentre;
    LRStart.setEnabled(offered);
}

}  // namespace servoprog

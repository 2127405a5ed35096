#include "firmware/UpdateProgress.h"

#include <string>

namespace servoprog {

void UpdateProgress::start() {
    shown_ = -1;
    ctx_.window.firmwareProgress.setPercent(0);
    ctx_.window.firmwareProgress.setVisible(true);
}

void UpdateProgress::show(int percent) {
    const std::string line = std::to_string(percent) + "%";
    ctx_.log.clearVisible();
    if (lines_ == Lines::Both)
        ctx_.log.LogProgress(line);
    else
        ctx_.log.appendVisible(line);
    ctx_.window.firmwareProgress.setPercent(percent);
    // The text is the same until the percentage moves: repainting it again would only cost time.
    if (percent != shown_) {
        shown_ = percent;
        ctx_.progress(percent);
        ctx_.user.repaintNow();
    }
}

void UpdateProgress::end() {
    ctx_.window.firmwareProgress.setVisible(false);
}

}  // namespace servoprog

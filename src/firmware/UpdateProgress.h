#pragma once
// The progress of a firmware update as the user sees it: the visible log emptied and given the
// one line "37%", the window's progress bar, an immediate repaint when the percentage moves, and
// the number for the front ends (FlowContext::onProgress).

#include "link/FlowContext.h"

namespace servoprog {

class UpdateProgress {
  public:
    // Where the percentage line goes: both log lists (the servo's update) or the visible one
    // alone (the card's update).
    enum class Lines { Both, VisibleOnly };

    UpdateProgress(FlowContext& ctx, Lines lines) : ctx_(ctx), lines_(lines) {}

    void start();  // the bar at 0 % and shown
    void show(int percent);
    void end();  // the bar hidden

  private:
    FlowContext& ctx_;
    Lines lines_;
    int shown_ = -1;
};

}  // namespace servoprog

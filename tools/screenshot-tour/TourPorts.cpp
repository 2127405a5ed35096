#include "TourPorts.h"

#include <cstdio>

namespace servoprog::tour {

// A box would wait for a person: the tour prints the message and goes on.
void TourPorts::showError(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "screenshot_tour: error box \"%s\": %s\n", caption.c_str(), text.c_str());
}

void TourPorts::repaintNow() {
    qt_.repaintNow();
    if (afterRepaint) afterRepaint();
}

bool TourPorts::confirmFirmwareModel(const std::string& text) {
    return onModelQuestion ? onModelQuestion(text) : false;
}

}  // namespace servoprog::tour

#pragma once
// The look of the windows: a dark hardware-tool theme. Colours, fonts and the style sheet of the
// standard widgets; the drawn pictures are in Artwork.

#include <QColor>
#include <QFont>
#include <QString>

namespace servoprog::app::theme {

inline constexpr QRgb kToolbarBrush = 0xFF231815;  // rzpnl1 and the toolbar buttons
inline constexpr QRgb kLogBase = 0xFF252527;       // the message log memo
inline constexpr QRgb kLogText = 0xFFD8D8D4;
inline constexpr QRgb kLabelText = 0xFFC3C3C3;  // labels of the parameter pages
inline constexpr QRgb kAccent = 0xFFE8892B;     // amber highlight: focus, hover, brand marks
inline constexpr QRgb kBannerTop = 0xFF2E3034;
inline constexpr QRgb kBannerBottom = 0xFF141517;
inline constexpr QRgb kConnected = 0xFF3CC85A;
inline constexpr QRgb kNotConnected = 0xFFD2483C;
inline constexpr QRgb kWillChange = 0xFF4FB3E8;  // a setting a write would change: its mark and count
inline constexpr QRgb kChartLine = 0xFFE8892B;   // the protection chart's power steps
inline constexpr QRgb kChartAxis = 0xFF5E4940;
inline constexpr QRgb kChartText = 0xFF9A8A82;
inline constexpr QRgb kChartOff = 0xFF6E6662;

// Arial (or the system's stand-in for it) at a pixel size.
QFont arial(int pixelSize, bool bold = false);
// The font of the message log: fixed pitch, so columns of numbers line up.
QFont logFont();

// Style sheet of the main window's standard widgets (buttons, memo, scroll bars, labels).
QString mainWindowStyle();
// Style sheet of the parameter pages: group panels, value labels, sliders, check boxes,
// lists and number edits.
QString editorStyle();
// Style sheet of the power tuning dialog's labels, sliders and button.
QString powerTuningStyle();
// Style sheet of the simulator's control window.
QString simulatorStyle();
// Style sheet of the firmware-model dialog's buttons.
QString dialogStyle();
// Style sheet of the dialog that compares a parameter file with the editor.
QString fileCompareStyle();

}  // namespace servoprog::app::theme

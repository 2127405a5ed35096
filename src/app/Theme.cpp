/*
 * Builds the fonts and Qt style sheets of the windows, returning a fresh QFont or QString on every
 * call with no state kept between calls. The slider rules are a shared prefix of the editor and
 * power tuning sheets, and the button rules of dialogStyle are appended to the file-compare sheet.
 * Many selectors match a dynamic property such as toolbar="true" or group="true", or an object
 * name such as firmwareProgress. A widget is therefore styled only when it carries that exact
 * property value or name.
 */
#include "app/Theme.h"

namespace servoprog::app::theme {

// The pixel size fixes the text height in pixels rather than points, so the screen's dots-per-inch
// setting does not scale it. The SansSerif hint lets Qt pick a sans-serif substitute when Arial is
// not installed.
QFont arial(int pixelSize, bool bold) {
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// The Monospace hint and setFixedPitch make font matching prefer another fixed-pitch family when
// DejaVu Sans Mono is missing.
QFont logFont() {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPixelSize(12);
    return f;
}

// Property selectors such as [toolbar="true"] are evaluated when Qt polishes a widget, so a
// property set after the sheet is applied takes effect only after a re-polish. The memo and
// progress bar rules select by object name, so renaming those widgets drops their look. Zero-sized
// add-line and sub-line remove the scroll bars' arrow buttons.
QString mainWindowStyle() {
    return QStringLiteral(R"(
QPushButton[toolbar="true"] {
    color: #EFE6E1;
    border: 1px solid #5E4940;
    border-radius: 8px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4A3832, stop:0.5 #2F211D, stop:1 #231815);
}
QPushButton[toolbar="true"]:hover {
    border-color: #E8892B;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5A443C, stop:0.5 #3A2924, stop:1 #2A1D19);
}
QPushButton[toolbar="true"]:pressed {
    background: #1A110F;
    border-color: #B86A20;
}
QPushButton[toolbar="true"]:focus { border-color: #C9772A; }
QPushButton[toolbar="true"]:disabled { color: #76665F; border-color: #3A2D28; background: #221816; }
QPlainTextEdit#vghdmHudMemo1 {
    color: #D8D8D4;
    background: #252527;
    border: 1px solid #45454B;
    border-radius: 4px;
    selection-background-color: #8A5220;
    selection-color: #FFFFFF;
    padding: 2px 4px;
}
QPlainTextEdit#vghdmHudMemo1:focus { border-color: #E8892B; }
QScrollBar:vertical, QScrollBar:horizontal { background: #1E1E20; border: none; margin: 0; }
QScrollBar:vertical { width: 10px; }
QScrollBar:horizontal { height: 10px; }
QScrollBar::handle:vertical, QScrollBar::handle:horizontal { background: #55555C; border-radius: 4px; }
QScrollBar::handle:vertical { min-height: 20px; margin: 1px; }
QScrollBar::handle:horizontal { min-width: 20px; margin: 1px; }
QScrollBar::handle:hover { background: #7A7A82; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QLabel[identity="true"] { color: #C3C3C3; }
QProgressBar#firmwareProgress {
    color: #F2ECE8;
    background: #1A1B1D;
    border: 1px solid #45454B;
    border-radius: 4px;
    text-align: center;
}
QProgressBar#firmwareProgress::chunk {
    border-radius: 3px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F0A040, stop:1 #B8641C);
}
)");
}

namespace {

// Sliders: a dark groove filled in amber up to a light round handle.
QString sliderStyle() {
    // The handle's negative vertical margin lets it stand out above and below the 6px groove. The
    // slider's min-height leaves room for that overhang. sub-page paints the amber fill from the
    // groove's start up to the handle.
    return QStringLiteral(R"(
QSlider { background: transparent; min-height: 22px; }
QSlider::groove:horizontal {
    height: 6px;
    background: #120D0B;
    border: 1px solid #4A3832;
    border-radius: 3px;
}
QSlider::sub-page:horizontal {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F0A040, stop:1 #B8641C);
    border: 1px solid #8A5220;
    border-radius: 3px;
}
QSlider::handle:horizontal {
    width: 14px;
    margin: -6px 0;
    border-radius: 8px;
    border: 1px solid #140E0C;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 #C9BFB9);
}
QSlider::handle:horizontal:hover { background: #FFFFFF; border-color: #E8892B; }
QSlider:focus::handle:horizontal { border-color: #E8892B; }
QSlider::sub-page:horizontal:disabled { background: #4E403A; border-color: #3A2D28; }
QSlider::handle:horizontal:disabled { background: #6E6662; border-color: #2A201C; }
)");
}

}  // namespace

// The slider rules come first in the concatenated sheet, so a later rule of equal specificity
// overrides them. The group panel and label rules match only frames and labels whose group,
// groupTitle, editorLabel or columnHead property is true.
QString editorStyle() {
    return sliderStyle() + QStringLiteral(R"(
QFrame[group="true"] {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #30231F, stop:1 #281D1A);
    border: 1px solid #4A3832;
    border-radius: 8px;
}
QLabel[groupTitle="true"] { color: #E8892B; background: transparent; border: none; }
QLabel[editorLabel="true"] { color: #C3C3C3; background: transparent; }
QLabel[editorLabel="true"]:disabled { color: #6E6662; }
QLabel[columnHead="true"] { color: #9A8A82; background: transparent; padding-right: 6px; }
QCheckBox { color: #C3C3C3; spacing: 9px; background: transparent; min-height: 20px; }
QCheckBox::indicator { width: 16px; height: 16px; }
QComboBox {
    color: #EFE6E1;
    background: #15100E;
    border: 1px solid #5E4940;
    border-radius: 4px;
    padding: 1px 6px;
}
QComboBox:hover, QComboBox:focus { border-color: #E8892B; }
QComboBox:disabled { color: #6E6662; border-color: #3A2D28; background: #1C1412; }
QComboBox::drop-down {
    subcontrol-origin: padding;
    subcontrol-position: center right;
    width: 20px;
    border: none;
    background: transparent;
}
QComboBox QAbstractItemView {
    color: #EFE6E1;
    background: #1E1614;
    border: 1px solid #5E4940;
    selection-background-color: #8A5220;
    selection-color: #FFFFFF;
    outline: 0;
}
QDoubleSpinBox {
    color: #EFE6E1;
    background: #15100E;
    border: 1px solid #5E4940;
    border-radius: 4px;
    padding: 1px 20px 1px 2px;
    selection-background-color: #8A5220;
    selection-color: #FFFFFF;
}
QDoubleSpinBox:hover, QDoubleSpinBox:focus { border-color: #E8892B; }
QDoubleSpinBox:disabled { color: #6E6662; border-color: #3A2D28; background: #1C1412; }
)");
}

// The unqualified QLabel and QPushButton rules reach every label and button under the widget this
// sheet is set on. QLabel[heading="true"] is more specific than plain QLabel, so headings keep the
// amber colour.
QString powerTuningStyle() {
    return sliderStyle() + QStringLiteral(R"(
QLabel { color: #F2ECE8; background: transparent; }
QLabel[heading="true"] { color: #E8892B; }
QPushButton {
    color: #F2ECE8;
    border: 1px solid #6A5247;
    border-radius: 8px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4C3A33, stop:0.5 #2F211D, stop:1 #231815);
}
QPushButton:hover { border-color: #E8892B; }
QPushButton:pressed { background: #1A110F; }
QPushButton:focus { border-color: #C9772A; }
)");
}

// QWidget#SimulatorWindow paints only the widget with that object name, not its children.
// QLabel:disabled follows QLabel, so disabled labels take the dimmer colour.
QString simulatorStyle() {
    return QStringLiteral(R"(
QWidget#SimulatorWindow { background: #1E1F22; }
QLabel { color: #C3C3C3; }
QLabel[heading="true"] { color: #E8892B; }
QLabel[status="true"] { color: #EFE6E1; }
QComboBox, QLineEdit, QDateEdit {
    color: #EFE6E1;
    background: #15100E;
    border: 1px solid #5E4940;
    border-radius: 4px;
    padding: 2px 6px;
    min-height: 20px;
}
QComboBox:focus, QLineEdit:focus, QDateEdit:focus { border-color: #E8892B; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 20px; border: none; }
QComboBox QAbstractItemView {
    color: #EFE6E1;
    background: #1E1614;
    selection-background-color: #8A5220;
}
QCheckBox { color: #C3C3C3; spacing: 8px; }
QCheckBox::indicator { width: 16px; height: 16px; }
QLabel:disabled { color: #6E6662; }
QPushButton {
    color: #F2ECE8;
    border: 1px solid #6A5247;
    border-radius: 6px;
    padding: 4px 8px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4C3A33, stop:1 #231815);
}
QPushButton:hover { border-color: #E8892B; }
QPushButton:pressed { background: #1A110F; }
QPushButton:disabled { color: #76665F; border-color: #3A2D28; background: #221816; }
)");
}

// This is the shared button look; fileCompareStyle appends it after its own rules.
QString dialogStyle() {
    return QStringLiteral(R"(
QPushButton {
    color: #F2ECE8;
    border: 1px solid #6A5247;
    border-radius: 6px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4C3A33, stop:1 #231815);
}
QPushButton:hover { border-color: #E8892B; }
QPushButton:pressed { background: #1A110F; }
QPushButton:focus { border-color: #C9772A; }
)");
}

// Because dialogStyle is appended, the compare dialog's buttons match the firmware-model dialog's
// buttons. The table's alternate-background-color shows only on a table with alternating row
// colours turned on.
QString fileCompareStyle() {
    return QStringLiteral(R"(
QDialog { background: #231815; }
QLabel { color: #C3C3C3; }
QLabel[heading="true"] { color: #E8892B; }
QTableWidget {
    color: #EFE6E1;
    background: #15100E;
    alternate-background-color: #1E1614;
    border: 1px solid #4A3832;
    gridline-color: #3A2D28;
    selection-background-color: #8A5220;
}
QHeaderView::section { color: #9A8A82; background: #2F211D; border: none; padding: 4px 6px; }
)") + dialogStyle();
}

}  // namespace servoprog::app::theme

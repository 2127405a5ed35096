/*
 * The signal generator window: a frameless black window whose content widget holds the controls.
 * Every control is tied to its model through binding_, and watch callbacks copy the model's state
 * into the widgets. The two-argument constructor builds five group boxes in a centred column and
 * fills four of them. Step text goes to the model as it is typed and is committed when editing
 * ends. Arrow, Home and End keys on the track bar go to the generator, and the whole content is
 * disabled while device work runs.
 */
#include "app/SignalGeneratorWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include "app/EditorWidgets.h"
#include "app/Theme.h"

namespace servoprog::app {

namespace {

// The window's own widgets on top of the editor's sliders, lists and number edits.
QString signalGeneratorStyle() {
    // These rules follow the editor's style, so for an equal selector they win. The readOnly and
    // sweeping property selectors match only after the widget is polished again.
    return theme::editorStyle() + QStringLiteral(R"(
QGroupBox {
    color: #E8892B;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #30231F, stop:1 #1E1614);
    border: 1px solid #4A3832;
    border-radius: 8px;
    margin-top: 10px;
    font-weight: bold;
}
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 12px; padding: 0 4px; }
QLabel { color: #C3C3C3; background: transparent; }
QLabel:disabled { color: #6E6662; }
QLabel#vghdlblHudLabel2 { color: #EFE6E1; }
QLineEdit {
    color: #EFE6E1;
    background: #15100E;
    border: 1px solid #5E4940;
    border-radius: 4px;
    padding: 2px 6px;
    selection-background-color: #8A5220;
    selection-color: #FFFFFF;
}
QLineEdit:focus { border-color: #E8892B; }
QLineEdit:disabled { color: #6E6662; border-color: #3A2D28; background: #1C1412; }
QLineEdit[readOnly="true"] { color: #F0A040; background: #0E0A09; border-color: #3A2D28; }
QPushButton {
    color: #F2ECE8;
    border: 1px solid #6A5247;
    border-radius: 8px;
    padding: 4px 10px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4C3A33, stop:0.5 #2F211D, stop:1 #231815);
}
QPushButton:hover { border-color: #E8892B; }
QPushButton:pressed { background: #1A110F; }
QPushButton:focus { border-color: #C9772A; }
QPushButton:disabled { color: #76665F; border-color: #3A2D28; background: #221816; }
QPushButton[sweeping="true"]:disabled { color: #F0A040; border-color: #8A5220; }
)");
}

// Shared by the push buttons and the step box, so the stepping row lines up.
constexpr int kButtonHeight = 30;

// The widget takes the model's name as its object name, so it can be found by that name; the
// binding then ties it to the model.
QPushButton* pushButton(Button& model, ModelBinding& binding, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromStdString(model.name()));
    b->setMinimumHeight(kButtonHeight);
    binding.button(model, b);
    return b;
}

NumberSpinBox* numberBox(NumberEdit& model, ModelBinding& binding, QWidget* parent) {
    auto* box = new NumberSpinBox(parent);
    box->setObjectName(QString::fromStdString(model.name()));
    box->setFixedWidth(88);
    box->setAlignment(Qt::AlignCenter);
    binding.numberEdit(model, box);
    return box;
}

// Any key not listed maps to Other, and eventFilter passes Other keys on to the slider unchanged.
TrackBarKey trackBarKey(int key) {
    switch (key) {
        case Qt::Key_Left:
            return TrackBarKey::Left;
        case Qt::Key_Right:
            return TrackBarKey::Right;
        case Qt::Key_Up:
            return TrackBarKey::Up;
        case Qt::Key_Down:
            return TrackBarKey::Down;
        case Qt::Key_Home:
            return TrackBarKey::Home;
        case Qt::Key_End:
            return TrackBarKey::End;
        default:
            return TrackBarKey::Other;
    }
}

}  // namespace

// Sets up only the window and its empty content, sized from the model; resizeEvent keeps the
// content at the window's full rectangle after that.
TForm4::TForm4(WindowModel& model) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Signal generator - Program Software"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("content"));
    content_->setGeometry(0, 0, model.width(), model.height());
    binding_.window(model, this);
}

// generator_ is set here and nowhere else, so with the one-argument constructor eventFilter never
// redirects keys.
TForm4::TForm4(WindowModel& model, SignalGenerator& generator) : TForm4(model) {
    generator_ = &generator;
    buildControls(generator);
}

// Re-checked on every change of the device work. Disabling content_ also disables every control
// under it, because Qt widgets follow their parent's enabled state.
void TForm4::followDeviceWork(DeviceWork& work) {
    binding_.watch(work, [this, &work] { content_->setEnabled(!work.running()); });
}

// AdapterAttach gives the window the main window's height: the content follows.
void TForm4::resizeEvent(QResizeEvent*) {
    content_->setGeometry(rect());
}

void TForm4::buildControls(SignalGenerator& g) {
    content_->setStyleSheet(signalGeneratorStyle());
    content_->setFont(theme::arial(13));
    auto* column = new QVBoxLayout(content_);
    // Centres the group column; with a width of 401 and a group width of 360, the left margin is
    // 20 and the right margin 21.
    const int side = (width() - kGroupWidth) / 2;
    column->setContentsMargins(side, 8, width() - kGroupWidth - side, 12);
    column->setSpacing(10);
    QGroupBox* boxes[] = {groupBox(g.GroupBox5), groupBox(g.GroupBox1), groupBox(g.GroupBox2),
                          groupBox(g.GroupBox4), groupBox(g.GroupBox6)};
    for (QGroupBox* box : boxes) column->addWidget(box, 0, Qt::AlignHCenter);
    column->setStretchFactor(boxes[4], 1);  // the empty frame takes what is left
    // boxes[0] to boxes[3] are GroupBox5, GroupBox1, GroupBox2 and GroupBox4 in that order;
    // GroupBox6 gets no controls.
    buildOutputSetup(g, boxes[0]);
    buildFixedOutput(g, boxes[1]);
    buildStepping(g, boxes[2]);
    buildSlowReturn(g, boxes[3]);
}

QGroupBox* TForm4::groupBox(GroupBox& model) {
    auto* box = new QGroupBox(content_);
    box->setObjectName(QString::fromStdString(model.name()));
    box->setFixedWidth(kGroupWidth);
    box->setFont(theme::arial(13, true));
    // Each model change reapplies caption, enabled and visible. The model is captured by
    // reference, so it must outlive the box.
    binding_.watch(model, [&model, box] {
        box->setTitle(QString::fromStdString(model.caption()));
        box->setEnabled(model.enabled());
        box->setVisible(model.visible());
    });
    // The build functions below fetch this layout through box->layout() and cast it to
    // QVBoxLayout, so it has to be installed here first.
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(14, 20, 14, 12);
    inner->setSpacing(8);
    return box;
}

void TForm4::buildOutputSetup(SignalGenerator& g, QGroupBox* box) {
    auto* inner = static_cast<QVBoxLayout*>(box->layout());
    auto* modes = new ThemedComboBox(box);
    modes->setObjectName(QString::fromStdString(g.vghdcmbtxtbxHudComboTextBox1.name()));
    modes->setMinimumHeight(28);
    modes->setFont(theme::arial(13));
    binding_.list(g.vghdcmbtxtbxHudComboTextBox1, modes);
    inner->addWidget(modes);

    auto* period = new QLabel(box);
    period->setObjectName(QString::fromStdString(g.vghdlblHudLabel2.name()));
    period->setFont(theme::arial(13));
    binding_.label(g.vghdlblHudLabel2, period);
    inner->addWidget(period);

    auto* gone = new QLabel(box);
    gone->setObjectName(QString::fromStdString(g.cardNotice.name()));
    gone->setFont(theme::arial(13, true));
    gone->setWordWrap(true);
    gone->setStyleSheet(QStringLiteral("color: #FF6A5A;"));
    binding_.label(g.cardNotice, gone);
    inner->addWidget(gone);

    auto* widthRow = new QHBoxLayout;
    auto* widthLabel = new QLabel(box);
    widthLabel->setObjectName(QString::fromStdString(g.vghdlblHudLabel1.name()));
    widthLabel->setFont(theme::arial(13));
    binding_.label(g.vghdlblHudLabel1, widthLabel);
    auto* ppm = new QLineEdit(box);
    ppm->setObjectName(QString::fromStdString(g.vghdtxtbxPPM.name()));
    ppm->setFixedWidth(96);
    ppm->setAlignment(Qt::AlignCenter);
    ppm->setFont(theme::arial(15, true));
    // The pulse width box never takes focus, so neither the keyboard nor a click can edit it.
    ppm->setFocusPolicy(Qt::NoFocus);
    bindTextBox(g.vghdtxtbxPPM, ppm);
    widthRow->addWidget(widthLabel);
    widthRow->addStretch(1);
    widthRow->addWidget(ppm);
    inner->addLayout(widthRow);

    trackBar_ = new QSlider(Qt::Horizontal, box);
    trackBar_->setObjectName(QString::fromStdString(g.vgtrckbrTrackBar1.name()));
    trackBar_->setTracking(true);
    trackBar_->setFocusPolicy(Qt::StrongFocus);
    trackBar_->setMinimumHeight(26);
    binding_.slider(g.vgtrckbrTrackBar1, trackBar_);
    // The filter lets this window see key presses before the slider handles them.
    trackBar_->installEventFilter(this);
    inner->addWidget(trackBar_);

    // The mode's minimum, centre and maximum under the ends and the middle of the track bar.
    auto* scale = new QHBoxLayout;
    // The two stretches push the minimum to the left end, the centre to the middle and the maximum
    // to the right end.
    scale->addWidget(numberBox(g.vgnmbrbxMin, binding_, box));
    scale->addStretch(1);
    scale->addWidget(numberBox(g.vgnmbrbxMid, binding_, box));
    scale->addStretch(1);
    scale->addWidget(numberBox(g.vgnmbrbxMax, binding_, box));
    inner->addLayout(scale);
}

void TForm4::buildFixedOutput(SignalGenerator& g, QGroupBox* box) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // With an equal stretch, the three buttons share the row's width evenly.
    for (Button* b : {&g.vgbMin, &g.vgbMid, &g.vgbMax}) row->addWidget(pushButton(*b, binding_, box), 1);
    static_cast<QVBoxLayout*>(box->layout())->addLayout(row);
}

void TForm4::buildStepping(SignalGenerator& g, QGroupBox* box) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    QPushButton* sub = pushButton(g.vgbSub, binding_, box);
    QPushButton* add = pushButton(g.vgbAdd, binding_, box);
    for (QPushButton* b : {sub, add}) {
        b->setFixedWidth(64);
        b->setFont(theme::arial(18, true));
    }
    auto* step = new QLineEdit(box);
    step->setObjectName(QString::fromStdString(g.vghdtxtbxSkip.name()));
    step->setAlignment(Qt::AlignCenter);
    step->setMinimumHeight(kButtonHeight);
    bindTextBox(g.vghdtxtbxSkip, step);
    // Typing goes to the model at once (the stepping reads the text as it stands); Enter or
    // leaving the box after a change commits it.
    connect(step, &QLineEdit::textEdited, this, [this, &g](const QString& text) {
        // textEdited fires only for the user's typing, never for setText, so text the binding
        // writes does not set the flag.
        stepEdited_ = true;
        g.vghdtxtbxSkip.setText(text.toStdString());
    });
    connect(step, &QLineEdit::editingFinished, this, [this, &g] {
        // editingFinished also fires on Enter or on losing focus without any edit; the flag lets
        // vghdtxtbxSkipChange run only after a real change.
        if (!stepEdited_) return;
        stepEdited_ = false;
        g.vghdtxtbxSkipChange();
    });
    row->addWidget(sub);
    row->addWidget(step, 1);
    row->addWidget(add);
    static_cast<QVBoxLayout*>(box->layout())->addLayout(row);
}

void TForm4::buildSlowReturn(SignalGenerator& g, QGroupBox* box) {
    QPushButton* start = pushButton(g.LRStart, binding_, box);
    start->setMinimumHeight(34);
    start->setFont(theme::arial(14, true));
    // While the card sweeps the disabled button shows its width: in the accent colour, readable.
    binding_.watch(g.LRStart, [&g, start] {
        // The button counts as sweeping whenever its caption is anything other than the start
        // text.
        const bool sweeping = g.LRStart.caption() != text::kStart;
        // The style is polished again only when the state actually flips, because a property
        // selector is not re-read until unpolish and polish run.
        if (start->property("sweeping").toBool() == sweeping) return;
        start->setProperty("sweeping", sweeping);
        start->style()->unpolish(start);
        start->style()->polish(start);
    });
    static_cast<QVBoxLayout*>(box->layout())->addWidget(start);
}

// Text, read-only state, enabled and visible; the widget's own edits are connected by the caller.
void TForm4::bindTextBox(TextBox& model, QLineEdit* widget) {
    binding_.watch(model, [&model, widget] {
        // Blocking the signals keeps these updates from reaching the widget's own handlers. The
        // text is set only when it differs, so the echo of a typed character does not reset the
        // cursor.
        const QSignalBlocker block(widget);
        const QString text = QString::fromStdString(model.text());
        if (widget->text() != text) widget->setText(text);
        widget->setReadOnly(model.readOnly());
        widget->setEnabled(model.enabled());
        widget->setVisible(model.visible());
    });
}

// The focused track bar moves by the step text, not by its own single step.
bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the track bar, and only when a generator exists, are handled here.
    if (watched == trackBar_ && generator_ != nullptr && event->type() == QEvent::KeyPress) {
        const TrackBarKey key = trackBarKey(static_cast<QKeyEvent*>(event)->key());
        if (key != TrackBarKey::Other) {
            generator_->vgtrckbrTrackBar1KeyDown(key);
            // Consuming the event stops the slider from also moving by its own single step.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace servoprog::app

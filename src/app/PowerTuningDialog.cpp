/*
 * Builds TForm3, a frameless top-level window whose drawn scene holds two label-and-slider rows
 * and an OK button. All of these are bound to the PowerTuning model through binding_, and the
 * window itself is bound to the model's window. Having no title bar, the window is moved by
 * pressing on the scene: the window system moves it where it can, otherwise the event filter drags
 * it by hand. openBeside installs a callback on the model that computes a place beside the main
 * window; the destructor removes it because the callback holds this.
 */
#include "app/PowerTuningDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QWindow>

#include "app/Theme.h"
#include "app/WindowPlacement.h"

namespace servoprog::app {

namespace {

// Scene coordinates in pixels. The slider's right edge at 200 + 273 = 473 also ends the hairline
// and right-aligns the OK button.
constexpr int kLabelLeft = 40;
constexpr int kLabelWidth = 150;
constexpr int kSliderLeft = 200;
constexpr int kSliderWidth = 273;  // tb_min's width; tb_samp lines up with it
constexpr int kRowHeight = 26;
constexpr int kMinPowerTop = 80;
constexpr int kSysAmpTop = 136;
constexpr int kGapToMainWindow = 8;

// The scene's background: the gradient from #FF494A4A at the top to #FF575757 at the bottom.
class GradientScene : public QWidget {
  public:
    explicit GradientScene(QWidget* parent) : QWidget(parent) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(rect().topLeft(), rect().bottomLeft());
        g.setColorAt(0, QColor::fromRgba(0xFF494A4A));
        g.setColorAt(1, QColor::fromRgba(0xFF575757));
        p.fillRect(rect(), g);
        // A hairline under the heading and a frame: the window has no border of its own.
        p.setPen(QColor(0x6A, 0x6B, 0x6B));
        // The hairline at y 54 runs between the heading (26 to 46) and the first row at 80.
        p.drawLine(kLabelLeft, 54, kSliderLeft + kSliderWidth, 54);
        p.setPen(QColor(0x2E, 0x2F, 0x2F));
        // Shrunk by one pixel so that the right and bottom lines of the frame fall inside the
        // widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

}  // namespace

// With no parent and Qt::Window set, the dialog is its own top-level window.
TForm3::TForm3(PowerTuning& model) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), model_(model) {
    setObjectName(QStringLiteral("TForm3"));
    WindowModel& window = model.window();
    scene_ = new GradientScene(this);
    scene_->setObjectName(QStringLiteral("vgscn1"));
    // The scene takes its size once, from the window model's width and height.
    scene_->setGeometry(0, 0, window.width(), window.height());
    scene_->setStyleSheet(theme::powerTuningStyle());

    auto* heading = new QLabel(QStringLiteral("POWER TUNING"), scene_);
    heading->setProperty("heading", true);
    heading->setFont(theme::arial(12, true));
    heading->setGeometry(kLabelLeft, 26, kSliderWidth, 20);

    buildRow(model.vglblLabel1, model.tb_min, kMinPowerTop);
    buildRow(model.vglblLabel2, model.tb_samp, kSysAmpTop);

    auto* ok = new QPushButton(scene_);
    ok->setObjectName(QString::fromStdString(model.vgcrnrbtnCornerButton1.name()));
    ok->setFont(theme::arial(13, true));
    ok->setCursor(Qt::PointingHandCursor);
    // Right-aligned with the sliders: x = 473 - 96 = 377.
    ok->setGeometry(kSliderLeft + kSliderWidth - 96, 202, 96, 32);
    binding_.button(model.vgcrnrbtnCornerButton1, ok);

    // The dialog has no title bar: a press on its scene moves it, and Escape closes it as OK does.
    setWindowTitle(QStringLiteral("Power tuning - Program Software"));
    scene_->installEventFilter(this);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape goes through the button's own click, so it reaches Button::click just as a mouse
    // click does.
    connect(escape, &QShortcut::activated, ok, &QPushButton::click);

    // Position, size and visibility all follow the window model; the returned tracker is not kept.
    binding_.window(window, this);
}

TForm3::~TForm3() {
    // The callback captures this, so it must not outlive the dialog.
    model_.besideMainWindow = nullptr;
}

void TForm3::openBeside(QWidget* mainWindow) {
    mainWindow_ = mainWindow;
    // mainWindow_ is a QPointer, so a destroyed main window leaves it null and the callback yields
    // no place. It also yields none when there is no screen or besideWindow finds no spot.
    model_.besideMainWindow = [this]() -> std::optional<std::pair<int, int>> {
        if (!mainWindow_) return std::nullopt;
        QScreen* screen = mainWindow_->screen();
        if (!screen) return std::nullopt;
        const WindowModel& window = model_.window();
        const auto at = besideWindow(mainWindow_->frameGeometry(), QSize(window.width(), window.height()),
                                     screen->availableGeometry(), kGapToMainWindow);
        if (!at) return std::nullopt;
        return std::make_pair(at->x(), at->y());
    };
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    // Only presses and drags on the scene itself move the window; its child widgets keep their
    // events.
    if (watched != scene_) return false;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        QWindow* handle = windowHandle();
        // When the window system takes over the move, no manual drag is started.
        if (handle && handle->startSystemMove()) return true;
        // The offset keeps the pressed point under the cursor. With the window at (100,100) and a
        // press at (130,110), the offset is (30,10); a cursor at (200,150) then moves the window
        // to (170,140).
        dragOffset_ = press->globalPosition() - QPointF(pos());
        dragging_ = true;
        return true;
    }
    if (event->type() == QEvent::MouseMove && dragging_) {
        move((static_cast<QMouseEvent*>(event)->globalPosition() - dragOffset_).toPoint());
        return true;
    }
    // The release is not consumed; it only ends a manual drag.
    if (event->type() == QEvent::MouseButtonRelease) dragging_ = false;
    return false;
}

void TForm3::buildRow(Label& label, Slider& slider, int top) {
    auto* caption = new QLabel(scene_);
    caption->setObjectName(QString::fromStdString(label.name()));
    caption->setFont(theme::arial(14, true));
    caption->setGeometry(kLabelLeft, top, kLabelWidth, kRowHeight);
    binding_.label(label, caption);

    auto* widget = new QSlider(Qt::Horizontal, scene_);
    widget->setObjectName(QString::fromStdString(slider.name()));
    widget->setTracking(true);  // the value follows while the handle is dragged
    widget->setCursor(Qt::PointingHandCursor);
    widget->setGeometry(kSliderLeft, top, kSliderWidth, kRowHeight);
    binding_.slider(slider, widget);
}

}  // namespace servoprog::app

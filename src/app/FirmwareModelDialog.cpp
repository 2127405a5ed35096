/*
 * TForm2, a frameless modal Yes/No dialog about a firmware model. ask() resets the answer to No,
 * sets the question text, fits it above the buttons, places the dialog relative to Form1 and
 * blocks in QtClock::execModal until a button or Escape closes it. The buttons set result_ before
 * accepting or rejecting, so any other way out counts as No. With no title bar, the dialog paints
 * its own background and is dragged by a left press, by the system move where the platform offers
 * one and otherwise by hand.
 */
#include "app/FirmwareModelDialog.h"

#include "app/QtClock.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

#include "app/Artwork.h"
#include "app/Theme.h"

namespace servoprog::app {

namespace {
// Offsets from the main window's top-left corner to where the dialog is placed.
constexpr int kRightOfMain = 170;
constexpr int kBelowMain = 200;
constexpr int kQuestionPixels = 13;
constexpr int kQuestionTop = 48;
// Top of both buttons; fitQuestion keeps the question 6 pixels above it.
constexpr int kButtonsTop = 138;
}  // namespace

TForm2::TForm2(MainWindowModel& window, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), window_(window) {
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Firmware model - Program Software"));
    setModal(true);
    setStyleSheet(theme::dialogStyle());

    ilbl1_ = new QLabel(this);
    ilbl1_->setObjectName(QStringLiteral("ilbl1"));
    ilbl1_->setTextFormat(Qt::PlainText);  // the question names the servo and the file's model
    ilbl1_->setGeometry(16, kQuestionTop, 417, 64);
    ilbl1_->setWordWrap(true);
    ilbl1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ilbl1_->setAttribute(Qt::WA_TranslucentBackground);
    ilbl1_->setStyleSheet(QStringLiteral("color: #FFFFFF; background: transparent;"));
    ilbl1_->setFont(theme::arial(kQuestionPixels));

    btn1_ = new QPushButton(QStringLiteral("Yes"), this);
    btn1_->setObjectName(QStringLiteral("btn1"));
    btn1_->setGeometry(56, kButtonsTop, 113, 33);
    btn1_->setFont(theme::arial(13, true));
    btn2_ = new QPushButton(QStringLiteral("No"), this);
    btn2_->setObjectName(QStringLiteral("btn2"));
    btn2_->setGeometry(264, kButtonsTop, 113, 33);
    btn2_->setFont(theme::arial(13, true));
    btn2_->setDefault(true);  // Enter answers No: the safe answer to a firmware question
    connect(btn1_, &QPushButton::clicked, this, &TForm2::btn1Click);
    connect(btn2_, &QPushButton::clicked, this, &TForm2::btn2Click);
    binding_.window(window_.Form2, this, /*followVisibility=*/false);  // execModal() shows it
}

bool TForm2::ask(const QString& text) {
    // Reset first, so a close by Escape or any other route than Yes reports No.
    result_ = Result::No;
    ilbl1_->setText(text);
    fitQuestion();
    // Positioned through the model's Form2, relative to Form1's current place.
    window_.Form2.setPos(window_.Form1.left() + kRightOfMain, window_.Form1.top() + kBelowMain);
    btn2_->setFocus();
    // Blocks until the dialog closes; the button slots have set result_ by then.
    QtClock::execModal(*this);
    return result_ == Result::Yes;
}

void TForm2::btn1Click() {
    result_ = Result::Yes;
    accept();
}

void TForm2::btn2Click() {
    result_ = Result::No;
    reject();
}

// The question is 417 x 64 at 13 pixels; a longer text (a long model name) may use the room
// down to the buttons, and only then a smaller font, so that it is never cut off.
void TForm2::fitQuestion() {
    // The question may grow from y 48 down to 132, 84 pixels in all.
    const int roomBottom = kButtonsTop - 6;
    for (int px = kQuestionPixels; px >= 9; --px) {
        ilbl1_->setFont(theme::arial(px));
        const int needed = ilbl1_->heightForWidth(ilbl1_->width());
        // Example: a text that needs 100 pixels at 13 px tries 12, 11 and smaller until it fits;
        // at 9 px it stops anyway.
        if (needed <= roomBottom - kQuestionTop || px == 9) {
            // Never shorter than 64 pixels, and never beyond 84; at 9 px a longer text is clipped
            // to that.
            ilbl1_->setFixedHeight(std::max(64, std::min(needed, roomBottom - kQuestionTop)));
            return;
        }
    }
}

void TForm2::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Paints the shared dialog background; the labels are transparent above it.
    artwork::dialogBackground(p, rect());
}

void TForm2::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // When the window system moves the window itself, no manual drag is needed.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    dragging_ = true;
    // Offset from the window's corner to the cursor, kept so the window follows the cursor without
    // jumping.
    dragOffset_ = event->globalPosition().toPoint() - pos();
}

void TForm2::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) move(event->globalPosition().toPoint() - dragOffset_);
}

void TForm2::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
}

}  // namespace servoprog::app

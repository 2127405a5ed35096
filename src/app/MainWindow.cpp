#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QWindow>

#include "app/Artwork.h"
#include "app/DrawnImage.h"
#include "app/FileCompareDialog.h"
#include "app/LogMemo.h"
#include "app/ParameterPages.h"
#include "app/Theme.h"

namespace servoprog::app {

namespace {

constexpr int kWidth = 995;
constexpr int kHeight = 720;
constexpr int kBannerHeight = 222;
constexpr int kPanelHeight = 467;
constexpr int kBottomBarHeight = 31;
constexpr int kIconTop = 692;
constexpr int kIconSize = 25;
constexpr int kButtonWidth = 104;
constexpr int kButtonHeight = 30;
constexpr int kDragSettleMs = 400;

void fill(QWidget* w, QRgb colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(colour));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

}  // namespace

TForm1::TForm1(Programmer& program)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), program_(program), model_(program.window) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QString::fromUtf8(text::kApplicationTitle));
    setStyleSheet(theme::mainWindowStyle());

    // cxpgcntrl2 / cxtbsht5: the one-page background that holds everything.
    auto* background = new QWidget(this);
    background->setObjectName(QStringLiteral("cxtbsht5"));
    background->setGeometry(0, 0, kWidth, kHeight);
    fill(background, 0xFF161719);

    // Created bottom to top: the panel lies over the upper parts of Image1 and img7.
    buildBottomBar(background);
    buildLinks(background);
    buildPanel(background);
    buildBanner(background);

    program_.window.vgcrnrbtnCornerButton6.onClick = [this] { imgExitClick(); };
    dragSettled_.setSingleShot(true);
    dragSettled_.setInterval(kDragSettleMs);
    connect(&dragSettled_, &QTimer::timeout, this, &TForm1::finishDrag);

    program_.FormCreate();
    layOutToolbar();
    WindowTracker* tracker = binding_.window(model_.Form1, this);
    connect(tracker, &WindowTracker::movedByUser, this, &TForm1::movedByUser);
}

TForm1::~TForm1() {
    program_.window.vgcrnrbtnCornerButton6.onClick = nullptr;
}

QWidget* TForm1::page(int n) const {
    return n >= 1 && n <= 4 ? pages_[n - 1] : nullptr;
}

void TForm1::buildBanner(QWidget* background) {
    img1_ = new DrawnImage(QStringLiteral("img1"), artwork::banner, background);
    img1_->setGeometry(0, 0, kWidth, kBannerHeight);
    img1_->installEventFilter(this);

    // The scene is transparent: the banner shows through, and presses on its empty parts reach
    // the banner (a drag).
    vgscn1_ = new QWidget(img1_);
    vgscn1_->setObjectName(QStringLiteral("vgscn1"));
    vgscn1_->setGeometry(24, 37, 991, 172);

    Button* buttons[7] = {&model_.vgcrnrbtnCornerButton1, &model_.vgcrnrbtnCornerButton2,
                          &model_.vgcrnrbtnCornerButton3, &model_.vgcrnrbtnCornerButton4,
                          &model_.vgcrnrbtnCornerButton5, &model_.vgcrnrbtnCornerButton9,
                          &model_.vgcrnrbtnCornerButton6};
    // Keys for the toolbar's everyday actions, told in the buttons' tooltips. A key does what a
    // click does, and nothing while the button is disabled.
    const char* keys[7] = {"Ctrl+R", "Ctrl+W", "Ctrl+O", "Ctrl+S", nullptr, nullptr, "Ctrl+Q"};
    const char* tips[7] = {"Read the servo's parameters",
                           "Write the parameters to the servo",
                           "Open a parameter file",
                           "Save the parameters to a file",
                           "Update the servo's firmware",
                           "Ask the servo for its factory settings",
                           "Close the program"};
    for (int i = 0; i < 7; ++i) {
        auto* b = new QPushButton(vgscn1_);
        b->setObjectName(QString::fromStdString(buttons[i]->name()));
        b->setProperty("toolbar", true);
        b->setFont(theme::arial(13, true));
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::TabFocus);
        b->resize(kButtonWidth, kButtonHeight);
        binding_.button(*buttons[i], b);
        toolbar_[i] = b;
        QString tip = QString::fromLatin1(tips[i]);
        if (keys[i]) {
            const QKeySequence key(QString::fromLatin1(keys[i]));
            auto* shortcut = new QShortcut(key, this);
            connect(shortcut, &QShortcut::activated, b, &QPushButton::click);
            tip += QStringLiteral(" (%1)").arg(key.toString(QKeySequence::NativeText));
        }
        b->setToolTip(tip);
    }
    addCompareWithFile(this, toolbar_[2], program_);  // Open's menu: "Compare with file..."

    vghdmHudMemo1_ = new LogMemo(program_.log, vgscn1_);
    vghdmHudMemo1_->setGeometry(6, 63, 935, 109);
    vghdmHudMemo1_->setFont(theme::logFont());
    vghdmHudMemo1_->setTabChangesFocus(true);  // Tab moves on; typing a keyword needs no tabs
    vghdmHudMemo1_->setFocus();                // the window opens with the log ready for typing
}

void TForm1::buildPanel(QWidget* background) {
    rzpnl1_ = new QWidget(background);
    rzpnl1_->setObjectName(QStringLiteral("rzpnl1"));
    rzpnl1_->setGeometry(0, kBannerHeight, kWidth, kPanelHeight);
    fill(rzpnl1_, theme::kToolbarBrush);
    rzpnl1_->setStyleSheet(theme::editorStyle());

    cxpgcntrl1_ = new QStackedWidget(rzpnl1_);
    cxpgcntrl1_->setObjectName(QStringLiteral("cxpgcntrl1"));
    cxpgcntrl1_->setGeometry(0, 0, kWidth, kPanelHeight);
    for (int i = 0; i < 4; ++i) {
        pages_[i] = new QWidget;
        pages_[i]->setObjectName(QStringLiteral("cxtbsht%1").arg(i + 1));
        cxpgcntrl1_->addWidget(pages_[i]);
    }
    binding_.pages(model_.cxpgcntrl1, cxpgcntrl1_);

    // img8: a link image on the first page.
    auto* plate = new DrawnImage(QStringLiteral("img8"), artwork::productPlate, pages_[0], true);
    plate->setGeometry(366, 0, 161, 41);
    plate->setToolTip(QStringLiteral("About this program"));
    connect(plate, &DrawnImage::clicked, this,
            [this] { program_.openLinkImage(Programmer::LinkImage::img8); });

    // The identity captions, in a row along the top of pages one and four.
    identityLabel(model_.cxlblServoName, pages_[0], 16, 340);
    identityLabel(model_.cxlblManuf, pages_[0], 545, 210);
    identityLabel(model_.cxlblFirm, pages_[0], 765, 215);
    identityLabel(model_.cxlbl5, pages_[3], 16, 340);
    identityLabel(model_.cxlbl6, pages_[3], 545, 210);
    identityLabel(model_.cxlbl7, pages_[3], 765, 215);

    editor_ = std::make_unique<ParameterPages>(program_.editor, pages_[0], pages_[3]);

    // Whose values the pages show when they are not the present servo's: one line in the free
    // space under the groups, and the pages dimmed (still usable) meanwhile.
    auto* notice = new QLabel(rzpnl1_);
    notice->setObjectName(QString::fromStdString(program_.editor.valuesNotice.name()));
    notice->setFont(theme::arial(13, true));
    notice->setStyleSheet(QStringLiteral("color: #FFB347;"));
    notice->setGeometry(16, kPanelHeight - 52, kWidth - 32, 24);
    binding_.label(program_.editor.valuesNotice, notice);
    auto* dimmed = new QGraphicsOpacityEffect(cxpgcntrl1_);
    dimmed->setOpacity(0.45);
    cxpgcntrl1_->setGraphicsEffect(dimmed);
    dimmed->setEnabled(false);
    binding_.watch(program_.editor.valuesNotice,
                   [this, dimmed] { dimmed->setEnabled(program_.editor.valuesNotice.visible()); });
}

QLabel* TForm1::identityLabel(Label& model, QWidget* page, int left, int width) {
    auto* label = new QLabel(page);
    label->setObjectName(QString::fromStdString(model.name()));
    label->setProperty("identity", true);
    label->setFont(theme::arial(13, true));
    label->setGeometry(left, 12, width, 18);
    binding_.label(model, label);
    return label;
}

void TForm1::buildBottomBar(QWidget* background) {
    img2_ = new DrawnImage(QStringLiteral("img2"), artwork::bottomBar, background);
    img2_->setGeometry(0, kHeight - kBottomBarHeight, kWidth, kBottomBarHeight);
    img2_->installEventFilter(this);  // img2Click and img2DblClick do nothing; a press drags
}

void TForm1::buildLinks(QWidget* background) {
    struct LinkSpec {
        const char* name;
        DrawnImage::Painter paint;
        QRect place;
        Programmer::LinkImage which;
        const char* tip;
    };
    const LinkSpec links[] = {
        {"Image1",
         artwork::productLink,
         {300, 667, 145, 68},
         Programmer::LinkImage::Image1,
         "About this program"},
        {"img7", artwork::projectLink, {780, 680, 200, 49}, Programmer::LinkImage::img7, "Project page"},
        {"imgPDF", artwork::documentIcon, {750, 692, 25, 25}, Programmer::LinkImage::imgPDF, "User guide"},
    };
    for (const auto& l : links) {
        auto* image = new DrawnImage(QString::fromLatin1(l.name), l.paint, background, true);
        image->setGeometry(l.place);
        image->setToolTip(QString::fromLatin1(l.tip));
        const auto which = l.which;
        connect(image, &DrawnImage::clicked, this, [this, which] { program_.openLinkImage(which); });
    }

    auto* conn = new DrawnImage(
        QStringLiteral("imgConn"), [](QPainter& p, const QRect& r) { artwork::linkIcon(p, r, true); },
        background, true);
    conn->setGeometry(model_.imgConn.left(), kIconTop, kIconSize, kIconSize);
    conn->setToolTip(QStringLiteral("Program card connected"));
    binding_.icon(model_.imgConn, conn);

    auto* noConn = new DrawnImage(
        QStringLiteral("imgNoConn"), [](QPainter& p, const QRect& r) { artwork::linkIcon(p, r, false); },
        background, true);
    noConn->setGeometry(model_.imgNoConn.left(), kIconTop, kIconSize, kIconSize);
    noConn->setToolTip(QStringLiteral("No program card"));
    binding_.icon(model_.imgNoConn, noConn);

    // Between the link images: Image1's text ends at 445, imgPDF starts at 750.
    firmwareProgress_ = new QProgressBar(background);
    firmwareProgress_->setObjectName(QString::fromStdString(model_.firmwareProgress.name()));
    firmwareProgress_->setGeometry(470, 697, 260, 16);
    firmwareProgress_->setRange(0, 100);
    firmwareProgress_->setFont(theme::arial(11, true));
    binding_.progress(model_.firmwareProgress, firmwareProgress_);
}

// The model lays the toolbar out (FormCreate); a button it has not placed stays hidden.
void TForm1::layOutToolbar() {
    for (QPushButton* b : toolbar_) {
        bool placed = false;
        for (const auto& slot : model_.toolbar) {
            if (slot.button && b->objectName() == QString::fromStdString(slot.button->name())) {
                b->move(slot.left, slot.top);
                placed = true;
            }
        }
        if (!placed) b->hide();
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched != img1_ && watched != img2_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:  // the second press of a double click drags as well
            img1MouseDown(static_cast<QMouseEvent*>(event)->globalPosition());
            return true;
        case QEvent::MouseMove:
            dragMove(static_cast<QMouseEvent*>(event)->globalPosition());
            return dragging_;
        case QEvent::MouseButtonRelease:
            finishDrag();
            return true;
        default:
            return false;
    }
}

void TForm1::img1MouseDown(const QPointF& globalPos) {
    trace("MouseDown Real");
    trace("Done release capture");
    dragging_ = true;
    QWindow* handle = windowHandle();
    systemMove_ = handle && handle->startSystemMove();
    if (systemMove_)
        dragSettled_.start();
    else
        dragOffset_ = globalPos - QPointF(pos());
}

void TForm1::dragMove(const QPointF& globalPos) {
    if (!dragging_ || systemMove_) return;
    move((globalPos - dragOffset_).toPoint());
}

void TForm1::finishDrag() {
    if (!dragging_) return;
    dragging_ = false;
    dragSettled_.stop();
    trace("MouseDown");
    program_.dockSignalGenerator();
}

// Every move by the window system or the user keeps the signal generator docked.
void TForm1::movedByUser() {
    program_.dockSignalGenerator();
    if (dragging_ && systemMove_) dragSettled_.start();
}

void TForm1::imgExitClick() {
    close();
}

void TForm1::repaintNow() {
    vghdmHudMemo1_->flush();
    vgscn1_->repaint();
    if (firmwareProgress_->isVisible()) firmwareProgress_->repaint();
}

void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closed();
}

void TForm1::trace(const char* line) {
    program_.user.debugTrace(line);
}

}  // namespace servoprog::app

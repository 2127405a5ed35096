#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSizeGrip>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <cctype>
#include <string>

#include "app/Artwork.h"
#include "app/DrawnImage.h"
#include "app/FileCompareDialog.h"
#include "app/LogMemo.h"
#include "app/ParameterPages.h"
#include "app/Theme.h"
#include "app/WindowPlacement.h"
#include "files/ParameterFile.h"
#include "params/ParamCodecs.h"
#include "program/FrontEnd.h"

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
constexpr const char* kCloseDuringUpdate =
    "A firmware update is running. If the program closes now, the update stops part-way and the "
    "servo or the program card may be left unusable until it is updated again.\n\nClose anyway?";
constexpr QRgb kBackground = 0xFF161719;
// The smallest the window can be made where it does not fit the screen at its designed size.
constexpr int kSmallestWidth = 320;
constexpr int kSmallestHeight = 200;

// What Open and Save did, for the log: the family's editor, the file's full path and its size.
std::string familyCaption(ServoFamily family) {
    std::string name(familyName(family));
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

std::string openedLine(const std::string& path, ServoFamily family) {
    if (codecBlockSize(family) == 0)
        return "Opened " + fileWhereAndSize(path) +
               "; no servo with a parameter editor is in the card to show it.";
    return "Opened " + fileWhereAndSize(path) + " into the " + familyCaption(family) + " editor.";
}

std::string savedLine(const std::string& path, ServoFamily family) {
    return "Saved the " + familyCaption(family) + " settings to " + fileWhereAndSize(path) + ".";
}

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

    // The window's content keeps its designed size. Where the screen has no room for it (a
    // small screen or a high scale factor) the window fits the screen and the content scrolls;
    // the corner between the two scroll bars resizes the window, which has no frame.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("windowScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);  // Tab reaches the controls; the area follows the focus
    fill(scroll_->viewport(), kBackground);
    scroll_->setCornerWidget(new QSizeGrip(scroll_));
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroll_);

    // cxpgcntrl2 / cxtbsht5: the one-page background that holds everything.
    auto* background = new QWidget;
    background->setObjectName(QStringLiteral("cxtbsht5"));
    background->setFixedSize(kWidth, kHeight);
    fill(background, kBackground);
    scroll_->setWidget(background);

    // Created bottom to top: the panel lies over the upper parts of Image1 and img7.
    buildBottomBar(background);
    buildLinks(background);
    buildPanel(background);
    buildBanner(background);

    program_.window.vgcrnrbtnCornerButton6.onClick = [this] { imgExitClick(); };
    // Open and Save say in the log what they did and where.
    program_.parameterFile.afterOpen = [this](const std::string& path) {
        program_.log.LogMessage(openedLine(path, program_.state.CurrentFamily));
    };
    program_.parameterFile.afterSave = [this](const std::string& path) {
        program_.log.LogMessage(savedLine(path, program_.state.CurrentFamily));
    };
    dragSettled_.setSingleShot(true);
    dragSettled_.setInterval(kDragSettleMs);
    connect(&dragSettled_, &QTimer::timeout, this, &TForm1::finishDrag);

    program_.FormCreate();
    layOutToolbar();
    binding_.watch(model_.deviceWork, [this] { showDeviceWork(); });
    fitToScreen();
    WindowTracker* tracker = binding_.window(model_.Form1, this, true, /*followSize=*/false);
    connect(tracker, &WindowTracker::movedByUser, this, &TForm1::movedByUser);
    if (QWindow* handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, [this] { fitToScreen(); });
}

TForm1::~TForm1() {
    program_.window.vgcrnrbtnCornerButton6.onClick = nullptr;
    program_.parameterFile.afterOpen = nullptr;
    program_.parameterFile.afterSave = nullptr;
}

QWidget* TForm1::page(int n) const {
    return n >= 1 && n <= 4 ? pages_[n - 1] : nullptr;
}

void TForm1::fitToScreen() {
    const WindowModel& form = model_.Form1;
    QScreen* screen = windowHandle() ? windowHandle()->screen() : nullptr;
    if (!screen) screen = QGuiApplication::screenAt(QPoint(form.left(), form.top()));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) fitInto(screen->availableGeometry());
}

void TForm1::fitInto(const QRect& area) {
    WindowModel& form = model_.Form1;
    const QSize designed(form.width(), form.height());
    const QRect fitted = fitIntoArea(QRect(QPoint(form.left(), form.top()), designed), area);
    if (fitted.size() == designed) {
        setFixedSize(designed);
    } else {
        setMinimumSize(QSize(kSmallestWidth, kSmallestHeight).boundedTo(fitted.size()));
        setMaximumSize(designed);
        resize(fitted.size());
    }
    if (fitted.topLeft() != QPoint(form.left(), form.top())) {
        form.setPos(fitted.left(), fitted.top());  // the binding moves the window
        program_.dockSignalGenerator();
    }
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
        if (buttons[i] != &model_.vgcrnrbtnCornerButton6) heldDuringWork_.emplace_back(b, buttons[i]);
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
    heldDuringWork_.emplace_back(conn, &model_.imgConn);

    auto* noConn = new DrawnImage(
        QStringLiteral("imgNoConn"), [](QPainter& p, const QRect& r) { artwork::linkIcon(p, r, false); },
        background, true);
    noConn->setGeometry(model_.imgNoConn.left(), kIconTop, kIconSize, kIconSize);
    noConn->setToolTip(QStringLiteral("No program card"));
    binding_.icon(model_.imgNoConn, noConn);
    heldDuringWork_.emplace_back(noConn, &model_.imgNoConn);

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

// While device work the user started runs, what would conflict with it is disabled (not
// queued): the toolbar but Exit, the link icons, the pages, typing into the log. Each widget keeps
// its own enabled state from the model, which returns when the work ends.
void TForm1::showDeviceWork() {
    const bool free = !model_.deviceWork.running();
    for (auto [widget, control] : heldDuringWork_) ModelBinding::hold(widget, *control, !free);
    cxpgcntrl1_->setEnabled(free);
    vghdmHudMemo1_->setReadOnly(!free);
}

void TForm1::imgExitClick() {
    close();
}

void TForm1::repaintNow() {
    // The flow hands the loop back within milliseconds: the paint is asked for here and done
    // there, not inside the flow's own time.
    vghdmHudMemo1_->flush();
    vgscn1_->update();
    if (firmwareProgress_->isVisible()) firmwareProgress_->update();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (model_.deviceWork.kind() == DeviceWork::Kind::FirmwareUpdate) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), QString::fromLatin1(kCloseDuringUpdate),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        box.setObjectName(QStringLiteral("closeDuringUpdate"));
        if (box.exec() != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    event->accept();
    emit closed();
}

void TForm1::trace(const char* line) {
    program_.user.debugTrace(line);
}

}  // namespace servoprog::app

/*
 * Builds the simulator's control window as two stacked parts: the card buttons and the servo form.
 * It keeps their enabled states and status lines in step with the simulation. The form fields hold
 * a ServoChoice: choice() reads it, setChoice() writes it, and insertServo turns it into a servo
 * through servoSetup and sim::makeServo. Each action calls refresh() after changing the
 * simulation. A 250 ms timer calls refresh() as well, because the card can leave and return
 * without a click.
 */
#include "app/SimulatorWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <utility>

#include "app/EditorWidgets.h"
#include "app/Theme.h"
#include "sim/SimServos.h"

namespace servoprog::app {

namespace {

constexpr int kWidth = 196;
constexpr int kGap = 4;  // between this window and the main window
constexpr int kRefreshMs = 250;
// The combo box rows, in this order: index i of family_ is kFamilies[i], and both choice() and
// refresh() map the index back through this table. Choosing None keeps Insert disabled.
const ServoFamily kFamilies[] = {ServoFamily::None,  ServoFamily::Orin, ServoFamily::Pavo,
                                 ServoFamily::Quill, ServoFamily::Rune, ServoFamily::Vexo};

QLabel* heading(const QString& text) {
    auto* l = new QLabel(text);
    l->setProperty("heading", true);
    l->setFont(theme::arial(11, true));
    return l;
}

QLabel* statusLine() {
    auto* l = new QLabel;
    l->setTextFormat(Qt::PlainText);  // holds the simulated servo's name
    l->setProperty("status", true);
    l->setFont(theme::arial(12));
    l->setWordWrap(true);
    return l;
}

QPushButton* button(const char* name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setFont(theme::arial(12, true));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

SimulatorWindow::SimulatorWindow(sim::Simulation& simulation)
    : QWidget(nullptr, Qt::Window), simulation_(simulation) {
    setObjectName(QStringLiteral("SimulatorWindow"));
    setWindowTitle(QStringLiteral("Simulator"));
    setAttribute(Qt::WA_ShowWithoutActivating);  // the main window keeps the focus
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(theme::simulatorStyle());
    setFixedWidth(kWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(buildCardPart());
    layout->addWidget(buildServoPart());
    layout->addStretch(1);

    // The fields start from the servo the setup describes, and refresh() sets the buttons before
    // the first timer tick.
    setChoice(initialChoice(simulation_.setup()));
    refresh();
    refreshTimer_.setInterval(kRefreshMs);
    connect(&refreshTimer_, &QTimer::timeout, this, &SimulatorWindow::refresh);
    refreshTimer_.start();
}

QWidget* SimulatorWindow::buildCardPart() {
    auto* part = new QWidget;
    auto* v = new QVBoxLayout(part);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    v->addWidget(heading(QStringLiteral("PROGRAM CARD")));
    auto* row = new QHBoxLayout;
    plug_ = button("plugCard", QStringLiteral("Plug in"));
    unplug_ = button("unplugCard", QStringLiteral("Unplug"));
    row->addWidget(plug_);
    row->addWidget(unplug_);
    v->addLayout(row);
    cardStatus_ = statusLine();
    cardStatus_->setObjectName(QStringLiteral("cardStatus"));
    v->addWidget(cardStatus_);
    connect(plug_, &QPushButton::clicked, this, &SimulatorWindow::plugCard);
    connect(unplug_, &QPushButton::clicked, this, &SimulatorWindow::unplugCard);
    return part;
}

QWidget* SimulatorWindow::buildServoPart() {
    auto* part = new QWidget;
    auto* v = new QVBoxLayout(part);
    v->setContentsMargins(0, 4, 0, 0);
    v->setSpacing(6);
    v->addWidget(heading(QStringLiteral("SERVO")));

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(6);
    family_ = new ThemedComboBox;
    family_->setObjectName(QStringLiteral("family"));
    for (ServoFamily f : kFamilies)
        family_->addItem(QString::fromLatin1(familyName(f).data(), familyName(f).size()));
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("name"));
    // Matches the 8-character cut that servoSetup applies to the name.
    name_->setMaxLength(8);
    date_ = new QDateEdit;
    date_->setObjectName(QStringLiteral("date"));
    date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date_->setDateRange(QDate(2000, 1, 1), QDate(2127, 12, 31));
    date_->setCalendarPopup(true);
    // Each row puts its label right-aligned in column 0 and its field in column 1, which takes all
    // the spare width.
    const std::pair<const char*, QWidget*> rows[] = {{"Family", family_}, {"Name", name_}, {"Made", date_}};
    for (int i = 0; i < 3; ++i) {
        form->addWidget(new QLabel(QString::fromLatin1(rows[i].first)), i, 0,
                        Qt::AlignRight | Qt::AlignVCenter);
        form->addWidget(rows[i].second, i, 1);
    }
    form->setColumnStretch(1, 1);
    v->addLayout(form);

    limits_ = new ThemedCheckBox(QStringLiteral("Temperature and\ncurrent limits"));
    limits_->setFont(theme::arial(12));
    limits_->setObjectName(QStringLiteral("limits"));
    v->addWidget(limits_);

    auto* row = new QHBoxLayout;
    insert_ = button("insertServo", QStringLiteral("Insert"));
    remove_ = button("removeServo", QStringLiteral("Remove"));
    row->addWidget(insert_);
    row->addWidget(remove_);
    v->addLayout(row);
    slotStatus_ = statusLine();
    slotStatus_->setObjectName(QStringLiteral("slotStatus"));
    v->addWidget(slotStatus_);

    // activated is emitted only for a user's pick, not for setCurrentIndex, so setChoice never
    // calls familyChosen back.
    connect(family_, &QComboBox::activated, this, &SimulatorWindow::familyChosen);
    connect(insert_, &QPushButton::clicked, this, &SimulatorWindow::insertServo);
    connect(remove_, &QPushButton::clicked, this, &SimulatorWindow::removeServo);
    return part;
}

ServoChoice SimulatorWindow::choice() const {
    ServoChoice c;
    // currentIndex() is -1 when no item is current, and max with 0 turns that into None.
    c.family = kFamilies[std::max(0, family_->currentIndex())];
    c.name = name_->text().toStdString();
    const QDate d = date_->date();
    c.year = d.year();
    c.month = d.month();
    c.day = d.day();
    c.quillLimits = limits_->isChecked();
    return c;
}

void SimulatorWindow::setChoice(const ServoChoice& c) {
    for (int i = 0; i < static_cast<int>(std::size(kFamilies)); ++i)
        if (kFamilies[i] == c.family) family_->setCurrentIndex(i);
    name_->setText(QString::fromStdString(c.name));
    // The placeholder shows the family's own name, which is what an empty name field stands for.
    name_->setPlaceholderText(QString::fromStdString(sim::defaultIdentity(c.family).name));
    // A date the calendar does not know (the simulator accepts month 0..15) shows the 1st.
    QDate d(c.year, c.month, c.day);
    // Example: month 14 gives an invalid date and becomes 2021-12-01. Day 31 in a 30-day month
    // becomes the 1st of that month.
    if (!d.isValid()) d = QDate(c.year, std::clamp(c.month, 1, 12), 1);
    date_->setDate(d);
    limits_->setChecked(c.quillLimits);
    refresh();
}

// A new family brings its own name and date; the limits box keeps its state.
void SimulatorWindow::familyChosen() {
    ServoChoice c = familyDefaults(choice().family);
    c.quillLimits = limits_->isChecked();
    setChoice(c);
}

void SimulatorWindow::plugCard() {
    simulation_.plugCard();
    refresh();
}

void SimulatorWindow::unplugCard() {
    simulation_.unplugCard();
    refresh();
}

void SimulatorWindow::insertServo() {
    if (simulation_.servo()) return;  // take the one in the slot out first
    // Only the servo's family, name, date and Quill limits come from the form; everything else is
    // copied from the current setup.
    simulation_.insertServo(sim::makeServo(servoSetup(simulation_.setup(), choice())));
    refresh();
}

void SimulatorWindow::removeServo() {
    simulation_.removeServo();
    refresh();
}

void SimulatorWindow::refresh() {
    const bool plugged = simulation_.card().present();
    const bool inBootLoader = simulation_.cardBootLoader().present();
    // Plug in is enabled only when the card is neither present nor in its boot loader. Unplug is
    // enabled only when the card is present, so during the boot loader both buttons are off.
    plug_->setEnabled(!plugged && !inBootLoader);
    unplug_->setEnabled(plugged);
    cardStatus_->setText(plugged        ? QStringLiteral("Plugged in")
                         : inBootLoader ? QStringLiteral("In its boot loader")
                                        : QStringLiteral("Unplugged"));

    const sim::FamilyServo* servo = simulation_.servo();
    const ServoFamily chosen = kFamilies[std::max(0, family_->currentIndex())];
    // Insert needs an empty slot and a real family. The limits box matters only for a Quill, so it
    // is greyed for the others but keeps its checked state.
    insert_->setEnabled(!servo && chosen != ServoFamily::None);
    remove_->setEnabled(servo != nullptr);
    limits_->setEnabled(chosen == ServoFamily::Quill);
    if (servo) {
        const std::string_view family = familyName(servo->family());
        slotStatus_->setText(QStringLiteral("In the slot: %1 (%2)")
                                 .arg(QString::fromStdString(servo->identity().name),
                                      QString::fromLatin1(family.data(), family.size())));
    } else {
        slotStatus_->setText(QStringLiteral("The slot is empty"));
    }
}

void SimulatorWindow::placeBeside(const QWidget& mainWindow) {
    // Sizes the window first, so the fit below is measured with its final height.
    adjustSize();
    const QRect main = mainWindow.frameGeometry();
    QScreen* screen = mainWindow.screen() ? mainWindow.screen() : QGuiApplication::primaryScreen();
    // With no screen, the area is taken as twice the main window's size from its top-left corner.
    // The left placement then never fits, and the window goes below the main window or to its
    // top-left corner.
    const QRect area = screen ? screen->availableGeometry()
                              : QRect(main.topLeft(), QSize(main.width() * 2, main.height() * 2));
    // expandedTo keeps the larger of the frame's and the client's width and height, so a frame
    // without its decoration yet is not measured too small.
    const QSize frame = frameGeometry().size().expandedTo(size());
    // Example: with the main frame's left edge at x=500 and a 200-wide frame, the window's left
    // edge goes to 500 - 4 - 200 = 296.
    QPoint at(main.left() - kGap - frame.width(), main.top());
    if (at.x() < area.left()) {
        at = QPoint(main.left(), main.bottom() + 1 + kGap);
        // area.bottom() is the last pixel row, so +1 is the first row past it. If the window would
        // reach past that row, it moves to the screen's left edge, level with the main window's
        // top.
        if (at.y() + frame.height() > area.bottom() + 1) at = QPoint(area.left(), main.top());
    }
    move(at);
}

}  // namespace servoprog::app

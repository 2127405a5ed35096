/*
 * Sets up the Qt application object with the program's name, title and an icon drawn at start.
 * notify wraps all event delivery in a try block. An exception that escapes a handler is counted
 * and shown in a modal error box, and the event is then reported as not handled.
 */
#include "app/Application.h"

#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <exception>

#include "app/Artwork.h"
#include "core/MainWindowModel.h"

namespace servoprog::app {

namespace {

// The icon is 64 × 64: a dark rounded square with a 2 px margin and the servo mark inset 10 px.
QIcon programIcon() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x23, 0x18, 0x15));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    artwork::servoMark(p, QRectF(10, 10, 44, 44));
    return QIcon(pixmap);
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("servoprog"));
    setApplicationDisplayName(QString::fromUtf8(text::kApplicationTitle));
    setWindowIcon(programIcon());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ++exceptionsShown_;
        showException(QString::fromUtf8(e.what()));
    } catch (...) {
        // Anything else is shown as a plain exception with an empty message.
        ++exceptionsShown_;
        showException(QString());
    }
    // This is reached only after a caught exception, so the event counts as not handled.
    return false;
}

void Application::showException(const QString& message) {
    // The dialog's parent is the active window, which may be null when no window has focus.
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("exceptionBox"));
    box.setTextFormat(Qt::PlainText);  // an exception's text may quote what a file held
    box.exec();
}

}  // namespace servoprog::app

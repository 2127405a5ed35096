#include "app/TForm4.h"

#include <QPalette>

namespace servoprog::app {

TForm4::TForm4(WindowModel& model) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TForm4"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("content"));
    content_->setGeometry(0, 0, model.width(), model.height());
    binding_.window(model, this);
}

// AdapterAttach gives the window the main window's height: the content follows.
void TForm4::resizeEvent(QResizeEvent*) {
    content_->setGeometry(rect());
}

}  // namespace servoprog::app

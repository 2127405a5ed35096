#include "app/TForm3.h"

#include <QLinearGradient>
#include <QPainter>

namespace servoprog::app {

namespace {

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
    }
};

}  // namespace

TForm3::TForm3(WindowModel& model) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TForm3"));
    scene_ = new GradientScene(this);
    scene_->setObjectName(QStringLiteral("vgscn1"));
    scene_->setGeometry(0, 0, model.width(), model.height());
    binding_.window(model, this);
}

}  // namespace servoprog::app

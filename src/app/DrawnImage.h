#pragma once
// A picture drawn by the program (see Artwork). A clickable one shows a pointing hand and
// reports clicks; any image reports presses, which the main window uses for its window drag.

#include <QWidget>
#include <functional>

namespace servoprog::app {

class DrawnImage : public QWidget {
    Q_OBJECT
  public:
    using Painter = std::function<void(QPainter&, const QRect&)>;

    DrawnImage(const QString& name, Painter painter, QWidget* parent, bool clickable = false);

  signals:
    // A press and release of the left button on the image.
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    Painter painter_;
    bool clickable_;
    bool pressed_ = false;
};

}  // namespace servoprog::app

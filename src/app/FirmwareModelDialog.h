#pragma once
// TForm2: the firmware-model confirmation dialog of the servo firmware update. Borderless,
// 442 x 196, a drawn background picture by which the user drags it, the question in ilbl1 and
// the buttons "Yes" and "No". Created hidden at start, shown modally by ask().

#include <QDialog>

#include "app/ModelBinding.h"
#include "core/MainWindowModel.h"

class QLabel;
class QPushButton;

namespace servoprog::app {

class TForm2 : public QDialog {
    Q_OBJECT
  public:
    enum class Result { No, Yes };  // the dialog's result field

    TForm2(MainWindowModel& window, QWidget* parent = nullptr);

    // Shows `text` modally, 170 pixels right of and 200 below the main window's top-left
    // corner. True when the user chose Yes; No, Escape or closing otherwise is false.
    bool ask(const QString& text);
    Result result() const { return result_; }

    QLabel* question() const { return ilbl1_; }       // ilbl1: the question
    QPushButton* yesButton() const { return btn1_; }  // btn1: "Yes"
    QPushButton* noButton() const { return btn2_; }   // btn2: "No"

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;  // img1MouseDown: drag by the background
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void btn1Click();
    void btn2Click();
    void fitQuestion();

    MainWindowModel& window_;
    ModelBinding binding_;
    QLabel* ilbl1_;
    QPushButton* btn1_;
    QPushButton* btn2_;
    Result result_ = Result::No;
    QPoint dragOffset_;  // the drag without the window system's help
    bool dragging_ = false;
};

}  // namespace servoprog::app

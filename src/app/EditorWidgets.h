#pragma once
// Widgets of the parameter pages and the power tuning dialog that the standard ones do not
// cover: a number edit that shows its value in a display format ("0.0 %", "0 C") and hands
// its arrow steps and typed edits to the model, a check box drawn in the dark theme, and the
// titled group panels that hold a page's controls.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QString>
#include <QTimer>

class QVBoxLayout;

namespace servoprog::app {

// A display format split around its number part: "0.0 %" is no prefix, one decimal and the
// suffix " %".
struct DisplayFormat {
    QString prefix;
    int decimals = 0;
    QString suffix;
};
DisplayFormat parseDisplayFormat(const std::string& format);

// A number edit. The value it shows is set by showValue(); the user's arrow steps (keys, wheel,
// buttons) come out as stepped(), and a typed text that differs from what the edit showed comes
// out as typed() when the edit is committed (Enter or leaving the edit). Unedited text never
// comes out, so pressing Enter on "1.4 S" leaves an exact 1.428 s alone.
class NumberSpinBox : public QDoubleSpinBox {
    Q_OBJECT
  public:
    explicit NumberSpinBox(QWidget* parent = nullptr);

    void setDisplayFormat(const DisplayFormat& format);
    // Shows a value of the model, with no signal.
    void showValue(double value);
    QString textFromValue(double value) const override;
    void stepBy(int steps) override;

    // Page Up and Page Down (ten steps) move by this much when it is set, for the edits that
    // have a large step; otherwise by ten increments.
    void setLargeStep(double step) { largeStep_ = step; }
    // What `steps` arrow steps add to a value, with `increment` per step.
    double stepAmount(int steps, double increment) const;

    // The width of the arrow strip at the right edge (the style sheet's right padding).
    static constexpr int kArrowStrip = 20;

  signals:
    void stepped(int steps);
    void typed(double value);

  protected:
    // The arrows are drawn here, in the theme's colours, rather than by the style.
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void commit(double value);
    void repeatStep();
    int displayDecimals_ = 1;
    QString shownText_;
    double largeStep_ = 0;  // Page Up / Page Down; 0: ten increments
    int heldStep_ = 0;      // +1 or -1 while an arrow is held down
    QTimer repeat_;         // steps again while an arrow is held
};

// A check box drawn in the dark theme: a rounded box with an amber tick.
class ThemedCheckBox : public QCheckBox {
    Q_OBJECT
  public:
    explicit ThemedCheckBox(const QString& text = QString(), QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A drop-down list drawn in the dark theme: the style sheet draws the box, this its arrow.
class ThemedComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit ThemedComboBox(QWidget* parent = nullptr);
    static constexpr int kArrowStrip = 20;  // the style sheet's drop-down width

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A titled panel of related controls; content() is the layout the controls go into.
class GroupPanel : public QFrame {
    Q_OBJECT
  public:
    GroupPanel(const QString& title, QWidget* parent = nullptr);
    QVBoxLayout* content() const { return content_; }

  private:
    QVBoxLayout* content_;
};

}  // namespace servoprog::app

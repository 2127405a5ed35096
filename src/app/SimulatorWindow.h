#pragma once
// The simulator's control window ("Simulator"), shown only with --simulate: plugs the program
// card in and out, and inserts and removes a servo of a chosen family, name and production date
// (for a Quill, with or without the temperature and current limits), so that every flow of the
// program can be tried by hand. It acts on the simulation only; the program sees the changes as
// it would see a real card and servo (on its event loop).

#include <QTimer>
#include <QWidget>

#include "app/SimulatorChoice.h"
#include "sim/Simulation.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace servoprog::app {

class SimulatorWindow : public QWidget {
    Q_OBJECT
  public:
    explicit SimulatorWindow(sim::Simulation& simulation);

    // The choice the fields show now.
    ServoChoice choice() const;
    void setChoice(const ServoChoice& choice);

    // The buttons' actions.
    void plugCard();
    void unplugCard();
    void insertServo();  // a servo of the shown choice, into an empty slot
    void removeServo();

    // Places the window left of `mainWindow` when it fits on the screen, else below it, else at
    // the screen's left edge: it never covers more of the main window than it must.
    void placeBeside(const QWidget& mainWindow);

  private:
    QWidget* buildCardPart();
    QWidget* buildServoPart();
    void familyChosen();
    void refresh();  // buttons and status lines from the simulation

    sim::Simulation& simulation_;
    QLabel* cardStatus_ = nullptr;
    QPushButton* plug_ = nullptr;
    QPushButton* unplug_ = nullptr;
    QComboBox* family_ = nullptr;
    QLineEdit* name_ = nullptr;
    QDateEdit* date_ = nullptr;
    QCheckBox* limits_ = nullptr;
    QPushButton* insert_ = nullptr;
    QPushButton* remove_ = nullptr;
    QLabel* slotStatus_ = nullptr;
    QTimer refreshTimer_;  // the card also leaves and returns by itself (its firmware update)
};

}  // namespace servoprog::app

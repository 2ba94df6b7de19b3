#pragma once

#include "mux/mux_setup.h"
#include "ui/common/services.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace corvane {

class PresetBook;

// "Presets": the options of the main window's setup saved under a name, given back
// to the main window's setup, or chosen for every video of "Add Videos".
class PresetsWindow : public QWidget {
    Q_OBJECT
  public:
    // setup gives the main window's setup; show puts a setup into the main window.
    PresetsWindow(Services& services, PresetBook& book, std::function<MuxSetup()> setup,
                  std::function<void(const MuxSetup&)> show, QWidget* parent = nullptr);

    void saveCurrent();
    void applyChosen();
    void deleteChosen();

  private:
    void redraw();
    QString chosenName() const;

    Services& services_;
    PresetBook& book_;
    std::function<MuxSetup()> setup_;
    std::function<void(const MuxSetup&)> show_;
    QLineEdit* name_ = nullptr;
    QListWidget* list_ = nullptr;
    QComboBox* season_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* delete_ = nullptr;
};

} // namespace corvane

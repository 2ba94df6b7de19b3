#pragma once

#include "mux/mux_setup.h"

#include <QWidget>
#include <functional>
#include <vector>

class QComboBox;

namespace corvane {

class HoverButton;

// The small borderless window in which the user picks one track of a file holding
// several of a kind (video, audio or subtitles). It blocks the rest of the program until
// "Choose Track" closes it, while the main window is shown 80 % opaque. Closing always
// keeps a choice: the first track unless the user picked another; every pick is
// reported at once, by the track's ID.
class TrackChoiceWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 180;

    using ChoiceHandler = std::function<void(int id)>;

    // Shows itself at once over mainWindow; deletes itself when closed. menuName is the
    // list's accessible name ("Audio track").
    TrackChoiceWindow(QWidget* mainWindow, std::vector<TrackChoice> choices, const QString& menuName,
                      ChoiceHandler onChoice);

    QComboBox* choiceMenu() const { return menu_; }
    HoverButton* chooseButton() const { return chooseButton_; }

    // "Choose Track", also Enter.
    void chooseTrack();
    // Escape: no track of the file is taken; the window closes.
    void cancel();
    bool cancelled() const { return cancelled_; }

  signals:
    // The window closed, by "Choose Track" or otherwise; the last pick stands unless
    // the window was cancelled (cancelledByUser() comes first then).
    void cancelledByUser();
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QWidget* mainWindow_;
    QComboBox* menu_;
    HoverButton* chooseButton_;
    std::vector<TrackChoice> choices_;
    ChoiceHandler onChoice_;
    bool cancelled_ = false;
};

} // namespace corvane

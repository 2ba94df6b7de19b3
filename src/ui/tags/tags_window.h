#pragma once

#include "mux/mux_document.h"
#include "ui/common/services.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace corvane {

// "Tags": what a media library lists the output by (title, show, season, episode,
// year, genre, description) and its cover. Every change goes to the document's
// intent, and the fields are redrawn from its notice; a text the muxer would cut is
// refused with the reason and the field goes back to what the document holds.
class TagsWindow : public QWidget {
    Q_OBJECT
  public:
    TagsWindow(Services& services, MuxDocument& document, QWidget* parent = nullptr);
    ~TagsWindow() override;

    // The "Choose..." button: a JPEG or PNG picture.
    void chooseCover();

  private:
    QLineEdit* textField(const QString& objectName, const QString& name);
    QSpinBox* numberField(const QString& objectName, const QString& name);
    // The fields as tags; the cover as the document holds it.
    LibraryTags fieldTags() const;
    // told: a refusal is shown and the fields go back to the document's tags.
    void apply(bool told);
    void redraw();

    Services& services_;
    MuxDocument& document_;
    QLineEdit* title_ = nullptr;
    QLineEdit* show_ = nullptr;
    QSpinBox* season_ = nullptr;
    QSpinBox* episode_ = nullptr;
    QSpinBox* year_ = nullptr;
    QLineEdit* genre_ = nullptr;
    QLineEdit* description_ = nullptr;
    QLineEdit* cover_ = nullptr;
    QPushButton* chooseCover_ = nullptr;
    QPushButton* removeCover_ = nullptr;
    QLabel* kind_ = nullptr;
};

// The one line the Output frame shows of the tags: "none", or "TV show: The Show
// S01E02, with cover", "Film: Arrival (2016)".
QString tagsSummary(const LibraryTags& tags);

} // namespace corvane

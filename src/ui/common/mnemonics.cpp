#include "ui/common/mnemonics.h"

#include "ui/common/widget_helpers.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>

#include <vector>

namespace corvane::mnemonics {

namespace {

// The letter a text's "&" marks, lower-cased; a null character when it marks none.
QChar markedLetter(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i; // "&&" is a shown "&"
    }
    return {};
}

// The text with "&" before the character at `at` of the shown text `plain` (none when
// `at` is negative); a shown "&" is doubled.
QString marked(const QString& plain, qsizetype at) {
    QString text;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (i == at)
            text += QLatin1Char('&');
        else if (plain[i] == QLatin1Char('&'))
            text += QLatin1Char('&');
        text += plain[i];
    }
    return text;
}

// Where a control sits among pages of which only one is shown at a time: each page
// (a stacked widget's child) above it, with its stack.
struct PageOf {
    const QWidget* stack;
    const QWidget* page;
};
std::vector<PageOf> pagesAbove(const QWidget* control) {
    std::vector<PageOf> pages;
    for (const QWidget* w = control; w && w->parentWidget() && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QStackedWidget*>(w->parentWidget()))
            pages.push_back({w->parentWidget(), w});
    return pages;
}
bool shownTogether(const std::vector<PageOf>& a, const std::vector<PageOf>& b) {
    for (const PageOf& x : a)
        for (const PageOf& y : b)
            if (x.stack == y.stack && x.page != y.page)
                return false;
    return true;
}

struct Carrier {
    QWidget* widget; // the button or label whose text carries the letter
    QString plain;   // its text as shown
    std::vector<PageOf> pages;
    QChar letter;
};

// The positions of a text's letters in the order they are tried: each word's first
// letter, then the others from the start.
QList<qsizetype> candidates(const QString& plain) {
    QList<qsizetype> starts;
    QList<qsizetype> rest;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (!plain[i].isLetterOrNumber())
            continue;
        if (i == 0 || !plain[i - 1].isLetterOrNumber())
            starts << i;
        else
            rest << i;
    }
    return starts + rest;
}

QString textOf(const QWidget* w) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    return {};
}

void setTextOf(QWidget* w, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
}

} // namespace

QSet<QChar> menuBarLetters(const QMenuBar* bar) {
    QSet<QChar> letters;
    if (!bar)
        return letters;
    for (const QAction* action : bar->actions())
        if (const QChar letter = markedLetter(action->text()); !letter.isNull())
            letters.insert(letter);
    return letters;
}

void assign(const QList<QWidget*>& controls, const QSet<QChar>& taken) {
    // Who carries a letter, in the order they choose: what acts before what names.
    std::vector<Carrier> pushButtons;
    std::vector<Carrier> checkBoxes;
    std::vector<Carrier> labels;
    auto add = [](std::vector<Carrier>& to, QWidget* w) {
        const QString plain = widget_helpers::withoutMnemonic(textOf(w));
        if (!plain.isEmpty())
            to.push_back({w, plain, pagesAbove(w), QChar()});
    };
    for (QWidget* control : controls) {
        if (qobject_cast<QPushButton*>(control))
            add(pushButtons, control);
        else if (qobject_cast<QCheckBox*>(control))
            add(checkBoxes, control);
        // A label names the control that hands its focus on (a spin box to its field).
        QWidget* named = control;
        if (named->parentWidget() && named->parentWidget()->focusProxy() == named)
            named = named->parentWidget();
        if (!named->parentWidget())
            continue;
        for (QLabel* label : named->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == named)
                add(labels, label);
    }

    std::vector<const Carrier*> placed;
    for (std::vector<Carrier>* group : {&pushButtons, &checkBoxes, &labels}) {
        for (Carrier& carrier : *group) {
            QSet<QChar> unavailable = taken;
            for (const Carrier* other : placed)
                if (shownTogether(carrier.pages, other->pages))
                    unavailable.insert(other->letter);
            qsizetype at = -1;
            for (const qsizetype i : candidates(carrier.plain)) {
                if (!unavailable.contains(carrier.plain[i].toLower())) {
                    at = i;
                    break;
                }
            }
            setTextOf(carrier.widget, marked(carrier.plain, at));
            if (at >= 0) {
                carrier.letter = carrier.plain[at].toLower();
                placed.push_back(&carrier);
            }
        }
    }
}

} // namespace corvane::mnemonics

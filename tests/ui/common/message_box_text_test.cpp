#include "ui/common/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace corvane::testing {
namespace {

// Waits for the program's message box, records what it shows and answers it with
// the given button. The box is always closed, so the caller's exec() returns.
void answerNextBox(QMessageBox::StandardButton answer, std::function<void(QMessageBox*)> inspect) {
    QTimer::singleShot(0, [answer, inspect] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            answerNextBox(answer, inspect); // not shown yet: look again on the next turn
            return;
        }
        inspect(box);
        if (QAbstractButton* b = box->button(answer))
            b->click();
        else
            box->reject();
    });
}

struct BoxCase {
    const char* name;
    std::function<bool(QtDialogs&, const QString&)> show; // true: the user said yes
    QMessageBox::StandardButton answer;
    QMessageBox::Icon icon;
    bool expectedResult;
};

// Message texts are shown as written: leading blanks, blank lines and anything that
// looks like markup stay, whatever kind of box shows them.
TEST(MessageBoxTextTest, TextIsShownAsWrittenInEveryKindOfBox) {
    const QString text = QStringLiteral(
        "Are you sure you want to exit the program?\n\n     Note: This will end all current tasks!<b>x</b>");
    const BoxCase cases[] = {
        {"information",
         [](QtDialogs& d, const QString& t) {
             d.information(nullptr, QStringLiteral("Info"), t);
             return false;
         },
         QMessageBox::Ok, QMessageBox::Information, false},
        {"error",
         [](QtDialogs& d, const QString& t) {
             d.error(nullptr, QStringLiteral("Error!"), t);
             return false;
         },
         QMessageBox::Ok, QMessageBox::Critical, false},
        {"yes",
         [](QtDialogs& d, const QString& t) { return d.askYesNo(nullptr, QStringLiteral("Prompt"), t); },
         QMessageBox::Yes, QMessageBox::Question, true},
        {"no",
         [](QtDialogs& d, const QString& t) { return d.askYesNo(nullptr, QStringLiteral("Prompt"), t); },
         QMessageBox::No, QMessageBox::Question, false},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        QtDialogs dialogs;
        bool seen = false;
        answerNextBox(c.answer, [&](QMessageBox* box) {
            seen = true;
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->text(), text);
            EXPECT_EQ(box->icon(), c.icon);
        });
        EXPECT_EQ(c.show(dialogs, text), c.expectedResult);
        EXPECT_TRUE(seen);
    }
}

} // namespace
} // namespace corvane::testing

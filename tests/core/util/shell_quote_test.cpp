// Quoting a command for the user's shell: every hostile name comes back unchanged.
#include "util/shell_quote.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Arguments built from characters that shells treat specially, with blanks, non-ASCII text, a
// trailing backslash and the empty string beside them. Both shell forms are expected to hand each
// one back intact.
const QStringList kHostileNames = {
    QStringLiteral("it's"),
    QStringLiteral("say \"hi\""),
    QStringLiteral("$HOME"),
    QStringLiteral("`id`"),
    QStringLiteral("$(id)"),
    QStringLiteral("wow!"),
    QStringLiteral("a;b"),
    QStringLiteral("a&b|c"),
    QStringLiteral("#1"),
    QStringLiteral("100%PATH%"),
    QStringLiteral("  two  blanks "),
    QStringLiteral("-dash"),
    QStringLiteral("Ünïcødé 日本"),
    QStringLiteral("C:\\dir\\"),
    QStringLiteral("a\\\"b"),
    QStringLiteral("^caret<>()"),
    QString(),
    QStringLiteral("*?[x]~"),
};

// What cmd.exe and then the started program's start-up code make of a line whose
// special characters are all escaped with carets: carets dropped, then the line split
// into arguments the way Windows programs split theirs.
QStringList cmdThenArgumentSplitting(const QString& line) {
    // First pass: a caret is dropped and the character after it is kept as is, so "^^" yields one
    // caret. A caret at the very end of the line is kept.
    QString afterCmd;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('^') && i + 1 < line.size())
            ++i;
        afterCmd += line.at(i);
    }
    QStringList arguments;
    QString current;
    bool inQuotes = false, inArgument = false;
    // Second pass: splits into arguments on spaces outside quotes, applying the backslash rules
    // below.
    for (qsizetype i = 0; i < afterCmd.size(); ++i) {
        const QChar c = afterCmd.at(i);
        // Backslashes count specially only before a quote. Take three backslashes followed by a
        // quote: 3 / 2 = 1 backslash is kept, and the odd count makes the quote literal. Two
        // backslashes before a quote give one backslash and toggle quoting instead.
        if (c == QLatin1Char('\\')) {
            qsizetype count = 0;
            while (i < afterCmd.size() && afterCmd.at(i) == QLatin1Char('\\'))
                ++count, ++i;
            if (i < afterCmd.size() && afterCmd.at(i) == QLatin1Char('"')) {
                current += QString(count / 2, QLatin1Char('\\'));
                if (count % 2 == 1) {
                    current += QLatin1Char('"');
                } else {
                    inQuotes = !inQuotes;
                }
            } else {
                current += QString(count, QLatin1Char('\\'));
                // Steps back so the loop's increment lands on the character after the run, which
                // is then handled normally.
                --i;
            }
            inArgument = true;
        } else if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            // Setting inArgument here makes a bare pair of quotes yield an empty argument, which
            // the empty QString in kHostileNames needs.
            inArgument = true;
        } else if (c == QLatin1Char(' ') && !inQuotes) {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

TEST(ShellQuote, CmdFormGivesBackEveryArgumentAndLeavesNoSpecialCharacterBare) {
    const QString program = QStringLiteral("C:\\Program Files\\Corvane\\Apps\\mp4box\\MP4Box.exe");
    const QString line = shellCommandLine(program, kHostileNames, ShellKind::WindowsCmd);
    EXPECT_TRUE(line.startsWith(QLatin1Char('"') + program + QStringLiteral("\" ")));
    EXPECT_EQ(cmdThenArgumentSplitting(line), QStringList{program} + kHostileNames);
    // Outside the program's quotes cmd.exe sees no bare quote, "%", "&", "|", "<", ">".
    const QString rest = line.mid(program.size() + 2);
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (QStringLiteral("\"%&|<>()!").contains(rest.at(i))) {
            EXPECT_EQ(rest.at(i - 1), QLatin1Char('^')) << rest.toStdString() << " at " << i;
        }
    }
    // Worked example of the cmd form. The whole argument is wrapped in ^" ... ^". Each inner quote
    // becomes \^". The trailing backslash is doubled so that it does not escape the closing quote.
    EXPECT_EQ(quoteShellArgument(QStringLiteral("a \"b\" c:\\x\\"), ShellKind::WindowsCmd),
              QStringLiteral("^\"a \\^\"b\\^\" c:\\x\\\\^\""));
}

TEST(ShellQuote, PosixFormKeepsPlainWordsAndQuotesTheRest) {
    // A word of plain characters comes back bare. "#" and ":" force single quotes. An apostrophe
    // closes the quotes, adds \' and reopens them. The empty string becomes ''.
    EXPECT_EQ(quoteShellArgument(QStringLiteral("-add"), ShellKind::Posix), QStringLiteral("-add"));
    EXPECT_EQ(quoteShellArgument(QStringLiteral("/v/a.mp4#1:name=Main"), ShellKind::Posix),
              QStringLiteral("'/v/a.mp4#1:name=Main'"));
    EXPECT_EQ(quoteShellArgument(QStringLiteral("it's"), ShellKind::Posix), QStringLiteral("'it'\\''s'"));
    EXPECT_EQ(quoteShellArgument(QString(), ShellKind::Posix), QStringLiteral("''"));
}

#ifndef Q_OS_WIN
// Runs the line through a real sh. printf's format "%s\n" prints each argument on its own line, so
// the output must equal the names joined by newlines with one trailing newline, and the empty name
// gives an empty line. The run is allowed ten seconds.
TEST(ShellQuote, PosixShellHandsEveryArgumentOverUnchanged) {
    // printf prints each argument it is given on a line of its own.
    const QString line = shellCommandLine(
        QStringLiteral("printf"), QStringList{QStringLiteral("%s\\n")} + kHostileNames, ShellKind::Posix);
    QProcess sh;
    sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), line});
    ASSERT_TRUE(sh.waitForFinished(10000));
    EXPECT_EQ(sh.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()), kHostileNames.join(QLatin1Char('\n')) + '\n');
}
#endif

} // namespace

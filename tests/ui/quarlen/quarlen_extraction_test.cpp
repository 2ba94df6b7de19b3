#include "quarlen_test_fixture.h"

#include "extraction/chapter_extraction.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDevice>

namespace corvane::testing {
namespace {

struct ExtractCase {
    const char* medium;
    const char* name; // the source is copied under this name
    int runs;         // extractions in a row to the same output
};

class ExtractTest : public QuarlenTest, public ::testing::WithParamInterface<ExtractCase> {};

TEST_P(ExtractTest, WritesTheChaptersAsOggText) {
    const ExtractCase& c = GetParam();
    const QString source = copyAs(QString::fromLatin1(c.medium), QString::fromUtf8(c.name));
    open();
    choose(source);
    ASSERT_TRUE(extractButton()->isEnabled()) << dialogs_.messageLog().join('\n').toStdString();
    const QString output = outputEntry()->text();

    for (int run = 0; run < c.runs; ++run) {
        dialogs_.yesNoAnswers = {true}; // from the second run on, the file is there
        extract();
        EXPECT_EQ(status(), "Completed!") << "run " << run << ": " << status().toStdString();
        EXPECT_EQ(textOf(output), textOf(path("chapters.txt")));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Extractions, ExtractTest,
    ::testing::Values(ExtractCase{"with_chapters.mkv", "film.mkv", 1},
                      ExtractCase{"with_chapters.mp4", "film.mp4", 1},
                      ExtractCase{"with_chapters.mkv", "twice.mkv", 2},
                      ExtractCase{"with_chapters.mkv", "it's \"odd\" #1 100% $HOME Ünï.mkv", 1},
                      ExtractCase{"with_chapters.mp4", "it's \"odd\" #1 100% $HOME Ünï.mp4", 1}));

// A stale output from an earlier run is in place every time: it must not pass for this run's.
struct FailureCase {
    const char* label;
    const char* mkvextract; // config value; "<script:N>" names a script that complains and exits N;
                            // nullptr leaves the section out; "<no config>" removes the file
    const char* status;     // expected status, %1 = the working folder
};

class FailureTest : public QuarlenTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, ShowsTheFailureNotCompleted) {
    const FailureCase& c = GetParam();
    const QString toolSetup = c.mkvextract ? QString::fromLatin1(c.mkvextract) : QString();
    if (toolSetup.startsWith("<script:")) {
        const QString script = path("tool.sh");
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\necho 'Error: cannot read the chapters' >&2\n\nexit %1\n")
                       .arg(toolSetup.mid(8, 1))
                       .toUtf8());
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        writeConfig(quoted(builtMp4box()), quoted(script));
    } else if (toolSetup == "<no config>") {
        QFile::remove("Runtime/config.ini");
    } else {
        writeConfig(quoted(builtMp4box()), QString(toolSetup).replace("%1", dir_.path()));
    }

    const QString stale = path("with_chapters.Extracted_Chapters.txt");
    QFile file(stale);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("stale\n");
    file.close();

    open();
    choose(path("with_chapters.mkv"));
    dialogs_.yesNoAnswers = {true}; // replace the stale file
    extract();
    EXPECT_EQ(status(), QString::fromUtf8(c.status).replace("%1", dir_.path()));
    EXPECT_EQ(textOf(stale), "stale\n");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A missing mkvextract says what to install.
#define INSTALL_MKVTOOLNIX " (install MKVToolNix to extract chapters from MKV files)"

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureTest,
    ::testing::Values(
        FailureCase{"tool fails", "<script:1>", "Failed: cannot read the chapters"},
        FailureCase{"tool writes nothing", "<script:0>", "No chapters extracted: cannot read the chapters"},
        FailureCase{"tool missing", "\"%1/Apps/mkvextract/mkvextract\"",
                    "Failed: mkvextract not found at %1/Apps/mkvextract/mkvextract" INSTALL_MKVTOOLNIX},
        FailureCase{"path empty", "", "Failed: no mkvextract path is set" INSTALL_MKVTOOLNIX},
        FailureCase{"section missing", nullptr, "Failed: no mkvextract path is set" INSTALL_MKVTOOLNIX},
        FailureCase{"config missing", "<no config>",
                    "Failed: no mkvextract path is set" INSTALL_MKVTOOLNIX}));

TEST_F(QuarlenTest, SourceWithoutChaptersCannotBeExtracted) {
    // Once the source is a file without chapters, no tool runs on it: an earlier
    // output stays as it is.
    open();
    choose(path("with_chapters.mp4"));
    const QString output = outputEntry()->text();
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("stale\n");
    file.close();
    choose(path("video_only.mp4"));
    EXPECT_EQ(dialogs_.messageLog(), QStringList{"error|Error|Input has no chapters"});
    EXPECT_FALSE(extractButton()->isEnabled());
    EXPECT_EQ(textOf(output), "stale\n");
}

// The tool follows the content: an MP4 under an MKV name goes to MP4Box's dump.
TEST_F(QuarlenTest, Mp4NamedAsMkvGoesToTheMuxersDump) {
    open();
    choose(copyAs("with_chapters.mp4", "disguised.mkv"));
    ASSERT_TRUE(extractButton()->isEnabled());
    EXPECT_EQ(launcher_->setup().extensionType, ".mp4");
    extract();
    EXPECT_EQ(status(), "Completed!");
    EXPECT_TRUE(textOf(path("disguised.Extracted_Chapters.txt")).startsWith("CHAPTER01=00:00:00.000\n"));
}

// An existing output, perhaps edited by hand, is replaced only after the question the
// main window asks; "No" goes back to the save dialog and extracts nothing. The status
// bar's text reaches assistive technology at each change.
TEST_F(QuarlenTest, ExistingOutputIsReplacedOnlyWhenTheUserSaysSo) {
    open();
    QLabel* statusLabel = control<QLabel>("status_label");
    const auto spoken = [&] {
        return QAccessible::queryAccessibleInterface(statusLabel)->text(QAccessible::Name);
    };
    EXPECT_EQ(spoken(), QString::fromLatin1(QuarlenWindow::kStartText));
    choose(path("with_chapters.mkv"));
    EXPECT_EQ(spoken(), QStringLiteral("Select Extract"));
    const QString output = outputEntry()->text();
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("my own chapter notes\n");
    file.close();
    dialogs_.calls.clear();

    dialogs_.yesNoAnswers = {false};
    extract();
    ASSERT_EQ(dialogs_.calls.size(), 2u);
    EXPECT_EQ(dialogs_.messageLog(),
              QStringList{QStringLiteral("yesno|Overwrite?|Would you like to overwrite %1?").arg(output)});
    EXPECT_EQ(dialogs_.calls[1].kind, QStringLiteral("save"));
    EXPECT_EQ(textOf(output), "my own chapter notes\n");
    EXPECT_EQ(status(), QStringLiteral("Select Extract"));

    dialogs_.yesNoAnswers = {true};
    extract();
    EXPECT_EQ(status(), QString::fromLatin1(kExtractionCompleted));
    EXPECT_EQ(spoken(), QString::fromLatin1(kExtractionCompleted));
    EXPECT_EQ(textOf(output), textOf(path("chapters.txt")));
}

} // namespace
} // namespace corvane::testing

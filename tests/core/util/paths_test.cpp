/*
 * Table tests for the path helpers: splitting off the last extension, checking an extension
 * without regard to case, building the unsupported-type message, centring a window on a screen,
 * and quoting a path in native form. Each row pairs an input with its expected result. Failing
 * rows print their path.
 */
#include "util/paths.h"

#include <gtest/gtest.h>

using namespace corvane;

// Leading dots of the last name part never start an extension, so ".hidden" and "..x" have none.
// Both '/' and '\\' end a folder part, so "dir.d/file" has none. A trailing dot is itself the
// extension: "a." gives "." and "a".
TEST(Paths, LastExtensionSplitsLikeSplitext) {
    const struct {
        QString path, extension, base;
    } cases[] = {
        {"a.b.mp4", ".mp4", "a.b"},
        {"C:/v/My Film.mp4", ".mp4", "My Film"},
        {"/v/clip.h265", ".h265", "clip"},
        {".hidden", "", ".hidden"},
        {"/v/.hidden", "", ".hidden"},
        {"..x", "", "..x"},
        {".hidden.txt", ".txt", ".hidden"},
        {"noext", "", "noext"},
        {"dir.d/file", "", "file"},
        {"C:\\dir.d\\file", "", "file"},
        {"a.", ".", "a"},
        {"a..b", ".b", "a."},
        {"a.MP4", ".MP4", "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lastExtension(c.path), c.extension) << c.path.toStdString();
        EXPECT_EQ(baseNameWithoutLastExtension(c.path), c.base) << c.path.toStdString();
    }
}

TEST(Paths, ExtensionTestIgnoresCase) {
    // Accepted entries carry their dot. "amp4" fails for lack of one, "a.mp4.bak" fails because
    // only the last extension counts, and the empty path fails.
    const QStringList accepted = {".mp4", ".m4v", ".mkv"};
    const struct {
        QString path;
        bool ok;
    } cases[] = {
        {"C:/v/a.mp4", true}, {"C:/v/a.mkv", true},      {"C:/v/a.MP4", true}, {"C:/v/a.Mkv", true},
        {"C:/v/amp4", false}, {"C:/v/a.mp4.bak", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hasAcceptedExtension(c.path, accepted), c.ok) << c.path.toStdString();
}

TEST(Paths, UnsupportedFileMessageNamesTheSuffix) {
    const QString head = "Try Again With a Supported File Type!\n\n"
                         "If this is a file that should be supported, please let me know.\n\n"
                         "Unsupported file extension ";
    EXPECT_EQ(unsupportedFileMessage("C:/v/a.MP4"), head + "\".MP4\"");
    EXPECT_EQ(unsupportedFileMessage("C:/v/noext"), head + "\"\"");
    EXPECT_EQ(unsupportedFileMessage("C:/v/a.b.txt"), head + "\".txt\"");
    EXPECT_STREQ(kUnsupportedFileTitle, "Input Not Supported");
}

// Each axis is (screen - window) / 2 with the fraction dropped. For example, (1366 - 481) / 2 =
// 442.5 gives 442, and (768 - 181) / 2 = 293.5 gives 293.
TEST(Paths, CentredPlacementDropsFractionsTowardZero) {
    const struct {
        QSize screen, window;
        QPoint at;
    } cases[] = {
        {{1920, 1080}, {480, 180}, {720, 450}},
        {{1366, 768}, {481, 181}, {442, 293}},
        // Larger than the screen: -40.5 becomes -40 and -0.5 becomes 0, not -41 and -1.
        {{400, 300}, {481, 301}, {-40, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(centredPosition(c.screen, c.window), c.at);
}

// On Windows, forward slashes become backslashes; elsewhere the path is unchanged. quotedPath
// wraps the normalised path in plain double quotes.
TEST(Paths, QuotedPathIsNormalisedAndQuoted) {
#ifdef Q_OS_WIN
    EXPECT_EQ(normalisedPath("C:/v/a b.mp4"), "C:\\v\\a b.mp4");
    EXPECT_EQ(quotedPath("C:/v/a b.mp4"), "\"C:\\v\\a b.mp4\"");
#else
    EXPECT_EQ(normalisedPath("/v/a b.mp4"), "/v/a b.mp4");
    EXPECT_EQ(quotedPath("/v/a b.mp4"), "\"/v/a b.mp4\"");
#endif
}

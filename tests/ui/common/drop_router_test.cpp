// What a drop hands on: the paths themselves, every character kept.
#include "ui/common/drop_router.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(DropRouter, DropsCarryThePathsThemselves) {
    const QStringList paths = {
        "/v/{2} Cut.mp4",
        "/v/Cut {2}.mp4",
        "/v/a {b}/c}.mp4",
        "/v/My Videos/a  b .mp4",
        "/v/say \"hi\" it's #1: best.mp4",
        QString::fromUtf16(u"/v/\u00e9t\u00e9 \u65e5\u672c.mp4"),
    };
    for (const QString& path : paths) {
        QMimeData one;
        one.setUrls({QUrl::fromLocalFile(path)});
        EXPECT_EQ(DropRouter::droppedPaths(&one), QStringList{path}) << path.toStdString();
    }
    QMimeData all;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    all.setUrls(urls);
    EXPECT_EQ(DropRouter::droppedPaths(&all), paths);

    QMimeData text;
    text.setText("/v/{2} Cut.mp4");
    EXPECT_EQ(DropRouter::droppedPaths(&text), QStringList{"/v/{2} Cut.mp4"});
    QMimeData empty;
    EXPECT_TRUE(DropRouter::droppedPaths(&empty).isEmpty());
}

} // namespace
} // namespace corvane

#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane::testing {

// Expected file text written with "\n", in the system's line ends.
inline QByteArray nativeLines(QByteArray text) {
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline void putFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The sections a completed file ends with, as the program adds them.
inline const QByteArray kAddedAfterMp4box = "[mkvextract_path]\npath = \n\n"
                                            "[debug_option]\noption = \n\n"
                                            "[auto_close_progress_window]\noption = \n\n"
                                            "[reset_program_on_start_job]\noption = \n\n"
                                            "[auto_chapter_import]\noption = on\n\n";
inline const QByteArray kCompletedEmptyFile = "[mp4box_path]\npath = \n\n" + kAddedAfterMp4box;

// A temporary folder holding the settings file under test.
class ConfigFolder : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString& name = QStringLiteral("config.ini")) const { return dir_.filePath(name); }
    QStringList filesBeside() const {
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir_;
};

} // namespace corvane::testing

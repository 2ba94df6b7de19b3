#pragma once

#include "config/config_store.h"
#include "media/media_report.h"
#include "platform/job_registry.h"
#include "platform/tool_runner.h"
#include "support/test_env.h"
#include "support/widgets/no_browser.h"
#include "support/widgets/scripted_dialogs.h"
#include "support/working_folder.h"
#include "ui/common/services.h"
#include "ui/quarlen/quarlen_launcher.h"
#include "ui/quarlen/quarlen_window.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace corvane::testing {

// A working folder holding Runtime/config.ini with the built muxer and the real
// mkvextract, the test media copied in, and a launcher with real services.
class QuarlenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        dir_.enter();
        QDir().mkpath(QStringLiteral("Runtime"));
        writeConfig(quoted(builtMp4box()), quoted(QStringLiteral("/usr/bin/mkvextract")));
        for (const char* name : {"with_chapters.mkv", "with_chapters.mp4", "video.avi", "chaptered_avi.avi",
                                 "video_only.mp4", "chapters.txt"})
            ASSERT_TRUE(QFile::copy(testMedia(QString::fromLatin1(name)), path(QString::fromLatin1(name))))
                << name;
        launcher_ = std::make_unique<QuarlenLauncher>(services_, nullptr);
    }

    void TearDown() override {
        launcher_.reset();
        dir_.leave();
    }

    static QString quoted(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

    // Both tool sections as given (already quoted or not); a null text leaves a section out.
    void writeConfig(const QString& mp4box, const QString& mkvextract) {
        QString text;
        if (!mp4box.isNull())
            text += QStringLiteral("[mp4box_path]\npath = %1\n\n").arg(mp4box);
        if (!mkvextract.isNull())
            text += QStringLiteral("[mkvextract_path]\npath = %1\n\n").arg(mkvextract);
        QFile file(QStringLiteral("Runtime/config.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    QString copyAs(const QString& medium, const QString& name) const {
        QFile::copy(path(medium), path(name));
        return path(name);
    }

    QuarlenWindow* open() {
        launcher_->launch();
        return qobject_cast<QuarlenWindow*>(launcher_->window());
    }

    template <typename T> T* control(const char* name) const {
        return launcher_->window() ? launcher_->window()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    QPushButton* inputButton() const { return control<QPushButton>("input_button"); }
    QPushButton* outputButton() const { return control<QPushButton>("output_button"); }
    QPushButton* extractButton() const { return control<QPushButton>("extract_button"); }
    QLineEdit* inputEntry() const { return control<QLineEdit>("input_entry"); }
    QLineEdit* outputEntry() const { return control<QLineEdit>("output_entry"); }
    QString status() const { return control<QLabel>("status_label")->text(); }

    // Waits, the event loop running, until the window has read its source and the
    // tool has ended.
    void settle() {
        auto* window = qobject_cast<QuarlenWindow*>(launcher_->window());
        for (int waited = 0; window && window->busy() && waited < 60000; waited += 5)
            QTest::qWait(5);
        ASSERT_FALSE(window && window->busy()) << "still busy after 60 s";
    }

    // Picks the source through the "Input" dialog.
    void choose(const QString& source) {
        dialogs_.openAnswers.push_back(source);
        inputButton()->click();
        settle();
    }

    // "Extract", waited for.
    void extract() {
        extractButton()->click();
        settle();
    }

    static QByteArray textOf(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.readAll().replace("\r\n", "\n");
    }

    TemporaryWorkingFolder dir_;
    ConfigStore config_{QStringLiteral("Runtime/config.ini")};
    MediaInfoInspector media_;
    ScriptedDialogs dialogs_;
    ProcessToolRunner tools_;
    NoBrowser browser_;
    JobRegistry jobs_;
    Services services_{config_, media_, dialogs_, tools_, browser_, jobs_};
    std::unique_ptr<QuarlenLauncher> launcher_;
};

} // namespace corvane::testing

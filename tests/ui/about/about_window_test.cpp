#include "ui/about/about_window.h"

#include <QPlainTextEdit>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

TEST(AboutWindow, ShowsFiveLinesInAFixedWindowAndOpensANewOneEachTime) {
    std::unique_ptr<QWidget> first(corvane::openAboutWindow(nullptr));
    std::unique_ptr<QWidget> second(corvane::openAboutWindow(nullptr));
    ASSERT_NE(first.get(), second.get());

    EXPECT_EQ(first->windowTitle(), "About");
    EXPECT_EQ(first->size(), QSize(470, 100));
    auto* text = first->findChild<QPlainTextEdit*>("about_text");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->toPlainText().split('\n'),
              QStringList({"Corvane ", "", "Development: Halvik", "", "A GUI wrapper for Mp4Box"}));
    EXPECT_EQ(text->size(), QSize(470, 100));
}

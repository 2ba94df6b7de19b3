#pragma once

#include "platform/browser.h"

#include <QList>
#include <QUrl>

namespace corvane::testing {

// A browser that opens nothing, for windows whose tests never follow a link; it keeps
// what it was asked to open.
class NoBrowser : public BrowserOpener {
  public:
    QList<QUrl> opened;
    void open(const QUrl& url) override { opened.append(url); }
};

} // namespace corvane::testing

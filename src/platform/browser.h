#pragma once

#include <QUrl>

namespace corvane {

class BrowserOpener {
  public:
    virtual ~BrowserOpener() = default;
    virtual void open(const QUrl& url) = 0;
};

// The default web browser.
class DesktopBrowserOpener : public BrowserOpener {
  public:
    void open(const QUrl& url) override;
};

} // namespace corvane

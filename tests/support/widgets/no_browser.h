#pragma once

#include "platform/browser.h"

namespace corvane::testing {

// A browser that opens nothing, for windows whose tests never follow a link.
class NoBrowser : public BrowserOpener {
  public:
    void open(const QUrl&) override {}
};

} // namespace corvane::testing

/*
 * Hands a URL to the desktop's default handler through QDesktopServices.
 */
#include "platform/browser.h"

#include <QDesktopServices>

namespace corvane {

void DesktopBrowserOpener::open(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

} // namespace corvane

/*
 * Checks an address against a fixed list of schemes, then passes it to the replaceable opener, and
 * turns a refusal, an empty opener or a thrown standard exception into false.
 */
#include "ui/src/url_opener.h"

#include "toolkit_core/src/debug_line.h"
#include <QDesktopServices>
#include <QStringList>

namespace velto {

bool UrlOpener::openWithSystem(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool UrlOpener::isAllowed(const QUrl& url) {
    static const QStringList schemes = {"http", "https", "geo", "mailto", "tel", "sms"};
    // The list is lower case and contains() is case-sensitive, hence toLower(); an address without
    // a scheme fails.
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

bool UrlOpener::open(const QUrl& url) {
    if (!isAllowed(url)) {
        debugLine("url opener: refused an address of scheme " + url.scheme());
        return false;
    }
    try {
        return hooks.opener && hooks.opener(url);
    } catch (const std::exception& e) {
        debugLine("url opener: " + QString::fromUtf8(e.what()));
        return false;
    }
}

}  // namespace velto

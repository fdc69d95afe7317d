#include "ui/src/url_opener.h"

#include "toolkit_core/src/debug_line.h"
#include <QDesktopServices>
#include <QStringList>

namespace velto {

std::function<bool(const QUrl&)> UrlOpener::opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };

bool UrlOpener::isAllowed(const QUrl& url) {
    static const QStringList schemes = {"http", "https", "geo", "mailto", "tel", "sms"};
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

bool UrlOpener::open(const QUrl& url) {
    if (!isAllowed(url)) {
        debugLine("url opener: refused an address of scheme " + url.scheme());
        return false;
    }
    try {
        return opener && opener(url);
    } catch (const std::exception& e) {
        debugLine("url opener: " + QString::fromUtf8(e.what()));
        return false;
    }
}

UrlOpener::Scope::Scope(std::function<bool(const QUrl&)> replacement) : saved_(std::move(opener)) {
    opener = std::move(replacement);
}

UrlOpener::Scope::~Scope() { opener = std::move(saved_); }

}  // namespace velto

/*
 * Stores JSON as text in the preferences under keys that begin with the account's id, which lets
 * forgetAccount() find an account's documents by their common start. The overloads without a
 * preferences argument work on the shared instance.
 */
#include "account/src/services/kept_json.h"

#include "platform/src/preferences.h"
#include "toolkit_core/src/debug_line.h"

namespace velto {

namespace {

const QString kPrefix = QStringLiteral("velto.kept.");

}  // namespace

// User id 7 and the name "friend_requests" give "velto.kept.7.friend_requests".
QString KeptJson::accountKey(qint64 userId, const QString& name) {
    return kPrefix + QString::number(userId) + QLatin1Char('.') + name;
}

std::optional<Json> KeptJson::read(const QString& key) { return read(Preferences::instance(), key); }

std::optional<Json> KeptJson::read(Preferences& prefs, const QString& key) {
    // A key that is not there is the normal empty case and leaves no debug line, unlike a value
    // that is no text or a text that is no JSON.
    if (!prefs.contains(key)) return std::nullopt;
    const auto text = prefs.getText(key);
    if (!text) {
        debugLine(QStringLiteral("kept %1: not a text").arg(key));
        return std::nullopt;
    }
    auto value = json::parse(text->toUtf8());
    if (!value) debugLine(QStringLiteral("kept %1: not JSON").arg(key));
    return value;
}

void KeptJson::write(const QString& key, const std::optional<Json>& value) {
    write(Preferences::instance(), key, value);
}

void KeptJson::write(Preferences& prefs, const QString& key, const std::optional<Json>& value) {
    // setText() and remove() both report success, so the one test below covers either path.
    const bool done = value ? prefs.setText(key, QString::fromUtf8(json::dump(*value))) : prefs.remove(key);
    if (!done) debugLine(QStringLiteral("kept %1: the preferences could not be written").arg(key));
}

void KeptJson::forgetAccount(qint64 userId) { forgetAccount(Preferences::instance(), userId); }

void KeptJson::forgetAccount(Preferences& prefs, qint64 userId) {
    if (userId <= 0) return;
    // The dot after the id keeps account 51's documents when 5 is forgotten.
    for (const QString& key : prefs.keys(kPrefix + QString::number(userId) + QLatin1Char('.'))) {
        if (!prefs.remove(key)) {
            debugLine(QStringLiteral("kept for %1: could not remove %2").arg(QString::number(userId), key));
            return;
        }
    }
}

}  // namespace velto

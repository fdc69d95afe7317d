/*
 * Loads the interface choice and the keep-at-top flag from this device's preferences and
 * reconciles the interface with the member's app settings. A sync loads first, then either uploads
 * a choice marked unsent or fetches the service's value, which replaces a differing local one.
 * Failed requests end as a debug line, leaving the local choice in force.
 */
#include "chat_simple/src/synced/chat_style.h"

#include "platform/src/preferences.h"
#include "toolkit_core/src/debug_line.h"

namespace velto {

namespace {
const QString interfaceKey = QStringLiteral("velto_chat.interface");
const QString unsentStyleKey = QStringLiteral("velto_chat.interface.unsent");
const QString atTopKey = QStringLiteral("velto_chat.keep_yourself_at_top");
const QString settingsPath = QStringLiteral("/api/user/app-settings");
}  // namespace

ChatStyle::ChatStyle(Preferences& prefs, ApiClient& api, std::function<StyleAccount()> account, QObject* parent)
    : QObject(parent), prefs_(prefs), api_(api), account_(std::move(account)) {}

QCoro::Task<> ChatStyle::load() {
    if (loaded_) co_return;
    loaded_ = true;
    // A missing or unrecognised stored name falls back to simple.
    stored_ = chatInterfaceNamed(prefs_.getText(interfaceKey).value_or(QString())).value_or(ChatInterface::simple);
    keepYourselfAtTop_ = prefs_.getBool(atTopKey).value_or(true);
    emit changed();
}

void ChatStyle::setKeepYourselfAtTop(bool value) {
    if (value == keepYourselfAtTop_) return;
    keepYourselfAtTop_ = value;
    emit changed();
    // A failed write is only logged: the new value stays in force in memory and listeners have
    // already been told.
    if (!prefs_.setBool(atTopKey, value)) debugLine(QStringLiteral("chat style: the preference was not written"));
}

QCoro::Task<> ChatStyle::sync() {
    const StyleAccount account = account_();
    if (hooks.forced || !account.signedIn) co_return;
    try {
        auto loading = load();
        co_await loading;
        // An unsent choice goes out before anything is fetched, since the service's older value
        // would otherwise overwrite it. A missing preference counts as nothing unsent.
        if (prefs_.getBool(unsentStyleKey) == true) {
            auto uploading = upload(account);
            co_await uploading;
            co_return;
        }
        ApiClient::GetOptions options;
        options.token = account.token;
        auto getting = api_.get(settingsPath, options);
        const Json answer = co_await getting;
        const auto there = chatInterfaceNamed(json::text(answer, "chatInterface"));
        if (!there) {
            // The service has no recognisable choice, so the local one is uploaded, unless it is
            // simple, the default anyway.
            if (stored_ != ChatInterface::simple) {
                auto uploading = upload(account);
                co_await uploading;
            }
            co_return;
        }
        if (*there != stored_) {
            stored_ = *there;
            emit changed();
            prefs_.setText(interfaceKey, nameOf(stored_));
            prefs_.setBool(unsentStyleKey, false);
        }
    } catch (...) {
        debugLine(QStringLiteral("chat style: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<> ChatStyle::upload(StyleAccount account) {
    if (!account.signedIn) co_return;
    try {
        const Json body{{"chatInterface", nameOf(stored_).toStdString()}};
        auto sending = api_.send(QStringLiteral("PUT"), settingsPath, body, account.token);
        co_await sending;
        // Reached only when the PUT did not throw; after a failure the mark stays as it was.
        prefs_.setBool(unsentStyleKey, false);
    } catch (...) {
        debugLine(QStringLiteral("chat style: not saved on the server: ") + errorText(std::current_exception()));
    }
}

}  // namespace velto

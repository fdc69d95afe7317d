/*
 * Assembles the identity providers for the account screens and supplies the token functions behind
 * them. available asks GoogleToken::supported before adding the built-in provider, then appends
 * copies of the entries in hooks.registered. The token and name lookups here finish at once
 * without a value, and codeFor answers only from AppleToken::remembered.
 */
#include "account/src/services/social_provider.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace velto {

std::optional<AppleToken::SignIn> AppleToken::remembered;

namespace {

// Draws the bold letter centred on a transparent 48 by 48 pixmap.
QIcon letterIcon(QChar letter) {
    // Icons need a GUI application; a headless process gets none.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(34);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(letter));
    return QIcon(pixmap);
}

}  // namespace

SocialProvider SocialProvider::google() {
    return SocialProvider{QStringLiteral("google"), QStringLiteral("Google"), letterIcon(QLatin1Char('G')),
                          &GoogleToken::get, &GoogleToken::forget};
}

std::vector<SocialProvider> SocialProvider::available() {
    std::vector<SocialProvider> providers;
    if (GoogleToken::supported()) providers.push_back(google());
    providers.insert(providers.end(), hooks.registered.begin(), hooks.registered.end());
    return providers;
}

QCoro::Task<std::optional<QString>> GoogleToken::get() { co_return std::nullopt; }

QCoro::Task<> GoogleToken::forget() { co_return; }

QMap<QString, QString> AppleToken::codeFor(const QString& provider, const QString& token) {
    // The token must equal the remembered one, so a code from an earlier sign-in is not paired
    // with another token. The test of remembered comes before it is dereferenced.
    if (provider != QLatin1String("apple") || !remembered || remembered->identityToken != token) return {};
    return {{QStringLiteral("appleCode"), remembered->authorisationCode}};
}

QCoro::Task<std::optional<QString>> OwnerName::read() { co_return std::nullopt; }

}  // namespace velto

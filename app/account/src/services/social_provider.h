#pragma once
// Outside identity providers that the account screens may offer for sign-in, sign-up and
// linking, the extra Apple field of the social calls, and the device owner's name for the
// sign-up form. This platform offers no provider and does not know the owner's name, so the
// screens hide their provider buttons and leave the name empty.
#include "toolkit_core/src/hooks.h"
#include <QIcon>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

struct SocialProvider {
    QString id;    // sent as "provider"
    QString name;  // "Continue with <name>"
    QIcon icon;
    std::function<QCoro::Task<std::optional<QString>>()> getToken;  // none when the member gave up
    std::function<QCoro::Task<>()> forget;

    // The Google provider first where the platform supports it, then the registered ones.
    static std::vector<SocialProvider> available();
    static SocialProvider google();
    // Providers registered by add-ons; empty at start.
    struct Hooks {
        std::vector<SocialProvider> registered;
        VELTO_HOOK_FIELDS(registered)
    };
    static inline Hooks hooks;
};

class GoogleToken {
public:
    static bool supported() { return false; }
    static QCoro::Task<std::optional<QString>> get();
    static QCoro::Task<> forget();
};

class AppleToken {
public:
    struct SignIn {
        QString authorisationCode;
        QString identityToken;
    };
    // The last sign-in with Apple; nothing on this platform sets it.
    static std::optional<SignIn> remembered;

    // {"appleCode": code} for the remembered Apple sign-in of that token, else empty.
    static QMap<QString, QString> codeFor(const QString& provider, const QString& token);
};

class OwnerName {
public:
    static QCoro::Task<std::optional<QString>> read();
};

}  // namespace velto

#pragma once
// Opens the platform's text-message composer and its dialler through "sms" and "tel" links.
// The device contacts screens and the shell's text and dial hooks use it. The links go out
// through the URL opener slot, which start-up fills with the desktop's opener.
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <functional>

namespace velto {

class VeltoSms {
public:
    // The URL opener: answers whether the link was handed over. Empty means nothing opens.
    struct Hooks {
        std::function<bool(const QUrl&)> openUrl;
        VELTO_HOOK_FIELDS(openUrl)
    };
    static inline Hooks hooks;

    // "sms:" and the number, with "?body=" only for a non-empty body. Never throws: a failure
    // is written as a debug line and answers false.
    static QCoro::Task<bool> compose(QString number, QString body = {});
    // "tel:" and the number. A failure of the opener reaches the caller.
    static QCoro::Task<bool> dial(QString number);

    static QUrl smsAddress(const QString& number, const QString& body);
    static QUrl telAddress(const QString& number);
};

}  // namespace velto

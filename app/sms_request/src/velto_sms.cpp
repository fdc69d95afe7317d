#include "sms_request/src/velto_sms.h"

#include "toolkit_core/src/debug_line.h"

#include <exception>

namespace velto {

QUrl VeltoSms::smsAddress(const QString& number, const QString& body) {
    QUrl address;
    address.setScheme(QStringLiteral("sms"));
    address.setPath(number);
    // Every reserved character of the body is escaped, "+" included: composers read a bare
    // "+" as a blank.
    if (!body.isEmpty())
        address.setQuery(QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(body)),
                         QUrl::StrictMode);
    return address;
}

QUrl VeltoSms::telAddress(const QString& number) {
    QUrl address;
    address.setScheme(QStringLiteral("tel"));
    address.setPath(number);
    return address;
}

QCoro::Task<bool> VeltoSms::compose(QString number, QString body) {
    try {
        if (!hooks.openUrl) throw std::runtime_error("no URL opener");
        co_return hooks.openUrl(smsAddress(number, body));
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("velto sms compose: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        debugLine(QStringLiteral("velto sms compose: unknown error"));
    }
    co_return false;
}

QCoro::Task<bool> VeltoSms::dial(QString number) {
    if (!hooks.openUrl) co_return false;
    co_return hooks.openUrl(telAddress(number));
}

}  // namespace velto

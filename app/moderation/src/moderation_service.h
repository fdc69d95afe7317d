#pragma once
// The moderation console's client of the service: lists reports page by page, closes a report,
// suspends a member or lifts a suspension, takes reported content down, and loads the pictures
// of reported content. It holds no state; every call goes through the signed-in account's
// ApiClient with the device token, and whether the caller may use these calls is the service's
// to decide. Failures reach the caller as the ApiException of the call.
#include "api_client/src/http_request.h"
#include "moderation/src/moderation_report.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class VeltoAccount;

class ModerationService {
public:
    static constexpr int kPageSize = 50;
    // The most a picture of reported content may weigh.
    static constexpr qint64 kMostPictureBytes = 32ll * 1024 * 1024;
    static constexpr std::chrono::seconds kPictureTimeout{10};

    explicit ModerationService(VeltoAccount& account);
    static ModerationService& instance();

    // `status` is "open", "closed" or "all"; newest first, ids below `before` when given.
    QCoro::Task<ModerationReports> reports(QString status, std::optional<qint64> before = std::nullopt,
                                           int limit = kPageSize);
    // The report after closing; the note goes only when it is not blank, trimmed.
    QCoro::Task<ModerationReport> close(qint64 id, QString note, QString outcome);
    // `hours` none: until lifted (sent as null); `reportId` only when given.
    QCoro::Task<> suspend(qint64 userId, std::optional<qint64> hours, QString reason,
                          std::optional<qint64> reportId = std::nullopt);
    QCoro::Task<> unsuspend(qint64 userId, QString note = {});
    QCoro::Task<> takeDown(QString subject, QString reason, qint64 reportId);

    // The headers of the account's client for the device token, without the JSON content type.
    HttpHeaders mediaHeaders() const;
    // The bytes of a picture a report names. Only an address of the service's own origin is
    // sent the account's headers; any other is fetched by a client of its own with none, so a
    // report cannot send the staff member's token to a host of its choosing.
    QCoro::Task<QByteArray> picture(QString url) const;
    // Whether `url` has the scheme, host and port of the service's base address.
    bool ownsAddress(const QUrl& url) const;

private:
    QString token() const;

    VeltoAccount& account_;
};

}  // namespace velto

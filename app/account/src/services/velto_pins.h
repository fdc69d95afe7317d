#pragma once
// The signed-in member's public PINs ("T" and digits), by which others find and add the
// member: kept per account, refreshed from the service, one more asked for on request, and
// the invite link that adds the member. The profile, add-friend and QR pages read it.
#include "platform/src/json.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;
class VeltoAccount;

struct PublicPin {
    QString pin;
    bool requested = false;

    // Objects with a text "pin" only; "requested" only when it is the JSON value true.
    static QList<PublicPin> listFrom(const Json* value);
    Json toJson() const;
    bool operator==(const PublicPin&) const = default;
};

class VeltoPins : public QObject {
    Q_OBJECT
public:
    static const QString kKept;

    VeltoPins(VeltoAccount& account, Preferences& prefs);
    static VeltoPins& instance();

    const QList<PublicPin>& pins() const { return pins_; }
    int requestedLeft() const { return requestedLeft_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }

    // Never fails: a failure leaves the PINs as they were and sets error().
    QCoro::Task<> refresh();
    // The new PIN, or the empty text when the service gave none. Service failures reach the caller.
    QCoro::Task<QString> request();
    std::optional<QString> first() const;
    bool isMine(const QString& pin) const;
    static QUrl inviteLink(const QString& baseUrl, const QString& pin);
    QUrl inviteLink(const QString& pin) const;
    // Trimmed; "t", optional white space and digits becomes "T" and the digits.
    static QString normalize(const QString& pin);

    void dispose();

signals:
    void changed();

private:
    void accountChanged();
    void keep();
    qint64 signedInId() const;

    VeltoAccount& account_;
    Preferences& prefs_;
    qint64 userId_ = 0;
    QList<PublicPin> pins_;
    int requestedLeft_ = 0;
    bool loading_ = false;
    std::optional<QString> error_;
    QMetaObject::Connection listening_;
};

}  // namespace velto

#pragma once
// The service's contact backups: each backup is a whole contact list, saved once and never
// changed, listed newest first; the newest is what the app calls the cloud. This client also
// owns the backup's contact format: `outgoing` writes a listed contact as a backup object,
// `sanitise` checks and trims every object before it is sent, and `entryOf` reads one back.
#include "device/src/contact_entry.h"
#include "platform/src/json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApiClient;

struct ContactBackup {
    qint64 id = 0;
    QDateTime createdAt;  // local time
    qint64 contacts = 0;  // 0 when the service does not say
    bool automatic = false;

    QString when() const;
    // None unless the value is an object with an integer (or numeric text) "id" and an ISO 8601
    // "createdAt" text.
    static std::optional<ContactBackup> fromJson(const Json& value);
    bool operator==(const ContactBackup&) const = default;
};

// The contacts of one backup in its order, and each one's object as the service sent it, by
// the entry's id.
struct BackupBook {
    QList<ContactEntry> contacts;
    QHash<QString, Json> raw;
};

struct BackupReceipt {
    qint64 contacts = 0;  // kept by the service
    int leftOut = 0;      // refused by sanitise before sending
};

class ContactsBackupService {
public:
    static constexpr int kMostContacts = 10000;

    explicit ContactsBackupService(std::unique_ptr<ApiClient> api);
    ~ContactsBackupService();
    // Over the shared lanes with the 60 s time-out that whole backups need.
    static std::unique_ptr<ContactsBackupService> make();

    // Fails with an ApiException before sending anything when more than kMostContacts objects
    // pass sanitise.
    QCoro::Task<BackupReceipt> upload(QString token, QList<Json> objects, bool automatic = false);
    QCoro::Task<QList<ContactBackup>> backups(QString token);
    QCoro::Task<BackupBook> book(QString token, qint64 id);
    QCoro::Task<> deleteBackup(QString token, qint64 id);

    // The object as it may be sent, or none when the contact has neither a usable phone nor a
    // member id.
    static std::optional<Json> sanitise(const Json& object);
    static Json outgoing(const ContactEntry& entry);
    static ContactEntry entryOf(const Json& object, const QString& fallbackId);
    // "Jan 5, 2026 3:07 pm" in local time.
    static QString stamp(const QDateTime& time);

private:
    std::unique_ptr<ApiClient> api_;
};

}  // namespace velto

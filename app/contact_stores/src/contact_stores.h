#pragma once
// The service over every contact store: lists the stores to offer, loads the contacts of one,
// copies contacts into the cloud, finds and removes duplicates, backs the phone list up, empties
// the cloud and deletes backups. A backup is never changed: every change to the cloud saves a
// new backup, so callers read the stores again afterwards.
#include "contact_stores/src/contact_store.h"
#include "contact_stores/src/contacts_backup_service.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ContactsCache;
class VCardContactsRepository;
class VeltoAccount;

struct CopyResult {
    int copied = 0;
    int alreadyThere = 0;
    int notWritten = 0;
    int leftOut = 0;  // without a number the cloud takes

    // The banner after copying into `to`: "Copied 1 contact to Velto Rorid Cloud; 2 already there."
    QString describe(const ContactStore& to) const;
    // "1 contact", else "<n> contacts".
    static QString count(int n);
};

// How a read of the phone list may reach its source. A quiet read never asks the member for a
// file: background checks and refreshes run while nobody asked for a dialog.
enum class PhoneRead { interactive, quiet };

class ContactStores : public QObject {
    Q_OBJECT
public:
    using Progress = std::function<void(int done, int total)>;
    using Groups = QList<QList<ContactEntry>>;

    ContactStores(ContactsCache& cache, VeltoAccount& account, std::unique_ptr<ContactsBackupService> service,
                  QObject* parent = nullptr);
    ~ContactStores() override;

    // This phone, then, when signed in, the cloud and each older backup in the service's order.
    // Never fails: unreadable backups give a cloud store without a backup.
    QCoro::Task<QList<ContactStore>> all();
    QCoro::Task<QList<ContactBackup>> backups();
    QCoro::Task<ContactStore> cloud();
    QCoro::Task<QList<ContactEntry>> load(ContactStore store, PhoneRead read = PhoneRead::interactive);
    // With `fresh` the source is read again.
    QCoro::Task<QList<ContactEntry>> phone(bool fresh = false, PhoneRead read = PhoneRead::interactive);

    bool canReceive(const ContactStore& store) const;
    bool canDedupe(const ContactStore& store) const;

    // `people` none: everyone of `from`.
    QCoro::Task<CopyResult> copy(ContactStore from, std::optional<QList<ContactEntry>> people, bool skipKnown,
                                 ContactStore to, Progress onProgress = {});
    QCoro::Task<Groups> duplicates(ContactStore store);
    QCoro::Task<int> removeDuplicates(ContactStore store, Groups groups);
    // What the cloud held; it then holds a new, empty backup.
    QCoro::Task<int> emptyCloud(ContactStore store);
    QCoro::Task<> deleteBackup(ContactBackup backup);
    QCoro::Task<BackupReceipt> backupNow(bool automatic = false, PhoneRead read = PhoneRead::interactive);

    // The contact source that reads the newest cloud backup before it asks for a vCard file;
    // quiet reads never ask. True when the repository now has contacts to read.
    static QCoro::Task<bool> useCloudContactsOffPhone(VCardContactsRepository& repository);
    // The same through the given account and backup client.
    static QCoro::Task<bool> useCloudContactsOffPhone(VCardContactsRepository& repository, const VeltoAccount& account,
                                                      ContactsBackupService& service);
    // Whether a quiet phone read is under way, so a source must not open a dialog.
    static bool readingQuietly() { return quietReads_ > 0 && askingReads_ == 0; }

    // The books fetched so far, by backup id.
    const QHash<qint64, BackupBook>& books() const { return books_; }

private:
    QString token() const;
    QCoro::Task<BackupBook> bookOf(qint64 id);
    QCoro::Task<CopyResult> intoCloud(ContactStore from, ContactStore to, QList<ContactEntry> taken, int alreadyThere);

    ContactsCache& cache_;
    VeltoAccount& account_;
    std::unique_ptr<ContactsBackupService> service_;
    QHash<qint64, BackupBook> books_;
    static inline int quietReads_ = 0;
    // Interactive reads asking again after a quiet one they met found no source.
    static inline int askingReads_ = 0;
};

}  // namespace velto

#pragma once
// The member's automatic contacts backup: when switched on, the phone list is backed up at most
// once in 24 hours, only while signed in, and only when it changed since the last backup
// (automatic or by hand, which `made` records). Its callers decide when a run is tried.
#include "device/src/contact_entry.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ContactStores;
class Preferences;
class VeltoAccount;

class ContactsAutoBackup : public QObject {
    Q_OBJECT
public:
    static inline const QString onKey = QStringLiteral("contact_stores.autoBackup");
    static inline const QString checkedKey = QStringLiteral("contact_stores.autoBackup.checked");
    static inline const QString lastKey = QStringLiteral("contact_stores.autoBackup.last");
    static inline const QString printKey = QStringLiteral("contact_stores.autoBackup.print");
    static constexpr qint64 kEveryMicros = 86'400'000'000;

    ContactsAutoBackup(Preferences& prefs, VeltoAccount& account, QObject* parent = nullptr);
    static ContactsAutoBackup& instance();

    bool on() const { return on_; }
    const std::optional<QDateTime>& last() const { return last_; }
    bool running() const { return running_; }

    void load();
    // True when a backup was made. Reads the phone list quietly: a run never asks for a file.
    QCoro::Task<bool> maybeRun(ContactStores& stores);
    // Records a backup of these contacts, made by a run or by hand.
    void made(const QList<ContactEntry>& contacts);
    void setOn(bool on);

    // The count, ":", and the FNV-1a hash of the sorted "name|numbers" lines: it changes with a
    // contact added, removed, renamed or given another number, and not with the order.
    static QString fingerprint(const QList<ContactEntry>& contacts);

signals:
    void changed();

private:
    QCoro::Task<bool> run(ContactStores& stores);

    Preferences& prefs_;
    VeltoAccount& account_;
    bool on_ = false;
    std::optional<QDateTime> last_;
    bool running_ = false;
};

}  // namespace velto

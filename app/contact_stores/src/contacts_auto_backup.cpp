/*
 * Decides when the phone list is backed up without being asked, and remembers the outcome in the
 * preferences. maybeRun() checks the switch, the sign-in and overlap, and turns failures into a
 * debug line. run() checks the time and the fingerprint, and made() stores what the next run
 * compares with. Until load() has run, the switch counts as off.
 */
#include "contact_stores/src/contacts_auto_backup.h"

#include "account/src/services/velto_account.h"
#include "contact_stores/src/contact_stores.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <QPointer>
#include <algorithm>

namespace velto {

ContactsAutoBackup::ContactsAutoBackup(Preferences& prefs, VeltoAccount& account, QObject* parent)
    : QObject(parent), prefs_(prefs), account_(account) {}

ContactsAutoBackup& ContactsAutoBackup::instance() {
    // Allocated once and not deleted, so no static destructor takes it away at exit.
    static ContactsAutoBackup* shared = new ContactsAutoBackup(Preferences::instance(), VeltoAccount::instance());
    return *shared;
}

void ContactsAutoBackup::load() {
    on_ = prefs_.getBool(onKey).value_or(false);
    const std::optional<qint64> last = prefs_.getInt(lastKey);
    last_ = last ? std::optional<QDateTime>(Timestamp::fromMillis(*last).toLocal()) : std::nullopt;
    emit changed();
}

// The stores are held by reference across awaits, so the caller must keep them alive until the
// task ends.
QCoro::Task<bool> ContactsAutoBackup::maybeRun(ContactStores& stores) {
    if (!on_ || running_ || !account_.signedIn()) co_return false;
    // Set before the first await, so a second call made meanwhile returns false.
    running_ = true;
    QPointer<ContactsAutoBackup> self(this);
    bool madeOne = false;
    try {
        auto running = run(stores);
        madeOne = co_await running;
    } catch (const ContactStoreException& error) {
        debugLine(QStringLiteral("auto backup: ") + error.message());
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("auto backup: ") + QString::fromUtf8(error.what()));
    }
    if (self) running_ = false;
    co_return madeOne;
}

QCoro::Task<bool> ContactsAutoBackup::run(ContactStores& stores) {
    const Timestamp now = Clock::nowUtc();
    if (std::optional<qint64> checked = prefs_.getInt(checkedKey)) {
        // Negative when the stored look lies ahead: two hours ahead is rewritten to now, while
        // three days ahead passes both tests and the run goes on.
        const qint64 ago = now.micros() - Timestamp::fromMillis(*checked).micros();
        // A look stored while the clock ran ahead counts as one made now, so the next run is a
        // day away at most; one more than a day ahead was never made and holds nothing off.
        if (ago < 0 && -ago <= kEveryMicros) {
            prefs_.setInt(checkedKey, now.millis());
            co_return false;
        }
        if (ago >= 0 && ago < kEveryMicros) co_return false;
    }
    QPointer<ContactsAutoBackup> self(this);
    auto reading = stores.phone(true, PhoneRead::quiet);
    const QList<ContactEntry> contacts = co_await reading;
    // An empty list leaves the stored look as it was, so the next call can try again without
    // waiting a day.
    if (!self || contacts.isEmpty()) co_return false;
    // Written before the upload, so a failed one is not tried again for a day.
    prefs_.setInt(checkedKey, Clock::nowUtc().millis());
    if (prefs_.getText(printKey) == fingerprint(contacts)) co_return false;
    auto uploading = stores.backupNow(true, PhoneRead::quiet);
    co_await uploading;
    // Records the list read here, although backupNow read the phone again. A change between the
    // two reads therefore shows up as new next time.
    if (self) made(contacts);
    co_return true;
}

void ContactsAutoBackup::made(const QList<ContactEntry>& contacts) {
    const Timestamp now = Clock::nowUtc();
    last_ = now.toLocal();
    emit changed();
    prefs_.setInt(lastKey, now.millis());
    prefs_.setText(printKey, fingerprint(contacts));
}

void ContactsAutoBackup::setOn(bool on) {
    on_ = on;
    emit changed();
    prefs_.setBool(onKey, on);
}

QString ContactsAutoBackup::fingerprint(const QList<ContactEntry>& contacts) {
    QStringList lines;
    lines.reserve(contacts.size());
    for (const ContactEntry& entry : contacts) {
        QStringList numbers = entry.numbers;
        numbers.removeDuplicates();
        numbers.sort();
        lines.append(entry.name + QLatin1Char('|') + numbers.join(QLatin1Char(',')));
    }
    std::sort(lines.begin(), lines.end());
    const QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8();
    quint32 hash = 0x811C9DC5u;
    for (const char byte : bytes) {
        // The cast keeps bytes above 127 from being sign-extended into the upper bits of the hash.
        hash ^= quint8(byte);
        hash *= 0x01000193u;
    }
    return QString::number(contacts.size()) + QLatin1Char(':') + QString::number(hash, 16);
}

}  // namespace velto

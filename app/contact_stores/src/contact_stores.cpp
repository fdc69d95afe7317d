/*
 * Reads contacts from the phone cache and from cloud backups, and turns each change to the cloud
 * into the upload of a whole book. Phone reads go through phone(), where two static counters tell
 * the contact source whether it may open a dialog. Backup reads go through bookOf(), which keeps
 * fetched books by id in books_. Steps that change books_ after a request check a QPointer first,
 * because this object can be destroyed while the coroutine is suspended.
 */
#include "contact_stores/src/contact_stores.h"

#include "account/src/services/velto_account.h"
#include "device/src/contacts_cache.h"
#include "device/src/contacts_unavailable.h"
#include "device/src/vcard_contacts_repository.h"
#include "toolkit_core/src/debug_line.h"

#include <QSet>
#include <algorithm>

namespace velto {

namespace {

// Counts a read of one kind for as long as it runs: a quiet read, so the cloud source knows not
// to ask for a file, or an interactive read that asks again after meeting one.
class CountedRead {
public:
    // The flag is stored so that the destructor undoes exactly what the constructor did. As a
    // local of a coroutine the guard also counts down when the read ends in an exception.
    CountedRead(int& counter, bool counts) : counter_(counter), counts_(counts) {
        if (counts_) ++counter_;
    }
    ~CountedRead() {
        if (counts_) --counter_;
    }
    // A copy would count down a second time for a single count up.
    CountedRead(const CountedRead&) = delete;
    CountedRead& operator=(const CountedRead&) = delete;

private:
    int& counter_;
    bool counts_;
};

// Entries with equal keys are duplicates: same name apart from case and outer spaces, and same set
// of numbers. "Ann " with +2, +1, +2 and "ann" with +1, +2 both end in "+1,+2" and match.
QString groupKeyOf(const ContactEntry& entry) {
    QString key = entry.name.trimmed().toLower() + QChar(1);
    if (!entry.numbers.isEmpty()) {
        QStringList numbers = entry.numbers;
        numbers.removeDuplicates();
        numbers.sort();
        return key + numbers.join(QLatin1Char(','));
    }
    // Namesakes without numbers must not be merged on the name alone, so the member id decides, or
    // failing that the entry's own id.
    const std::optional<qint64> member = entry.info ? entry.info->veltoContactId : std::nullopt;
    return key + QLatin1Char('#') + (member ? QString::number(*member) : entry.id);
}

}  // namespace

QString CopyResult::count(int n) {
    return n == 1 ? QStringLiteral("1 contact") : QString::number(n) + QStringLiteral(" contacts");
}

// Counts of zero are dropped from the sentence, except the first. With 3 copied and 2 left out it
// reads "Copied 3 contacts to Velto Rorid Cloud; 2 with no number the cloud takes."
QString CopyResult::describe(const ContactStore& to) const {
    QStringList parts{QStringLiteral("Copied ") + count(copied) + QStringLiteral(" to ") + to.title()};
    if (alreadyThere > 0) parts.append(QString::number(alreadyThere) + QStringLiteral(" already there"));
    if (notWritten > 0) parts.append(QString::number(notWritten) + QStringLiteral(" could not be written"));
    if (leftOut > 0) parts.append(QString::number(leftOut) + QStringLiteral(" with no number the cloud takes"));
    return parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

ContactStores::ContactStores(ContactsCache& cache, VeltoAccount& account,
                             std::unique_ptr<ContactsBackupService> service, QObject* parent)
    : QObject(parent), cache_(cache), account_(account), service_(std::move(service)) {}

ContactStores::~ContactStores() = default;

// Throws when there is no token. The callers are coroutines, so the exception reaches whoever
// awaits them.
QString ContactStores::token() const {
    const QString token = account_.deviceToken();
    if (token.isEmpty()) throw ContactStoreException(ContactStoreException::signIn);
    return token;
}

QCoro::Task<QList<ContactBackup>> ContactStores::backups() {
    // Signed out is an empty list and not an error, so cloud() then gives a cloud store without a
    // backup.
    if (!account_.signedIn()) co_return {};
    auto listing = service_->backups(token());
    co_return co_await listing;
}

QCoro::Task<ContactStore> ContactStores::cloud() {
    auto listing = backups();
    const QList<ContactBackup> list = co_await listing;
    // The first backup is taken for the newest. Nothing here sorts, so this rests on the order of
    // the service's answer.
    co_return ContactStore::cloudStore(list.isEmpty() ? std::nullopt : std::optional<ContactBackup>(list.first()));
}

QCoro::Task<QList<ContactStore>> ContactStores::all() {
    QList<ContactStore> stores{ContactStore::phoneStore()};
    if (!account_.signedIn()) co_return stores;
    try {
        auto listing = backups();
        const QList<ContactBackup> list = co_await listing;
        stores.append(ContactStore::cloudStore(list.isEmpty() ? std::nullopt : std::optional<ContactBackup>(list.first())));
        // Starts at 1 because the first backup is already the cloud store: three backups give the
        // phone, the cloud and two older ones.
        for (qsizetype i = 1; i < list.size(); ++i) stores.append(ContactStore::backupStore(list[i]));
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("contact stores: ") + errorText(error));
        // Assigns instead of appending, so nothing added before the failure stays in the list.
        stores = {ContactStore::phoneStore(), ContactStore::cloudStore(std::nullopt)};
    }
    co_return stores;
}

// A source that is missing becomes a ContactStoreException with a message to show, while contacts
// unavailable for another reason come back as an empty list. Callers can't tell that from a phone
// without contacts.
QCoro::Task<QList<ContactEntry>> ContactStores::phone(bool fresh, PhoneRead read) {
    const bool interactive = read == PhoneRead::interactive;
    // An interactive read that starts while a quiet one runs joins a read that never asks.
    const bool metQuietRead = interactive && readingQuietly();
    // Counts before the cache is asked, so a source that calls readingQuietly() during the read
    // sees it. metQuietRead is worked out first because it describes the moment this read started.
    const CountedRead quiet(quietReads_, !interactive);
    if (fresh) cache_.clear();
    try {
        auto reading = cache_.contacts();
        co_return co_await reading;
    } catch (const ContactsUnavailable& unavailable) {
        // Quiet reads have metQuietRead false and so stop here too. Only an interactive read that
        // may have joined a quiet one goes on to ask again.
        if (unavailable.sourceMissing() && !metQuietRead) throw ContactStoreException(unavailable.message());
        if (!unavailable.sourceMissing()) co_return {};
    }
    // The quiet read found no source: ask the member now, once. Interactive reads asking
    // together join one read and so share its dialog.
    const CountedRead asking(askingReads_, true);
    // While askingReads_ is above zero readingQuietly() is false even if quiet reads still run,
    // which lets the source open its dialog.
    try {
        auto reading = cache_.contacts();
        co_return co_await reading;
    } catch (const ContactsUnavailable& unavailable) {
        if (unavailable.sourceMissing()) throw ContactStoreException(unavailable.message());
    }
    co_return {};
}

// The id alone is enough to reuse a fetched book, since a backup's content does not change once
// saved.
QCoro::Task<BackupBook> ContactStores::bookOf(qint64 id) {
    if (const auto found = books_.constFind(id); found != books_.constEnd()) co_return *found;
    QPointer<ContactStores> self(this);
    auto fetching = service_->book(token(), id);
    BackupBook book = co_await fetching;
    // If this object went away during the fetch, the book is still returned but not kept.
    if (self) books_.insert(id, book);
    co_return book;
}

// The store is taken by value because the coroutine can suspend: a reference to a caller's
// temporary would dangle by the time the read resumes. The place reference below points into this
// copy.
QCoro::Task<QList<ContactEntry>> ContactStores::load(ContactStore store, PhoneRead read) {
    switch (store.kind()) {
    case ContactStoreKind::phone: {
        auto reading = phone(false, read);
        co_return co_await reading;
    }
    case ContactStoreKind::place: {
        auto reading = phone(false, read);
        const QList<ContactEntry> everyone = co_await reading;
        QList<ContactEntry> kept;
        const ContactAccountRef& place = *store.place();
        for (const ContactEntry& entry : everyone) {
            // An entry with no places belongs to the default ContactAccountRef alone. An entry
            // with several places shows up in the store of each of them.
            const bool onDevice = !entry.info || entry.info->places.isEmpty();
            if (onDevice ? place == ContactAccountRef{} : entry.info->places.contains(place)) kept.append(entry);
        }
        co_return kept;
    }
    case ContactStoreKind::cloud:
    case ContactStoreKind::backup: {
        // A cloud without a backup loads as empty, not as an error.
        if (!store.backup()) co_return {};
        auto fetching = bookOf(store.backup()->id);
        const BackupBook book = co_await fetching;
        co_return book.contacts;
    }
    }
    co_return {};
}

bool ContactStores::canReceive(const ContactStore& store) const { return store.isCloud() && account_.signedIn(); }

// Asks for more than canReceive: removeDuplicates works on an existing book, whereas a copy can
// start the first one.
bool ContactStores::canDedupe(const ContactStore& store) const {
    return store.isCloud() && store.backup() && account_.signedIn();
}

// Settles who is to be copied and leaves the upload to intoCloud. Both stores are checked before
// anything is read, so a refused copy costs no request and opens no dialog.
QCoro::Task<CopyResult> ContactStores::copy(ContactStore from, std::optional<QList<ContactEntry>> people,
                                            bool skipKnown, ContactStore to, Progress onProgress) {
    if (from == to) throw ContactStoreException(QStringLiteral("Pick another store to copy to."));
    // Only the cloud takes contacts on this platform: the device writers refuse every write.
    if (!canReceive(to)) throw ContactStoreException(to.title() + QStringLiteral(" cannot take contacts here."));
    if (!people) {
        auto reading = load(from);
        people = co_await reading;
    }
    // Numbers are compared as exact text, and one shared number makes an entry known whatever its
    // name.
    QSet<QString> known;
    if (skipKnown) {
        auto reading = load(to);
        for (const ContactEntry& entry : co_await reading)
            for (const QString& number : entry.numbers) known.insert(number);
    }
    QList<ContactEntry> taken;
    int alreadyThere = 0;
    for (const ContactEntry& entry : *people) {
        // An entry without numbers can't match, so it is taken even when known contacts are
        // skipped.
        const bool there = skipKnown && std::any_of(entry.numbers.begin(), entry.numbers.end(),
                                                    [&](const QString& number) { return known.contains(number); });
        if (there) {
            ++alreadyThere;
            continue;
        }
        taken.append(entry);
        // Taken numbers count as known too, so a later entry in the source that shares one is
        // skipped. If the cloud has +100 and the source has +100, then +200, then +200 with +300,
        // one entry is taken and two count as already there.
        for (const QString& number : entry.numbers) known.insert(number);
    }
    Q_UNUSED(onProgress);  // a copy into the cloud is one upload, with nothing to count on the way
    auto copying = intoCloud(std::move(from), std::move(to), std::move(taken), alreadyThere);
    co_return co_await copying;
}

// An upload is a complete new book, so the contacts the cloud already has are sent again ahead of
// the taken ones. Without them the newest backup would hold the copied contacts alone.
QCoro::Task<CopyResult> ContactStores::intoCloud(ContactStore from, ContactStore to, QList<ContactEntry> taken,
                                                 int alreadyThere) {
    // With nothing to add no upload is made, and so no new backup appears.
    if (taken.isEmpty()) co_return CopyResult{0, alreadyThere, 0, 0};
    BackupBook present;
    if (to.backup()) {
        auto fetching = bookOf(to.backup()->id);
        present = co_await fetching;
    }
    QHash<QString, Json> sourceRaw;
    if ((from.isCloud() || from.isBackup()) && from.backup()) {
        auto fetching = bookOf(from.backup()->id);
        sourceRaw = (co_await fetching).raw;
    }
    QList<Json> upload;
    // Sends the JSON the service gave and not one rebuilt from the entry. book() files every
    // entry's element under entry.id, so the lookup finds it.
    for (const ContactEntry& entry : present.contacts) upload.append(present.raw.value(entry.id));
    for (const ContactEntry& entry : taken) {
        // Contacts from a backup go out as they were stored. For other sources sourceRaw is empty
        // and outgoing() builds the object.
        const auto kept = sourceRaw.constFind(entry.id);
        upload.append(kept != sourceRaw.constEnd() ? *kept : ContactsBackupService::outgoing(entry));
    }
    auto sending = service_->upload(token(), upload);
    const BackupReceipt receipt = co_await sending;
    // The receipt counts everything left out of the upload, present contacts included, so the
    // figure is held to the number taken. With 3 taken and 5 left out, left is 3 and copied is 0,
    // not negative.
    const int left = std::clamp(receipt.leftOut, 0, int(taken.size()));
    co_return CopyResult{int(taken.size()) - left, alreadyThere, 0, left};
}

// Groups keep the order in which their first entries appear in the store.
QCoro::Task<ContactStores::Groups> ContactStores::duplicates(ContactStore store) {
    auto reading = load(store);
    const QList<ContactEntry> contacts = co_await reading;
    // Maps a key to a position in groups, not to a pointer, because appending can move the groups
    // in memory.
    QHash<QString, qsizetype> groupOf;
    Groups groups;
    for (const ContactEntry& entry : contacts) {
        const QString key = groupKeyOf(entry);
        const auto found = groupOf.constFind(key);
        if (found != groupOf.constEnd()) {
            groups[*found].append(entry);
        } else {
            // The size before the append is the position the new group will get.
            groupOf.insert(key, groups.size());
            groups.append({entry});
        }
    }
    // Single entries go last of all, since removing them shifts the positions that groupOf holds.
    groups.removeIf([](const QList<ContactEntry>& group) { return group.size() < 2; });
    co_return groups;
}

// The groups serve only to tell how many copies should go. The upload covers the whole book, and
// the service does the merging.
QCoro::Task<int> ContactStores::removeDuplicates(ContactStore store, Groups groups) {
    int expected = 0;
    // One contact of each group stays, so a group of three adds two.
    for (const QList<ContactEntry>& group : groups) expected += int(group.size()) - 1;
    if (expected == 0) co_return 0;
    if (store.isCloud() && store.backup()) {
        // The service keeps a contact saved more than once with the same name and numbers only
        // once, with the places of all its copies; saving the book again is the clean-up.
        auto fetching = bookOf(store.backup()->id);
        const BackupBook book = co_await fetching;
        QList<Json> upload;
        for (const ContactEntry& entry : book.contacts) upload.append(book.raw.value(entry.id));
        QPointer<ContactStores> self(this);
        auto sending = service_->upload(token(), upload);
        const BackupReceipt receipt = co_await sending;
        if (self) books_.clear();
        // The result is how far the service's count fell below the book's, held between 0 and
        // expected. A book of 100 saved as 97 where 2 were expected gives 2.
        co_return int(std::clamp<qint64>(qint64(book.contacts.size()) - receipt.contacts, 0, expected));
    }
    // From here on each path throws; the test only chooses the message.
    if (store.isPlace() && store.place()->type.toLower() != QLatin1String("org.quillmarsh.cloud"))
        throw ContactStoreException(QStringLiteral("Only Android can do this."));
    throw ContactStoreException(store.title() + QStringLiteral(" cannot be cleaned up here."));
}

QCoro::Task<int> ContactStores::emptyCloud(ContactStore store) {
    // Taken from the figure the store carries, not from a new read, and 0 when it has no backup.
    const int held = store.backup() ? int(store.backup()->contacts) : 0;
    QPointer<ContactStores> self(this);
    auto sending = service_->upload(token(), {});
    co_await sending;
    if (self) books_.clear();
    co_return held;
}

QCoro::Task<> ContactStores::deleteBackup(ContactBackup backup) {
    QPointer<ContactStores> self(this);
    auto deleting = service_->deleteBackup(token(), backup.id);
    co_await deleting;
    // The book is dropped after the service has answered, so a failed delete leaves it in place.
    if (self) books_.remove(backup.id);
}

// Reads the source afresh, so the backup does not repeat an older cached list.
QCoro::Task<BackupReceipt> ContactStores::backupNow(bool automatic, PhoneRead read) {
    auto reading = phone(true, read);
    const QList<ContactEntry> contacts = co_await reading;
    // Stops before the upload, because an empty one would become the newest backup and leave the
    // cloud store with no contacts.
    if (contacts.isEmpty())
        throw ContactStoreException(QStringLiteral("There are no contacts with phone numbers to back up."));
    const QString deviceToken = token();
    QList<Json> objects;
    objects.reserve(contacts.size());
    for (const ContactEntry& entry : contacts) objects.append(ContactsBackupService::outgoing(entry));
    auto sending = service_->upload(deviceToken, std::move(objects), automatic);
    co_return co_await sending;
}

QCoro::Task<bool> ContactStores::useCloudContactsOffPhone(VCardContactsRepository& repository) {
    // The client lives in this coroutine until the awaited call is done, which keeps the reference
    // passed to it valid.
    const std::unique_ptr<ContactsBackupService> service = ContactsBackupService::make();
    auto reading = useCloudContactsOffPhone(repository, VeltoAccount::instance(), *service);
    co_return co_await reading;
}

// Tries the newest backup, then a file picked earlier, then the file dialog. No backup, an empty
// one or a failed request all lead on to the next step.
QCoro::Task<bool> ContactStores::useCloudContactsOffPhone(VCardContactsRepository& repository,
                                                          const VeltoAccount& account, ContactsBackupService& service) {
    // Taken before the first await, because the counters can change while the requests run and
    // this call must keep to the mode it began in.
    const bool quiet = readingQuietly();
    if (account.signedIn()) {
        try {
            const QString token = account.account()->deviceToken;
            auto listing = service.backups(token);
            const QList<ContactBackup> list = co_await listing;
            if (!list.isEmpty()) {
                auto fetching = service.book(token, list.first().id);
                const BackupBook book = co_await fetching;
                if (!book.contacts.isEmpty()) {
                    QList<RawContact> raw;
                    raw.reserve(book.contacts.size());
                    for (const ContactEntry& entry : book.contacts)
                        raw.append(RawContact{entry.id, entry.name, entry.numbers, std::nullopt, entry.info, 0});
                    repository.useServerContacts(std::move(raw));
                    co_return true;
                }
            }
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("cloud contacts: ") + errorText(error));
        }
    }
    // A file picked earlier stays the phone list until another is picked, so a fresh read
    // (backing up, a refresh) does not ask for it again.
    if (repository.holdsPickedFile()) co_return true;
    // Nobody asked for a dialog during a quiet read: a list handed over earlier still serves.
    if (quiet) co_return repository.holdsServerList();
    auto picking = repository.pickFile();
    co_return co_await picking;
}

}  // namespace velto

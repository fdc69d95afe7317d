/*
 * Loads, indexes and keeps the app's contacts. load answers from the held index or joins a pending
 * load; otherwise it starts runLoad, which awaits build and passes the outcome to the waiters.
 * build takes the held raw contacts or has readOnce ask for a file, then indexes them on a worker
 * thread. The cache can be destroyed or given another list during a wait, so these coroutines
 * check a QPointer before touching members again, and build also compares generation_. Edits
 * replace the shared index with a new one, because others may still hold the old one.
 */
#include "device/src/contacts_cache.h"

#include "device/src/contacts_unavailable.h"
#include "toolkit_core/src/debug_line.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <qcoro/qcorofuture.h>

namespace velto {

ContactsCache::ContactsCache(std::unique_ptr<VCardContactsRepository> repository, QObject* parent)
    : QObject(parent),
      repository_(repository ? std::move(repository) : std::make_unique<VCardContactsRepository>()) {}

// A list counts as the loaded one when it shares the same storage, which QList copies do until one
// is changed. An equal list with storage of its own is worked out afresh.
ContactGeography ContactsCache::geographyOf(const QList<ContactEntry>& entries) {
    // The screens are opened again and again over the loaded list itself, known by its shared data.
    const bool loaded = index_ && index_->entries().constData() == entries.constData() &&
                        index_->entries().size() == entries.size();
    if (!loaded) return ContactGeography::of(entries);
    if (!geography_) geography_ = ContactGeography::of(entries);
    return *geography_;
}

// Every change of index_ goes through here. Assigning it directly would leave a geography whose
// counts and indices belong to the former entries.
void ContactsCache::setIndex(SharedContactsIndex index) {
    index_ = std::move(index);
    geography_.reset();
}

QCoro::Task<SharedContactsIndex> ContactsCache::load(QString countryCode) {
    // Copied first, here and below: g++ 12 moves from an lvalue given to co_return.
    if (SharedContactsIndex built = index_; built && countryCode_ == countryCode) co_return built;
    PendingLoad pending = pending_;
    // A load for another calling code cannot be joined, so it replaces pending_. Those waiting on
    // the earlier one hold their own pointer to it and still get its outcome.
    if (!pending || countryCode_ != countryCode) {
        countryCode_ = countryCode;
        pending = pending_ = std::make_shared<Completion<SharedContactsIndex>>();
        // pending_ is set before this call because the coroutine starts running at once and may
        // finish, and clear pending_, before it returns. The local pending keeps the completion
        // alive for the wait below.
        runLoad(countryCode, pending);  // runs on by itself; its outcome goes to every waiter
    }
    auto waiting = pending->wait();
    co_return co_await waiting;
}

QCoro::Task<> ContactsCache::runLoad(QString countryCode, PendingLoad pending) {
    QPointer<ContactsCache> self(this);
    try {
        auto building = build(countryCode);
        SharedContactsIndex index = co_await building;
        // Cleared only if it is still this load's, as a newer load may have taken its place. It is
        // done before completing, so that a caller who loads again does not join a finished load.
        if (self && pending_ == pending) pending_.reset();
        pending->complete(std::move(index));
    } catch (...) {
        if (self && pending_ == pending) pending_.reset();
        // The exception is handed to the waiters and does not leave this coroutine, whose own task
        // nobody awaits.
        pending->fail(std::current_exception());
    }
}

QCoro::Task<SharedContactsIndex> ContactsCache::build(QString countryCode) {
    QPointer<ContactsCache> self(this);
    // useContacts raises generation_, so a different value after a wait means that the list being
    // worked on was replaced. If it goes from 0 to 1 meanwhile, the result is dropped and build
    // runs again on the new list.
    const int generation = generation_;
    QList<RawContact> raw;
    if (rawContacts_) {
        raw = *rawContacts_;
    } else {
        auto reading = readOnce();
        raw = co_await reading;
        // Throws instead of returning a null index, which contacts would dereference.
        if (!self) throw ContactsUnavailable(ContactsUnavailable::pickAFile, true);
        // A list handed over while the member was choosing a file wins over that file.
        if (generation_ != generation) {
            auto again = build(countryCode);
            co_return co_await again;
        }
    }
    // Kept before indexing, so a later build for another calling code need not ask for a file
    // again.
    rawContacts_ = raw;
    // Normalising and indexing tens of thousands of contacts takes longer than a frame: it runs
    // off the UI loop, on values of its own.
    QFuture<SharedContactsIndex> indexing = QtConcurrent::run([raw, countryCode] {
        QList<ContactEntry> entries = ContactsRepository::normalize(raw, PhoneNormalizer(countryCode));
        // An empty result is passed back as a null index and becomes an error below, so a newly
        // built index has at least one entry.
        return entries.isEmpty() ? SharedContactsIndex() : std::make_shared<const ContactsIndex>(std::move(entries));
    });
    SharedContactsIndex built = co_await indexing;
    if (!self) throw ContactsUnavailable(ContactsUnavailable::pickAFile, true);
    // Checked a second time because a list can also be handed over during the indexing; without
    // this the old contacts would overwrite it.
    if (generation_ != generation) {
        auto again = build(countryCode);
        co_return co_await again;
    }
    if (!built) {
        const bool fromBackup = explicitSource_ || repository_->holdsServerList();
        throw ContactsUnavailable(fromBackup ? ContactsUnavailable::noNumbersInBackup
                                             : ContactsUnavailable::noNumbersInFile,
                                  false);
    }
    setIndex(built);
    raise(indexChanges_);
    co_return built;
}

QCoro::Task<QList<RawContact>> ContactsCache::readOnce() {
    const ContactsUnavailable missing(ContactsUnavailable::pickAFile, true);
    QPointer<ContactsCache> self(this);
    if (hooks.explain) {
        auto asking = hooks.explain();
        // The order matters: self is tested after the answer has arrived, since the cache may go
        // away while the question is open.
        if (!co_await asking || !self) throw missing;
    }
    // From here on the coroutine uses this local pointer and no member, so it can run to its end
    // without the cache.
    const std::shared_ptr<VCardContactsRepository> repository = repository_;
    bool picked = false;
    try {
        if (const auto& pickOverride = VCardContactsRepository::hooks.pickOverride) {
            auto picking = pickOverride(*repository);
            picked = co_await picking;
        } else {
            auto picking = repository->pickFile();
            picked = co_await picking;
        }
    } catch (const ContactsFileUnreadable& unreadable) {
        // Still a missing source, since picking another file can help, but with the reason.
        debugLine(QStringLiteral("contacts cache: ") + QString::fromStdString(unreadable.what()));
        throw ContactsUnavailable(unreadable.message(), true);
    }
    if (!picked) throw missing;
    auto loading = repository->loadRaw();
    co_return co_await loading;
}

QCoro::Task<QList<ContactEntry>> ContactsCache::contacts() {
    auto loading = load(QStringLiteral("1"));
    const SharedContactsIndex index = co_await loading;
    QList<ContactEntry> entries = index->entries();
    co_return entries;
}

void ContactsCache::clear() {
    setIndex({});
    countryCode_.reset();
    // A list that was handed over stays, as there is no file to read it from again.
    if (!explicitSource_) rawContacts_.reset();
}

void ContactsCache::forget(const QString& id) {
    // The raw contact must go as well, or the next build would bring the entry back.
    if (rawContacts_) rawContacts_->removeIf([&id](const RawContact& contact) { return contact.id == id; });
    if (index_) {
        QList<ContactEntry> entries = index_->entries();
        entries.removeIf([&id](const ContactEntry& entry) { return entry.id == id; });
        // Removing an entry leaves the others in display order, so no sorting is needed here.
        setIndex(std::make_shared<const ContactsIndex>(std::move(entries)));
    }
}

QCoro::Task<std::optional<ContactEntry>> ContactsCache::refresh(QString id) {
    QPointer<ContactsCache> self(this);
    const std::shared_ptr<VCardContactsRepository> repository = repository_;
    auto reading = repository->loadOne(id);
    const std::optional<RawContact> contact = co_await reading;
    std::optional<ContactEntry> entry;
    // When the source gives no such contact, the held lists stay as they are.
    if (!contact || !self) co_return entry;
    if (rawContacts_) {
        auto same = std::find_if(rawContacts_->begin(), rawContacts_->end(),
                                 [&id](const RawContact& held) { return held.id == id; });
        if (same != rawContacts_->end()) *same = *contact;
        else rawContacts_->append(*contact);
    }
    // Without an index there is no list to update: the raw contact alone is renewed, and the
    // caller gets none.
    if (index_ && countryCode_) {
        entry = ContactsRepository::entryOf(*contact, PhoneNormalizer(*countryCode_));
        QList<ContactEntry> entries = index_->entries();
        entries.removeIf([&id](const ContactEntry& held) { return held.id == id; });
        // A contact that no longer yields an entry has just been removed from the list and stays
        // out. One that does is appended at the end, hence the sort that follows.
        if (entry) entries.append(*entry);
        ContactEntry::sortForDisplay(entries);
        setIndex(std::make_shared<const ContactsIndex>(std::move(entries)));
    }
    co_return entry;
}

QCoro::Task<std::optional<ContactEntry>> ContactsCache::added(QString id) {
    QPointer<ContactsCache> self(this);
    auto refreshing = refresh(id);
    std::optional<ContactEntry> entry = co_await refreshing;
    // Raised even when refresh found nothing, so listeners must not take it as proof of a new
    // entry.
    if (self) raise(sourceChanges_);
    co_return entry;
}

void ContactsCache::addContacts(const QList<RawContact>& list) {
    const int batch = ++addBatches_;
    QList<RawContact> combined = rawContacts_.value_or(QList<RawContact>());
    for (RawContact contact : list) {
        // The batch number keeps ids from different files apart: id "7" becomes "add1-7" from the
        // first added file and "add2-7" from the second.
        contact.id = QStringLiteral("add%1-").arg(batch) + contact.id;
        combined.append(std::move(contact));
    }
    // The combined list becomes a handed-over source, so it survives clear and makes a running
    // build start over.
    useContacts(std::move(combined));
}

void ContactsCache::useContacts(QList<RawContact> list) {
    ++generation_;
    rawContacts_ = std::move(list);
    explicitSource_ = true;
    setIndex({});
    countryCode_.reset();
    // The next load must start its own build. Callers already waiting keep their completion and
    // get the new list once the running build starts over.
    pending_.reset();
    // Raised last, so a listener that loads at once finds the new list and no old index.
    raise(sourceChanges_);
}

void ContactsCache::setFrequency(ContactUses frequency) {
    frequency_ = std::move(frequency);
    raise(frequencyChanges_);
}

}  // namespace velto

#include "e2e/src/imported_keys.h"

#include "e2e/src/crypto.h"

namespace velto {

namespace {

ImportedKeys::Shared share(crypto::Key key) {
    if (!key) return nullptr;
    return ImportedKeys::Shared(key.release(), crypto::KeyDeleter());
}

}  // namespace

ImportedKeys::~ImportedKeys() {
    for (Entry& entry : entries_) forget(entry);
}

ImportedKeys& ImportedKeys::shared() {
    // A few hundred recipients; each entry is an OpenSSL key of about a kilobyte.
    static ImportedKeys keys(512);
    return keys;
}

// Points and pairs share one index, so the lookup says which of the two it is.
QByteArray ImportedKeys::lookupFor(const QByteArray& publicKey, bool isPair) {
    return (isPair ? QByteArrayLiteral("pair:") : QByteArrayLiteral("point:")) + publicKey;
}

void ImportedKeys::forget(Entry& entry) { crypto::wipe(entry.privateKey); }

ImportedKeys::Shared ImportedKeys::publicKey(const QByteArray& point) {
    const QByteArray lookup = lookupFor(point, false);
    if (Shared key = find(lookup, {})) return key;
    Shared key = share(crypto::importPublic(point));
    if (key) keep({lookup, {}, key});
    return key;
}

ImportedKeys::Shared ImportedKeys::pair(const QByteArray& publicKey, const QByteArray& privateKey) {
    const QByteArray lookup = lookupFor(publicKey, true);
    if (Shared key = find(lookup, privateKey)) return key;
    Shared key = share(crypto::importPair(publicKey, privateKey));
    if (key) {
        QByteArray ownCopy(privateKey.constData(), privateKey.size());  // wiped when it leaves
        keep({lookup, std::move(ownCopy), key});
    }
    return key;
}

ImportedKeys::Shared ImportedKeys::find(const QByteArray& lookup, const QByteArray& privateKey) {
    std::lock_guard lock(mutex_);
    auto found = index_.constFind(lookup);
    if (found == index_.cend()) return nullptr;
    const Entries::iterator entry = *found;
    if (!crypto::sameBytes(entry->privateKey, privateKey)) return nullptr;
    entries_.splice(entries_.begin(), entries_, entry);
    return entry->key;
}

void ImportedKeys::keep(Entry entry) {
    std::lock_guard lock(mutex_);
    // Another thread may have imported the same key meanwhile, or the pair changed its scalar.
    if (auto found = index_.find(entry.lookup); found != index_.end()) {
        forget(**found);
        entries_.erase(*found);
        index_.erase(found);
    }
    entries_.push_front(std::move(entry));
    index_.insert(entries_.front().lookup, entries_.begin());
    while (entries_.size() > size_t(capacity_)) {
        Entry& oldest = entries_.back();
        index_.remove(oldest.lookup);
        forget(oldest);
        entries_.pop_back();
    }
}

qsizetype ImportedKeys::size() const {
    std::lock_guard lock(mutex_);
    return qsizetype(entries_.size());
}

}  // namespace velto

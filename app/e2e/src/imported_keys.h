#pragma once
// Imported OpenSSL keys kept for reuse: turning a device's public point (or its own pair) into
// an OpenSSL key costs about as much as the key agreement itself, and the same devices come
// back with every text. Bounded; the least recently used key goes first. Safe to share
// between threads.
#include <QByteArray>
#include <QHash>
#include <list>
#include <memory>
#include <mutex>

struct evp_pkey_st;

namespace velto {

class ImportedKeys {
public:
    using Shared = std::shared_ptr<evp_pkey_st>;

    explicit ImportedKeys(qsizetype capacity) : capacity_(capacity) {}
    ~ImportedKeys();
    ImportedKeys(const ImportedKeys&) = delete;
    ImportedKeys& operator=(const ImportedKeys&) = delete;

    // The key for this 65-byte point, or null when it is not one. Kept apart from pairs.
    Shared publicKey(const QByteArray& point);
    // The key for this pair, or null when the halves do not fit. Served from the cache only
    // when both halves are exactly the ones imported.
    Shared pair(const QByteArray& publicKey, const QByteArray& privateKey);

    qsizetype size() const;

    // The process's keys: recipients' points and this device's own pairs.
    static ImportedKeys& shared();

private:
    struct Entry {
        QByteArray lookup;
        QByteArray privateKey;  // empty for a public key alone
        Shared key;
    };
    using Entries = std::list<Entry>;

    Shared find(const QByteArray& lookup, const QByteArray& privateKey);
    void keep(Entry entry);
    static QByteArray lookupFor(const QByteArray& publicKey, bool isPair);
    static void forget(Entry& entry);

    const qsizetype capacity_;
    mutable std::mutex mutex_;
    Entries entries_;  // most recently used first
    QHash<QByteArray, Entries::iterator> index_;
};

}  // namespace velto

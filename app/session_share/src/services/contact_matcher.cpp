#include "session_share/src/services/contact_matcher.h"

#include <algorithm>
#include <vector>

namespace velto {

namespace {

// One own contact found so far; most hold one number, so plain lists serve.
struct Accumulator {
    const ContactEntry* entry;
    QStringList numbers;
    QStringList digests;
    QList<int> positions;
    QList<PeerLabel> labels;
};

void addOnce(QList<int>& list, int value) {
    if (!list.contains(value)) list.append(value);
}

}  // namespace

QList<MutualContact> ContactMatcher::intersect(const OwnDigests& own, const ContactOwners& owners,
                                               const QList<QSet<QString>>& peerHashes,
                                               const QList<QMap<QString, QString>>& peerLabels) {
    if (peerHashes.isEmpty()) return {};
    std::vector<Accumulator> found;
    QHash<QString, size_t> byId;
    QList<int> positions;
    for (const auto& [digest, number] : own) {
        positions.clear();
        for (int p = 0; p < peerHashes.size(); ++p)
            if (peerHashes[p].contains(digest)) positions.append(p);
        if (positions.isEmpty()) continue;
        auto owner = owners.constFind(number);
        if (owner == owners.cend()) continue;
        auto slot = byId.constFind(owner->id);
        if (slot == byId.cend()) {
            slot = byId.insert(owner->id, found.size());
            found.push_back(Accumulator{&*owner, {}, {}, {}, {}});
        }
        Accumulator& acc = found[*slot];
        if (!acc.numbers.contains(number)) acc.numbers.append(number);
        if (!acc.digests.contains(digest)) acc.digests.append(digest);
        for (int p : positions) {
            addOnce(acc.positions, p);
            if (p >= peerLabels.size() || peerLabels[p].isEmpty()) continue;
            const QString label = peerLabels[p].value(digest).trimmed();
            if (label.isEmpty()) continue;
            const PeerLabel peerLabel{p, label};
            if (!acc.labels.contains(peerLabel)) acc.labels.append(peerLabel);
        }
    }

    // The display order, with each name's rank and lower-cased form worked out once.
    struct Key {
        int rank;
        QString lower;
        size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i) keys.push_back({found[i].entry->sortRank(), found[i].entry->name.toLower(), i});
    const auto before = [](const Key& a, const Key& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        return QString::compare(a.lower, b.lower, Qt::CaseSensitive) < 0;
    };
    // Own contacts are kept in display order, so the found ones mostly are already.
    if (!std::is_sorted(keys.begin(), keys.end(), before)) std::stable_sort(keys.begin(), keys.end(), before);

    QList<MutualContact> mutual;
    mutual.reserve(qsizetype(found.size()));
    for (const Key& key : keys) {
        Accumulator& acc = found[key.index];
        acc.numbers.sort();
        acc.digests.sort();
        std::sort(acc.positions.begin(), acc.positions.end());
        std::stable_sort(acc.labels.begin(), acc.labels.end(),
                         [](const PeerLabel& a, const PeerLabel& b) { return a.peer < b.peer; });
        mutual.append(MutualContact{.entry = *acc.entry,
                                    .numbers = std::move(acc.numbers),
                                    .digests = std::move(acc.digests),
                                    .peers = std::move(acc.positions),
                                    .labels = std::move(acc.labels)});
    }
    return mutual;
}

QMap<QString, QString> ContactMatcher::labelsForMutual(const OwnDigests& own, const ContactOwners& owners,
                                                       const QList<QSet<QString>>& peerHashes) {
    QMap<QString, QString> labels;
    for (const auto& [digest, number] : own) {
        const bool shared = std::any_of(peerHashes.begin(), peerHashes.end(),
                                        [&](const QSet<QString>& hashes) { return hashes.contains(digest); });
        if (!shared) continue;
        auto owner = owners.constFind(number);
        if (owner != owners.cend()) labels.insert(digest, owner->name);
    }
    return labels;
}

}  // namespace velto

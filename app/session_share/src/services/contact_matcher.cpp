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

OwnIndex::OwnIndex(const OwnDigests& own, const ContactOwners& owners) {
    digests_.reserve(own.size());
    QHash<QString, int> byId;
    for (const auto& [digest, number] : own) {
        int contact = -1;
        if (auto owner = owners.constFind(number); owner != owners.cend()) {
            auto known = byId.constFind(owner->id);
            if (known == byId.cend()) {
                known = byId.insert(owner->id, int(contacts_.size()));
                contacts_.push_back(Contact{&*owner, 0});
            }
            contact = *known;
        }
        digests_.push_back(Digest{digest, number, contact});
    }

    // The display order, with each name's rank and lower-cased form worked out once; contacts
    // of equal names keep the order in which their digests come.
    struct Key {
        int rank;
        QString lower;
        int index;
    };
    std::vector<Key> keys;
    keys.reserve(contacts_.size());
    for (size_t i = 0; i < contacts_.size(); ++i)
        keys.push_back({contacts_[i].entry->sortRank(), contacts_[i].entry->name.toLower(), int(i)});
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        return QString::compare(a.lower, b.lower, Qt::CaseSensitive) < 0;
    });
    // Equal names share a place, so that they stay in the order in which they are found.
    int place = -1;
    for (size_t k = 0; k < keys.size(); ++k) {
        if (k == 0 || keys[k].rank != keys[k - 1].rank || keys[k].lower != keys[k - 1].lower) ++place;
        contacts_[size_t(keys[k].index)].order = place;
    }
}

std::vector<char> OwnIndex::presenceIn(const QSet<QString>& peerHashes) const {
    std::vector<char> present(digests_.size(), 0);
    if (peerHashes.isEmpty()) return present;
    for (size_t i = 0; i < digests_.size(); ++i) present[i] = peerHashes.contains(digests_[i].digest) ? 1 : 0;
    return present;
}

QList<MutualContact> ContactMatcher::intersect(const OwnDigests& own, const ContactOwners& owners,
                                               const QList<QSet<QString>>& peerHashes,
                                               const QList<QMap<QString, QString>>& peerLabels) {
    if (peerHashes.isEmpty()) return {};
    const OwnIndex index(own, owners);
    std::vector<std::vector<char>> presence;
    for (const QSet<QString>& hashes : peerHashes) presence.push_back(index.presenceIn(hashes));
    return intersect(index, presence, peerLabels);
}

std::vector<QString> OwnIndex::labelsIn(const QMap<QString, QString>& peerLabels) const {
    std::vector<QString> labels;
    if (peerLabels.isEmpty()) return labels;
    labels.resize(digests_.size());
    for (size_t i = 0; i < digests_.size(); ++i)
        if (auto label = peerLabels.constFind(digests_[i].digest); label != peerLabels.cend())
            labels[i] = label->trimmed();
    return labels;
}

QList<MutualContact> ContactMatcher::intersect(const OwnIndex& own, const std::vector<std::vector<char>>& presence,
                                               const QList<QMap<QString, QString>>& peerLabels) {
    std::vector<std::vector<QString>> labels;
    for (const QMap<QString, QString>& peer : peerLabels) labels.push_back(own.labelsIn(peer));
    return intersect(own, presence, labels);
}

QList<MutualContact> ContactMatcher::intersect(const OwnIndex& own, const std::vector<std::vector<char>>& presence,
                                               const std::vector<std::vector<QString>>& peerLabels) {
    if (presence.empty()) return {};
    const int peers = int(presence.size());
    std::vector<int> slotOf(own.contacts_.size(), -1);
    std::vector<Accumulator> found;
    std::vector<int> orderOf;  // each found contact's display place
    QList<int> positions;
    for (size_t i = 0; i < own.digests_.size(); ++i) {
        positions.clear();
        for (int p = 0; p < peers; ++p)
            if (presence[size_t(p)][i]) positions.append(p);
        if (positions.isEmpty()) continue;
        const OwnIndex::Digest& digest = own.digests_[i];
        if (digest.contact < 0) continue;
        int& slot = slotOf[size_t(digest.contact)];
        if (slot < 0) {
            slot = int(found.size());
            found.push_back(Accumulator{own.contacts_[size_t(digest.contact)].entry, {}, {}, {}, {}});
            orderOf.push_back(own.contacts_[size_t(digest.contact)].order);
        }
        Accumulator& acc = found[size_t(slot)];
        if (!acc.numbers.contains(digest.number)) acc.numbers.append(digest.number);
        if (!acc.digests.contains(digest.digest)) acc.digests.append(digest.digest);
        for (int p : positions) {
            addOnce(acc.positions, p);
            if (size_t(p) >= peerLabels.size() || peerLabels[size_t(p)].empty()) continue;
            const QString& label = peerLabels[size_t(p)][i];
            if (label.isEmpty()) continue;
            const PeerLabel peerLabel{p, label};
            if (!acc.labels.contains(peerLabel)) acc.labels.append(peerLabel);
        }
    }

    std::vector<int> shown(found.size());
    for (size_t i = 0; i < shown.size(); ++i) shown[i] = int(i);
    const auto before = [&orderOf](int a, int b) { return orderOf[size_t(a)] < orderOf[size_t(b)]; };
    // Own digests mostly come in display order already.
    if (!std::is_sorted(shown.begin(), shown.end(), before)) std::stable_sort(shown.begin(), shown.end(), before);

    QList<MutualContact> mutual;
    mutual.reserve(qsizetype(found.size()));
    for (int index : shown) {
        Accumulator& acc = found[size_t(index)];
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
    const OwnIndex index(own, owners);
    std::vector<std::vector<char>> presence;
    for (const QSet<QString>& hashes : peerHashes) presence.push_back(index.presenceIn(hashes));
    return labelsForMutual(index, presence);
}

QMap<QString, QString> ContactMatcher::labelsForMutual(const OwnIndex& own,
                                                       const std::vector<std::vector<char>>& presence) {
    QMap<QString, QString> labels;
    for (size_t i = 0; i < own.digests_.size(); ++i) {
        const OwnIndex::Digest& digest = own.digests_[i];
        if (digest.contact < 0) continue;
        const bool shared =
            std::any_of(presence.begin(), presence.end(), [i](const std::vector<char>& peer) { return peer[i] != 0; });
        if (shared) labels.insert(digest.digest, own.contacts_[size_t(digest.contact)].entry->name);
    }
    return labels;
}

}  // namespace velto

#include "session_share/src/services/contact_matcher.h"

#include <algorithm>
#include <map>
#include <set>

namespace velto {

namespace {

struct Accumulator {
    ContactEntry entry;
    std::set<QString> numbers;
    std::set<QString> digests;
    std::map<int, QList<QString>> labels;  // position to its labels, in the order found
    std::set<int> positions;
};

QStringList listOf(const std::set<QString>& texts) { return QStringList(texts.begin(), texts.end()); }

}  // namespace

QList<MutualContact> ContactMatcher::intersect(const OwnDigests& own, const ContactOwners& owners,
                                               const QList<QSet<QString>>& peerHashes,
                                               const QList<QMap<QString, QString>>& peerLabels) {
    if (peerHashes.isEmpty()) return {};
    QList<Accumulator> found;
    QHash<QString, qsizetype> byId;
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
            found.append(Accumulator{*owner, {}, {}, {}, {}});
        }
        Accumulator& acc = found[*slot];
        acc.numbers.insert(number);
        acc.digests.insert(digest);
        for (int p : positions) {
            acc.positions.insert(p);
            if (p >= peerLabels.size()) continue;
            const QString label = peerLabels[p].value(digest).trimmed();
            if (label.isEmpty()) continue;
            QList<QString>& labels = acc.labels[p];
            if (!labels.contains(label)) labels.append(label);
        }
    }

    QList<MutualContact> mutual;
    mutual.reserve(found.size());
    for (const Accumulator& acc : found) {
        MutualContact contact{.entry = acc.entry,
                              .numbers = listOf(acc.numbers),
                              .digests = listOf(acc.digests),
                              .peers = QList<int>(acc.positions.begin(), acc.positions.end()),
                              .labels = {}};
        for (const auto& [p, labels] : acc.labels)
            for (const QString& label : labels) contact.labels.append(PeerLabel{p, label});
        mutual.append(std::move(contact));
    }
    std::stable_sort(mutual.begin(), mutual.end(), [](const MutualContact& a, const MutualContact& b) {
        return ContactEntry::compareForDisplay(a.entry, b.entry) < 0;
    });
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

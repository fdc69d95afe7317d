#pragma once
// The comparison itself: every own digest is looked up once in each peer's set, so one
// comparison costs own numbers times peers.
#include "device/src/contact_entry.h"
#include "session_share/src/models/match_result.h"
#include "session_share/src/services/contact_hasher.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <vector>

namespace velto {

// Each own normalised number to the first own contact that has it.
using ContactOwners = QHash<QString, ContactEntry>;

// The own digests made ready for many comparisons: each digest's number and contact looked up
// once, and the contacts' display order worked out once.
class OwnIndex {
public:
    OwnIndex() = default;
    OwnIndex(const OwnDigests& own, const ContactOwners& owners);

    qsizetype size() const { return qsizetype(digests_.size()); }
    // One flag per own digest, in their order: whether the peer's set holds it.
    std::vector<char> presenceIn(const QSet<QString>& peerHashes) const;
    // The peer's label of each own digest, in their order, trimmed; empty for a digest without
    // one, and no list at all for a peer without labels.
    std::vector<QString> labelsIn(const QMap<QString, QString>& peerLabels) const;

private:
    friend class ContactMatcher;
    struct Digest {
        QString digest;
        QString number;
        int contact = -1;  // into contacts_; -1 when the number has no owner
    };
    struct Contact {
        const ContactEntry* entry = nullptr;
        int order = 0;  // its place in display order, shared by equal names
    };
    std::vector<Digest> digests_;
    std::vector<Contact> contacts_;
};

class ContactMatcher {
public:
    // As below, with the peers' sets given as presence flags over the indexed own digests, and
    // their labels as OwnIndex::labelsIn gives them.
    static QList<MutualContact> intersect(const OwnIndex& own, const std::vector<std::vector<char>>& presence,
                                          const std::vector<std::vector<QString>>& peerLabels);
    static QList<MutualContact> intersect(const OwnIndex& own, const std::vector<std::vector<char>>& presence,
                                          const QList<QMap<QString, QString>>& peerLabels);
    static QMap<QString, QString> labelsForMutual(const OwnIndex& own, const std::vector<std::vector<char>>& presence);
    // The own contacts that some peer also has, in display order. The peer lists are indexed by
    // peer position; a contact with several matched numbers is listed once.
    static QList<MutualContact> intersect(const OwnDigests& own, const ContactOwners& owners,
                                          const QList<QSet<QString>>& peerHashes,
                                          const QList<QMap<QString, QString>>& peerLabels);
    // Digest to own contact name, for the own digests that any peer has.
    static QMap<QString, QString> labelsForMutual(const OwnDigests& own, const ContactOwners& owners,
                                                  const QList<QSet<QString>>& peerHashes);
};

}  // namespace velto

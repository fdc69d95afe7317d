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
#include <memory>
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
    friend class KeptComparison;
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
    // Each contact's digests, in their order: digestsByContact_ from digestStart_[contact] up to
    // digestStart_[contact + 1].
    std::vector<int> digestStart_;
    std::vector<int> digestsByContact_;
    // The digests' places in the order a QMap keeps its keys.
    std::vector<int> bySortedDigest_;
};

// The comparison kept from one frame to the next. When a peer's digests or labels change, only
// the rows of the own digests it has or had are worked out again, in place; the other rows stay
// as they are, their entries included. The rows are always what a comparison of the same peers
// from nothing gives.
class KeptComparison {
public:
    struct Peer {
        QString id;
        std::shared_ptr<const std::vector<char>> presence;   // as OwnIndex::presenceIn gives it
        std::shared_ptr<const std::vector<QString>> labels;  // as OwnIndex::labelsIn gives it
    };

    // Brings `mutual`, the rows of the last update (any rows after a reset), up to date with
    // the peers, in position order. A peer counts as changed when its presence or labels are
    // other objects than last time.
    void update(const OwnIndex& own, std::vector<Peer> peers, QList<MutualContact>& mutual);
    // Digest to own contact name, for the own digests that some peer has; kept up to date
    // with the rows, so that it changes only where that changed.
    const QMap<QString, QString>& labelsForMutual() const { return labels_; }
    // Forgets everything, as for other own digests.
    void reset();

private:
    using Key = std::pair<int, int>;  // display place, first matched own digest
    // What changed in one update.
    struct Touched {
        std::vector<char> dirty;    // by own contact: whether its row is to be worked out again
        std::vector<int> contacts;  // those contacts
        std::vector<int> flipped;   // own digests of a contact that went from no peer to some, or back
        void touch(const OwnIndex& own, std::vector<int>& holders, size_t digest, int change);
    };
    // Where each earlier peer is now (-1: gone) and where each peer was (-1: new); false when
    // the peers that stay changed order.
    bool mapPeers(const std::vector<Peer>& peers, std::vector<int>& newOf, std::vector<int>& oldOf) const;
    // Counts the peers' changes into the holders of each own digest.
    Touched touch(const OwnIndex& own, const std::vector<Peer>& peers, const std::vector<int>& newOf,
                  const std::vector<int>& oldOf);
    void relabel(const OwnIndex& own, const std::vector<int>& flipped);
    void placeRows(const OwnIndex& own, const std::vector<int>& dirtyContacts, QList<MutualContact>& mutual);
    void mergeRows(const OwnIndex& own, const std::vector<std::pair<Key, int>>& arriving,
                   const std::vector<char>& leaving, QList<MutualContact>& mutual);
    Key keyOf(const OwnIndex& own, int contact, int firstMatched) const;
    // Where the row of that key is, or would go; the rows' keys come from firstMatched_.
    qsizetype rowOf(const OwnIndex& own, int contact, int firstMatched) const;
    void fill(const OwnIndex& own, int contact, MutualContact& row) const;

    bool started_ = false;
    std::vector<Peer> peers_;
    std::vector<int> holders_;       // by own digest: how many peers have it
    std::vector<int> firstMatched_;  // by own contact: its first own digest some peer has, or -1
    std::vector<int> rowContact_;    // by row: its own contact
    QMap<QString, QString> labels_;
};

}  // namespace velto

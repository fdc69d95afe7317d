/*
 * Finds which own contacts share a digest with which peers, and keeps those rows up to date
 * between updates. OwnIndex gives each own digest a fixed position, so that a peer becomes plain
 * lists of flags and labels by position. KeptComparison::update then pairs old and new peers,
 * counts holders, renumbers peers in untouched rows and refills, drops or inserts the others. The
 * index points into the owners hash, so that hash must not change while the index is in use.
 */
#include "session_share/src/services/contact_matcher.h"

#include <algorithm>
#include <vector>

namespace velto {

namespace {

// Stands in for a missing label list, so that a reference can bind to it without a copy.
const std::vector<QString> noLabels;

}  // namespace

OwnIndex::OwnIndex(const OwnDigests& own, const ContactOwners& owners) {
    digests_.reserve(own.size());
    QHash<QString, int> byId;
    for (const auto& [digest, number] : own) {
        int contact = -1;
        if (auto owner = owners.constFind(number); owner != owners.cend()) {
            // Contacts are told apart by entry id, so two numbers whose owners carry the same id
            // lead to one contact, which keeps the pointer found first.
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
        // The sorted keys (0, "ann"), (0, "ann"), (1, "bob") get the places 0, 0, 1. Contacts that
        // share a place are later told apart by their first matched digest.
        if (k == 0 || keys[k].rank != keys[k - 1].rank || keys[k].lower != keys[k - 1].lower) ++place;
        contacts_[size_t(keys[k].index)].order = place;
    }

    // Counts go in one slot late, so that the running sum turns them into starts: contacts with 2,
    // 1 and 3 digests give 0, 2, 1, 3 and then 0, 2, 3, 6. The extra last slot lets every contact
    // read its end from the next start.
    digestStart_.assign(contacts_.size() + 1, 0);
    for (const Digest& digest : digests_)
        if (digest.contact >= 0) ++digestStart_[size_t(digest.contact) + 1];
    for (size_t c = 1; c < digestStart_.size(); ++c) digestStart_[c] += digestStart_[c - 1];
    digestsByContact_.resize(size_t(digestStart_.back()));
    std::vector<int> next(digestStart_.begin(), digestStart_.end() - 1);
    // Digests are walked in rising position, so each contact's positions come out rising too.
    // placeRows counts on this when it takes the first held digest it meets as the lowest.
    for (size_t i = 0; i < digests_.size(); ++i)
        if (digests_[i].contact >= 0) digestsByContact_[size_t(next[size_t(digests_[i].contact)]++)] = int(i);

    bySortedDigest_.resize(digests_.size());
    for (size_t i = 0; i < digests_.size(); ++i) bySortedDigest_[i] = int(i);
    // This must be the order QMap uses for its keys, as labelsIn walks both lists side by side.
    std::stable_sort(bySortedDigest_.begin(), bySortedDigest_.end(),
                     [this](int a, int b) { return digests_[size_t(a)].digest < digests_[size_t(b)].digest; });
}

std::vector<char> OwnIndex::presenceIn(const QSet<QString>& peerHashes) const {
    // The list has full length even for an empty set, since touch and fill index it without a size
    // check.
    std::vector<char> present(digests_.size(), 0);
    if (peerHashes.isEmpty()) return present;
    for (size_t i = 0; i < digests_.size(); ++i) present[i] = peerHashes.contains(digests_[i].digest) ? 1 : 0;
    return present;
}

std::vector<QString> OwnIndex::labelsIn(const QMap<QString, QString>& peerLabels) const {
    std::vector<QString> labels;
    if (peerLabels.isEmpty()) return labels;
    labels.resize(digests_.size());
    // Both in the map's order: one walk finds every label.
    auto label = peerLabels.cbegin();
    size_t next = 0;
    while (next < bySortedDigest_.size() && label != peerLabels.cend()) {
        const int own = bySortedDigest_[next];
        // A smaller label key belongs to no own digest and is passed over; a smaller own digest
        // has no label and stays empty.
        const int order = label.key().compare(digests_[size_t(own)].digest);
        if (order < 0) {
            ++label;
        } else if (order > 0) {
            ++next;
        } else {
            labels[size_t(own)] = label->trimmed();
            // Only the own side moves on, so a following own digest with the same text would get
            // the label as well.
            ++next;
        }
    }
    return labels;
}

void KeptComparison::reset() {
    // The caller's rows are not touched here; with started_ off, the next update clears them
    // before it compares.
    started_ = false;
    peers_.clear();
    holders_.clear();
    firstMatched_.clear();
    rowContact_.clear();
    labels_.clear();
}

KeptComparison::Key KeptComparison::keyOf(const OwnIndex& own, int contact, int firstMatched) const {
    // No two contacts share a key: equal names share the place, but a digest position belongs to
    // one contact at most.
    return {own.contacts_[size_t(contact)].order, firstMatched};
}

qsizetype KeptComparison::rowOf(const OwnIndex& own, int contact, int firstMatched) const {
    const Key key = keyOf(own, contact, firstMatched);
    // The rows hold no keys, so each is worked out from firstMatched_. The search is right only
    // while firstMatched_ holds, for each contact with a row, the value by which that row was
    // placed.
    const auto row = std::lower_bound(rowContact_.begin(), rowContact_.end(), key, [&](int c, const Key& wanted) {
        return keyOf(own, c, firstMatched_[size_t(c)]) < wanted;
    });
    return qsizetype(row - rowContact_.begin());
}

void KeptComparison::fill(const OwnIndex& own, int contact, MutualContact& row) const {
    // Cleared, not replaced: a row no one else holds keeps its lists' room.
    row.numbers.clear();
    row.digests.clear();
    row.peers.clear();
    row.labels.clear();
    const int* begin = own.digestsByContact_.data() + own.digestStart_[size_t(contact)];
    const int* end = own.digestsByContact_.data() + own.digestStart_[size_t(contact) + 1];
    for (const int* i = begin; i != end; ++i) {
        // A number no peer has stays out of the row, even when another number of the contact is
        // matched.
        if (holders_[size_t(*i)] == 0) continue;
        row.numbers.append(own.digests_[size_t(*i)].number);
        row.digests.append(own.digests_[size_t(*i)].digest);
    }
    for (size_t p = 0; p < peers_.size(); ++p) {
        const std::vector<char>& present = *peers_[p].presence;
        const std::vector<QString>& labels = peers_[p].labels ? *peers_[p].labels : noLabels;
        bool has = false;
        // The search below begins with this peer's own labels: one that names two numbers of the
        // contact "Mum" is listed once, while a second peer's "Mum" is added beside it.
        const qsizetype before = row.labels.size();
        for (const int* i = begin; i != end; ++i) {
            if (!present[size_t(*i)]) continue;
            has = true;
            if (labels.empty() || labels[size_t(*i)].isEmpty()) continue;
            const PeerLabel label{int(p), labels[size_t(*i)]};
            if (std::find(row.labels.cbegin() + before, row.labels.cend(), label) == row.labels.cend())
                row.labels.append(label);
        }
        if (has) row.peers.append(int(p));
    }
    // The two lists are sorted apart from each other, so the number and the digest at one index
    // need not belong together.
    row.numbers.sort();
    row.digests.sort();
}

bool KeptComparison::mapPeers(const std::vector<Peer>& peers, std::vector<int>& newOf, std::vector<int>& oldOf) const {
    // Earlier peers A, B, C and present peers A, C, D give newOf 0, -1, 1 and oldOf 0, 2, -1. An
    // earlier peer is paired once at most.
    newOf.assign(peers_.size(), -1);
    oldOf.assign(peers.size(), -1);
    for (size_t n = 0; n < peers.size(); ++n)
        for (size_t o = 0; o < peers_.size(); ++o)
            if (newOf[o] < 0 && peers_[o].id == peers[n].id) {
                newOf[o] = int(n);
                oldOf[n] = int(o);
                break;
            }
    int last = -1;
    for (int n : newOf) {
        if (n < 0) continue;
        // The peers that stay must keep rising positions. A, B turned into B, A gives 1, 0 and
        // fails, because renumbering alone would leave the peer lists inside untouched rows out of
        // order.
        if (n < last) return false;
        last = n;
    }
    return true;
}

void KeptComparison::Touched::touch(const OwnIndex& own, std::vector<int>& holders, size_t digest, int change) {
    int& count = holders[digest];
    const int contact = own.digests_[digest].contact;
    // Only a step between no holder and some counts as a flip, 0 to 1 or 1 to 0. A change of 0
    // means that just a label differs: the row becomes dirty and the count stays.
    if (contact >= 0 && change != 0 && (count == 0) != (count + change == 0)) flipped.push_back(int(digest));
    count += change;
    if (contact >= 0 && !dirty[size_t(contact)]) {
        dirty[size_t(contact)] = 1;
        contacts.push_back(contact);
    }
}

KeptComparison::Touched KeptComparison::touch(const OwnIndex& own, const std::vector<Peer>& peers,
                                              const std::vector<int>& newOf, const std::vector<int>& oldOf) {
    const size_t digestCount = own.digests_.size();
    Touched touched;
    touched.dirty.assign(own.contacts_.size(), 0);
    const auto labelAt = [](const std::vector<QString>& labels, size_t digest) -> const QString& {
        static const QString none;
        return labels.empty() ? none : labels[digest];
    };
    // Reads the earlier peers from peers_, so it has to run before update replaces them. Each one
    // that is gone gives back the digests it held.
    for (size_t o = 0; o < peers_.size(); ++o) {
        if (newOf[o] >= 0) continue;
        const std::vector<char>& gone = *peers_[o].presence;
        for (size_t i = 0; i < digestCount; ++i)
            if (gone[i]) touched.touch(own, holders_, i, -1);
    }
    for (size_t n = 0; n < peers.size(); ++n) {
        const Peer& now = peers[n];
        if (oldOf[n] < 0) {
            const std::vector<char>& come = *now.presence;
            for (size_t i = 0; i < digestCount; ++i)
                if (come[i]) touched.touch(own, holders_, i, 1);
            continue;
        }
        const Peer& before = peers_[size_t(oldOf[n])];
        // Compares the objects, not their contents. A list built anew with equal contents gets
        // past this test, but then no digest differs below and nothing is touched.
        const bool sameLabels = before.labels == now.labels;
        if (before.presence == now.presence && sameLabels) continue;
        const std::vector<char>& was = *before.presence;
        const std::vector<char>& is = *now.presence;
        const std::vector<QString>& wasLabelled = before.labels ? *before.labels : noLabels;
        const std::vector<QString>& isLabelled = now.labels ? *now.labels : noLabels;
        for (size_t i = 0; i < digestCount; ++i) {
            if (was[i] != is[i])
                touched.touch(own, holders_, i, is[i] ? 1 : -1);
            else if (is[i] && !sameLabels && labelAt(wasLabelled, i) != labelAt(isLabelled, i))
                touched.touch(own, holders_, i, 0);
        }
    }
    return touched;
}

void KeptComparison::relabel(const OwnIndex& own, const std::vector<int>& flipped) {
    for (int digest : flipped) {
        const OwnIndex::Digest& flip = own.digests_[size_t(digest)];
        // Looks at the final count, since one digest can flip twice in an update: its only holder
        // goes (1 to 0) and a new peer brings it back (0 to 1). The name then stays as it was, and
        // the map is not written to.
        if (holders_[size_t(digest)] == 0)
            labels_.remove(flip.digest);
        else if (!labels_.contains(flip.digest))
            labels_.insert(flip.digest, own.contacts_[size_t(flip.contact)].entry->name);
    }
}

void KeptComparison::update(const OwnIndex& own, std::vector<Peer> peers, QList<MutualContact>& mutual) {
    const auto restart = [&] {
        mutual.clear();
        peers_.clear();
        // These lists are sized and indexed by this very index, so an index over other digests
        // needs a reset first.
        holders_.assign(own.digests_.size(), 0);
        firstMatched_.assign(own.contacts_.size(), -1);
        rowContact_.clear();
        labels_.clear();
        started_ = true;
    };
    if (!started_) restart();
    // Peers keep their order of arrival, so a peer that stays moves only by those who came or
    // went before it.
    std::vector<int> newOf;
    std::vector<int> oldOf;
    if (!mapPeers(peers, newOf, oldOf)) {
        // With peers_ now empty, the second mapPeers cannot fail: it marks every peer as new, and
        // all rows are built from nothing.
        restart();
        mapPeers(peers, newOf, oldOf);
    }
    const Touched touched = touch(own, peers, newOf, oldOf);
    relabel(own, touched.flipped);

    // Rows no peer changed keep their lists, with positions moved past those who came or went.
    bool moved = false;
    for (size_t o = 0; o < newOf.size(); ++o) moved = moved || newOf[o] != int(o);
    if (moved)
        for (size_t r = 0; r < rowContact_.size(); ++r) {
            // A peer that went has made every contact it matched dirty, so the rows left here name
            // only peers that stay, and newOf gives no -1 for them.
            if (touched.dirty[size_t(rowContact_[r])]) continue;
            MutualContact& row = mutual[qsizetype(r)];
            // When A of A, B, C goes, newOf is -1, 0, 1, and a row with the peers 1, 2 now has 0,
            // 1.
            for (int& position : row.peers) position = newOf[size_t(position)];
            for (PeerLabel& label : row.labels) label.peer = newOf[size_t(label.peer)];
        }
    // Has to come before placeRows, because fill reads presence, labels and positions from peers_.
    peers_ = std::move(peers);
    placeRows(own, touched.contacts, mutual);
}

void KeptComparison::placeRows(const OwnIndex& own, const std::vector<int>& dirtyContacts, QList<MutualContact>& mutual) {
    // A row whose first matched digest stays keeps its place and is filled again there; the
    // rows that come, go or move follow.
    std::vector<int> firstNow(dirtyContacts.size(), -1);
    std::vector<char> leaving(own.contacts_.size(), 0);
    qsizetype leavingCount = 0;
    std::vector<int> coming;
    for (size_t d = 0; d < dirtyContacts.size(); ++d) {
        const int contact = dirtyContacts[d];
        for (int k = own.digestStart_[size_t(contact)]; k < own.digestStart_[size_t(contact) + 1]; ++k) {
            const int digest = own.digestsByContact_[size_t(k)];
            if (holders_[size_t(digest)] > 0) {
                firstNow[d] = digest;
                break;
            }
        }
        const int firstBefore = firstMatched_[size_t(contact)];
        // No row has moved yet and firstMatched_ is still the old one, so rowOf finds the row
        // where it stands.
        if (firstBefore >= 0 && firstBefore == firstNow[d]) {
            fill(own, contact, mutual[rowOf(own, contact, firstBefore)]);
            continue;
        }
        // A row whose first digest changes both leaves and comes. With digests 4 and 9, losing the
        // last holder of 4 while 9 is held takes it out at (place, 4) and puts it back at (place,
        // 9).
        if (firstBefore >= 0) {
            leaving[size_t(contact)] = 1;
            ++leavingCount;
        }
        if (firstNow[d] >= 0) coming.push_back(int(d));
    }
    // A few rows come or go in place; more are merged with the rest in one pass.
    constexpr qsizetype fewRows = 8;
    if (qsizetype(coming.size()) + leavingCount <= fewRows) {
        for (int contact : dirtyContacts)
            if (leaving[size_t(contact)]) {
                // Removal needs the old keys, so firstMatched_ is brought up to date only after
                // this loop. Both lists drop the same row, or later lookups would point at the
                // wrong contact.
                const qsizetype row = rowOf(own, contact, firstMatched_[size_t(contact)]);
                mutual.removeAt(row);
                rowContact_.erase(rowContact_.begin() + row);
            }
        for (size_t d = 0; d < dirtyContacts.size(); ++d) firstMatched_[size_t(dirtyContacts[d])] = firstNow[d];
        for (int d : coming) {
            const int contact = dirtyContacts[size_t(d)];
            const qsizetype row = rowOf(own, contact, firstNow[size_t(d)]);
            MutualContact made;
            made.entry = *own.contacts_[size_t(contact)].entry;
            fill(own, contact, made);
            mutual.insert(row, std::move(made));
            rowContact_.insert(rowContact_.begin() + row, contact);
        }
        return;
    }
    std::vector<std::pair<Key, int>> arriving;  // the coming rows' keys and contacts, in order
    arriving.reserve(coming.size());
    for (int d : coming) arriving.push_back({keyOf(own, dirtyContacts[size_t(d)], firstNow[size_t(d)]), dirtyContacts[size_t(d)]});
    std::sort(arriving.begin(), arriving.end());
    mergeRows(own, arriving, leaving, mutual);
    // The arriving contacts have rows by now, and rowOf in the loop below can find them only by
    // their new keys.
    for (size_t d = 0; d < dirtyContacts.size(); ++d) firstMatched_[size_t(dirtyContacts[d])] = firstNow[d];
    // The new rows are filled once every row has its place.
    for (const auto& [key, contact] : arriving) fill(own, contact, mutual[rowOf(own, contact, key.second)]);
}

void KeptComparison::mergeRows(const OwnIndex& own, const std::vector<std::pair<Key, int>>& arriving,
                               const std::vector<char>& leaving, QList<MutualContact>& mutual) {
    // Rows are moved out only when no other copy shares them. Writing access to a shared list
    // would first copy all of it, so there each staying row is copied through const access
    // instead.
    const bool ownRows = mutual.isDetached();
    QList<MutualContact> rows;
    rows.reserve(qsizetype(rowContact_.size() + arriving.size()));
    std::vector<int> contacts;
    contacts.reserve(rowContact_.size() + arriving.size());
    size_t next = 0;
    const auto addArriving = [&] {
        const int contact = arriving[next++].second;
        MutualContact made;
        made.entry = *own.contacts_[size_t(contact)].entry;
        rows.append(std::move(made));
        contacts.push_back(contact);
    };
    for (size_t r = 0; r < rowContact_.size(); ++r) {
        const int contact = rowContact_[r];
        if (leaving[size_t(contact)]) continue;
        // Arriving rows with a smaller key go in before this one, which keeps the merged list
        // sorted without sorting it again.
        const Key key = keyOf(own, contact, firstMatched_[size_t(contact)]);
        while (next < arriving.size() && arriving[next].first < key) addArriving();
        if (ownRows)
            rows.append(std::move(mutual[qsizetype(r)]));
        else
            rows.append(std::as_const(mutual)[qsizetype(r)]);
        contacts.push_back(contact);
    }
    while (next < arriving.size()) addArriving();
    // Both lists grew in step, so row r is again the row of contact rowContact_[r].
    mutual = std::move(rows);
    rowContact_ = std::move(contacts);
}

}  // namespace velto

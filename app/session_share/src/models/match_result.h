#pragma once
// What a comparison found: the own contacts that other participants also have, and who those
// participants are. A peer position is an index into `peers`.
#include "device/src/contact_entry.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velto {

struct PeerLabel {
    int peer = 0;  // peer position
    QString label;

    QString toString() const;
    bool operator==(const PeerLabel&) const = default;
};

size_t qHash(const PeerLabel& label, size_t seed = 0);

struct PeerSummary {
    QString name;
    int seat = 0;  // 0 for the host

    bool operator==(const PeerSummary&) const = default;
};

struct MutualContact {
    ContactEntry entry;      // this device's contact
    QStringList numbers;     // its own numbers that matched, sorted
    QStringList digests;     // their digests, sorted
    QList<int> peers;        // positions of the peers who have one of them, ascending
    QList<PeerLabel> labels; // what those peers call the contact, by position

    bool operator==(const MutualContact&) const = default;
};

struct MatchResult {
    QList<MutualContact> mutual;
    QList<PeerSummary> peers;

    static MatchResult empty() { return {}; }

    int mutualCount() const { return int(mutual.size()); }
    // "nobody yet", "Ana", "Ana and Ben", "Ana, Ben and Cy".
    QString peerNames() const;
    // "you and Ana both have", or with more peers "you share with Ana or Ben".
    QString sharedPhrase() const;
    // How many mutual contacts the peer at that position holds.
    int sharedCountWith(int position) const;

    bool operator==(const MatchResult&) const = default;
};

}  // namespace velto

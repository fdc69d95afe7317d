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

namespace velto {

// Each own normalised number to the first own contact that has it.
using ContactOwners = QHash<QString, ContactEntry>;

class ContactMatcher {
public:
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

#pragma once
// A session's first comparison of its own contacts with peers' digests, for tests and benchmarks:
// the own index, each peer's digests and labels looked up by own digest, and a fresh kept
// comparison over them, as a session builds them.
#include "session_share/src/services/contact_matcher.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace velto::test {

struct FirstComparison {
    KeptComparison kept;  // its labelsForMutual() are the names to send
    QList<MutualContact> mutual;
};

// The peers are at the positions of `peerHashes`; a peer past the end of `peerLabels` sent none.
inline FirstComparison compareFromNothing(const OwnDigests& own, const ContactOwners& owners,
                                          const QList<QSet<QString>>& peerHashes,
                                          const QList<QMap<QString, QString>>& peerLabels = {}) {
    const OwnIndex index(own, owners);
    std::vector<KeptComparison::Peer> peers;
    for (qsizetype p = 0; p < peerHashes.size(); ++p)
        peers.push_back(KeptComparison::Peer{
            .id = QString::number(p),
            .presence = std::make_shared<const std::vector<char>>(index.presenceIn(peerHashes[p])),
            .labels = std::make_shared<const std::vector<QString>>(index.labelsIn(peerLabels.value(p)))});
    FirstComparison first;
    first.kept.update(index, std::move(peers), first.mutual);
    return first;
}

}  // namespace velto::test

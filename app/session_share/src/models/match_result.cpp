#include "session_share/src/models/match_result.h"

#include <QHashFunctions>

namespace velto {

QString PeerLabel::toString() const {
    return QStringLiteral("PeerLabel(") + QString::number(peer) + QStringLiteral(", ") + label + QStringLiteral(")");
}

size_t qHash(const PeerLabel& label, size_t seed) { return qHashMulti(seed, label.peer, label.label); }

namespace {

QStringList namesOf(const QList<PeerSummary>& peers) {
    QStringList names;
    for (const PeerSummary& peer : peers) names.append(peer.name);
    return names;
}

}  // namespace

QString MatchResult::peerNames() const {
    QStringList names = namesOf(peers);
    if (names.isEmpty()) return QStringLiteral("nobody yet");
    if (names.size() == 1) return names.first();
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString MatchResult::sharedPhrase() const {
    if (peers.size() >= 2) return QStringLiteral("you share with ") + namesOf(peers).join(QStringLiteral(" or "));
    return QStringLiteral("you and ") + peerNames() + QStringLiteral(" both have");
}

int MatchResult::sharedCountWith(int position) const {
    int count = 0;
    for (const MutualContact& contact : mutual)
        if (contact.peers.contains(position)) ++count;
    return count;
}

}  // namespace velto

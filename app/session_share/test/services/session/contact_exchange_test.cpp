// The contact comparison of a session driven alone, through a room of the test's own: what it
// finds after any run of frames, and what one frame costs once many devices are in.
#include "fake_session_room.h"
#include "session_share/src/services/contact_hasher.h"
#include "session_share/src/services/contact_matcher.h"
#include "session_share/src/services/session/contact_exchange.h"
#include "tests/support/least_time.h"
#include "toolkit_core/src/tasks.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <algorithm>
#include <limits>
#include <memory>

namespace velto {
namespace {

using F = SessionFrame;

const QByteArray& testSalt() {
    static const QByteArray salt(ContactHasher::saltSize, 'x');
    return salt;
}

QCoro::Task<bool> fillWith(VCardContactsRepository& source, QString text) {
    source.usePickedText(std::move(text));
    co_return true;
}

struct Card {
    QString name;
    QStringList numbers;
};

// The comparison worked out plainly from nothing, which the kept one is held to: each own
// contact that some peer has, once, in display order (equal names in the order of their first
// shared number), with its shared numbers, their digests, the peers who have one and what those
// peers call it.
QList<MutualContact> mutualFromNothing(const OwnDigests& own, const ContactOwners& owners,
                                       const QList<QSet<QString>>& peerHashes,
                                       const QList<QMap<QString, QString>>& peerLabels) {
    QList<MutualContact> found;
    QHash<QString, qsizetype> rowOf;  // by contact id
    QList<QStringList> sharedDigests;  // by row, in own order
    for (const auto& [digest, number] : own) {
        const auto owner = owners.constFind(number);
        if (owner == owners.cend()) continue;
        QList<int> holders;
        for (qsizetype p = 0; p < peerHashes.size(); ++p)
            if (peerHashes[p].contains(digest)) holders.append(int(p));
        if (holders.isEmpty()) continue;
        auto row = rowOf.constFind(owner->id);
        if (row == rowOf.cend()) {
            row = rowOf.insert(owner->id, found.size());
            found.append(MutualContact{.entry = *owner, .numbers = {}, .digests = {}, .peers = {}, .labels = {}});
            sharedDigests.append(QStringList());
        }
        MutualContact& contact = found[*row];
        contact.numbers.append(number);
        contact.digests.append(digest);
        sharedDigests[*row].append(digest);
        for (int p : holders)
            if (!contact.peers.contains(p)) contact.peers.append(p);
    }
    for (qsizetype row = 0; row < found.size(); ++row) {
        MutualContact& contact = found[row];
        std::sort(contact.peers.begin(), contact.peers.end());
        for (int p : contact.peers)
            for (const QString& digest : sharedDigests[row]) {
                if (p >= peerLabels.size() || !peerHashes[p].contains(digest)) continue;
                const QString label = peerLabels[p].value(digest).trimmed();
                if (!label.isEmpty() && !contact.labels.contains(PeerLabel{p, label})) contact.labels.append(PeerLabel{p, label});
            }
        contact.numbers.sort();
        contact.digests.sort();
    }
    std::stable_sort(found.begin(), found.end(), [](const MutualContact& a, const MutualContact& b) {
        return ContactEntry::displaysBefore(a.entry, b.entry);
    });
    return found;
}

// Digest to own contact name, for the own digests that some peer has.
QMap<QString, QString> labelsFromNothing(const OwnDigests& own, const ContactOwners& owners,
                                         const QList<QSet<QString>>& peerHashes) {
    QMap<QString, QString> labels;
    for (const auto& [digest, number] : own) {
        const auto owner = owners.constFind(number);
        if (owner == owners.cend()) continue;
        for (const QSet<QString>& peer : peerHashes)
            if (peer.contains(digest)) labels.insert(digest, owner->name);
    }
    return labels;
}

// A contact exchange over its own room, with the given own contacts loaded.
struct Exchange : ContactExchangeHost {
    FakeSessionRoom room;
    QObject owner;
    std::unique_ptr<ContactExchange> contacts;

    qint64 ownUserId() const override { return 0; }
    bool sharesNames() const override { return true; }
    std::optional<QString> sessionSalt() const override { return ContactHasher::encodeSalt(testSalt()); }
    void showLoadingContacts() override {}
    void showContactsPhase() override {}

    explicit Exchange(const QList<Card>& cards) {
        QString vcards;
        for (const Card& card : cards) {
            vcards += QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:") + card.name + u'\n';
            for (const QString& number : card.numbers) vcards += QStringLiteral("TEL:") + number + u'\n';
            vcards += QStringLiteral("END:VCARD\n");
        }
        ContactExchange::Setup setup;
        setup.contactsFile = [vcards](VCardContactsRepository& source) { return fillWith(source, vcards); };
        contacts = std::make_unique<ContactExchange>(room, *this, &owner, std::move(setup));
        waitForTask(contacts->loadContacts());
    }

    // The comparison worked out from nothing over the seats as they stand.
    MatchResult fromScratch() const {
        const ContactHasher hasher(testSalt());
        ContactOwners owners;
        QStringList numbers;
        for (const ContactEntry& entry : contacts->ownEntries())
            for (const QString& number : entry.numbers)
                if (!owners.contains(number)) {
                    owners.insert(number, entry);
                    numbers.append(number);
                }
        const OwnDigests own = hasher.digestAll(numbers);
        QList<QSet<QString>> sets;
        QList<QMap<QString, QString>> labels;
        MatchResult result;
        for (const Participant& peer : room.seating.all()) {
            if (!peer.isReady()) continue;
            sets.append(*peer.hashes);
            labels.append(peer.labels);
            result.peers.append(PeerSummary{.name = peer.name, .seat = Seating::seatFor(peer.id)});
        }
        result.mutual = mutualFromNothing(own, owners, sets, labels);
        lastLabelsFromScratch = labelsFromNothing(own, owners, sets);
        return result;
    }
    mutable QMap<QString, QString> lastLabelsFromScratch;
};

QString digestOf(const QString& number) { return ContactHasher(testSalt()).digest(number); }

QString numberOf(int n) { return QStringLiteral("+1555%1").arg(n, 7, 10, QChar(u'0')); }

// Frames of every kind in a random order, each compared with the comparison worked out from
// nothing: peers come, send digests and labels, send them again, leave and come back.
TEST(ContactExchangePart, AfterAnyRunOfFramesFindsWhatAComparisonFromNothingFinds) {
    QRandomGenerator random(179);
    const QStringList names{"Ana", "ana", "Ben", "", "4 Seasons", "Cy", "Ana", "Zoe", "+15550000001"};
    QList<Card> cards;
    for (int c = 0; c < 40; ++c) {
        Card card{names[c % names.size()], {numberOf(c)}};
        if (c % 5 == 0) card.numbers.append(numberOf(100 + c));
        if (c % 7 == 0) card.numbers.append(numberOf(c + 1));  // also another contact's number
        cards.append(card);
    }
    Exchange exchange(cards);
    ContactExchange& contacts = *exchange.contacts;
    const QStringList seats{"p1", "p2", "p3", "p4", "p5", "p6"};
    const QStringList labelTexts{"Mum", " Annie ", "  ", "", "Dr Cy"};

    for (int step = 0; step < 400; ++step) {
        const QString seat = seats[int(random.bounded(seats.size()))];
        Participant* peer = exchange.room.seating.find(seat);
        switch (random.bounded(6)) {
        case 0:
        case 1: {
            QStringList digests;
            const int count = int(random.bounded(30));
            for (int d = 0; d < count; ++d) digests.append(digestOf(numberOf(int(random.bounded(160)))));
            contacts.take(F::Digest{.from = seat, .hashes = digests}, true, seat);
            break;
        }
        case 2: {
            if (!peer || !peer->hashes) break;
            QMap<QString, QString> labels;
            for (const QString& digest : *peer->hashes)
                if (random.bounded(2)) labels.insert(digest, labelTexts[int(random.bounded(labelTexts.size()))]);
            contacts.take(F::Labels{.from = seat, .labels = labels}, true, seat);
            break;
        }
        case 3:
            if (peer) peer->present = false;
            break;
        case 4:
            // Back again: as the host tells, with its digests to come.
            if (peer) {
                peer->present = true;
                peer->hashes.reset();
                peer->labels.clear();
                contacts.forget(seat);
            }
            break;
        case 5:
            if (peer) peer->present = true;
            break;
        }
        contacts.recompute();
        const MatchResult expected = exchange.fromScratch();
        ASSERT_EQ(contacts.result().value_or(MatchResult::empty()), expected) << "step " << step;
        ASSERT_EQ(contacts.lastLabels(), exchange.lastLabelsFromScratch) << "step " << step;
    }
}

// With eleven devices of 10,000 contacts each in, a frame of one digest from a twelfth, a
// contact the others have too, costs about what it costs when that device is the only one:
// only its digests are compared again.
TEST(ContactExchangeCost, OneFrameCostsAboutTheSameWithElevenDevicesInAsWithNone) {
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the cost of one frame is measured in optimised builds";
#endif
    constexpr int contactCount = 10000;
    QList<Card> cards;
    for (int n = 0; n < contactCount; ++n) cards.append(Card{QStringLiteral("Person %1").arg(n), {numberOf(n)}});
    const auto oneFrameNanos = [](Exchange& exchange) {
        int run = 0;
        return leastNanos(5, [&] {
            exchange.contacts->take(F::Digest{.from = "p99", .hashes = {digestOf(numberOf(5000 + run++))}}, true, "p99");
            exchange.contacts->recompute();
        });
    };

    Exchange alone(cards);
    const qint64 withNone = oneFrameNanos(alone);

    Exchange crowded(cards);
    const ContactHasher hasher(testSalt());
    for (int p = 1; p <= 11; ++p) {
        const QString seat = QStringLiteral("p%1").arg(p);
        QStringList digests;
        QMap<QString, QString> labels;
        for (int n = 0; n < contactCount; ++n) {
            digests.append(hasher.digest(numberOf(p * 1000 + n)));
            labels.insert(digests.last(), QStringLiteral("Friend %1").arg(n));
        }
        crowded.contacts->take(F::Digest{.from = seat, .hashes = digests}, true, seat);
        crowded.contacts->take(F::Labels{.from = seat, .labels = labels}, true, seat);
        crowded.contacts->recompute();
    }
    ASSERT_EQ(crowded.contacts->result()->mutual.size(), contactCount - 1000);
    const qint64 withEleven = oneFrameNanos(crowded);
    EXPECT_EQ(*crowded.contacts->result(), crowded.fromScratch());
    EXPECT_LT(withEleven, 5 * withNone) << "with eleven in " << withEleven / 1000 << " us, with none "
                                        << withNone / 1000 << " us";
}

}  // namespace
}  // namespace velto

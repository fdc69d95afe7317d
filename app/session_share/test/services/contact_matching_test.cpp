// Digests under a session's salt, and the comparison of own contacts with the peers' digests.
#include "session_share/src/services/contact_hasher.h"
#include "session_share/src/services/contact_matcher.h"
#include "tests/support/first_comparison.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace velto {
namespace {

// Photo and info stay empty, so two entries made here differ only by id, name and numbers.
ContactEntry entry(const QString& id, const QString& name, QStringList numbers) {
    return ContactEntry{.id = id, .name = name, .numbers = std::move(numbers), .photo = {}, .info = {}};
}

// The own side of a comparison, built the way the controller builds it.
struct Own {
    // The fixed salt makes digests repeatable. Every digest a test compares with this side must
    // come from this same hasher, as a digest made under another salt matches nothing.
    ContactHasher hasher{QByteArray(32, 'x')};
    ContactOwners owners;
    OwnDigests digests;

    // Gives each number one owner, the first entry that lists it, and digests each number once in
    // first-seen order. With Ana holding ...01, ...02, ...03 and Ben holding ...02, ...04, the
    // digested list is ...01, ...02, ...03, ...04, and ...02 leads to Ana.
    explicit Own(const QList<ContactEntry>& entries) {
        QStringList numbers;
        for (const ContactEntry& e : entries)
            for (const QString& number : e.numbers)
                if (!owners.contains(number)) {
                    // The map and the list grow together, so each number that is digested also has
                    // an owner to be found by.
                    owners.insert(number, e);
                    numbers.append(number);
                }
        digests = hasher.digestAll(numbers);
    }

    // A peer is known by its index in peerHashes, and the labels at the same index are that
    // peer's. The labels may be left out altogether.
    test::FirstComparison compare(const QList<QSet<QString>>& peerHashes,
                                  const QList<QMap<QString, QString>>& peerLabels = {}) const {
        return test::compareFromNothing(digests, owners, peerHashes, peerLabels);
    }

    // Stands in for what a device with these numbers would send. The result is a set, so the order
    // and repeats of the numbers given here carry no meaning.
    QSet<QString> peer(const QStringList& numbers) const {
        QSet<QString> set;
        for (const QString& number : numbers) set.insert(hasher.digest(number));
        return set;
    }
};

TEST(ContactHasher, DigestsFollowTheSalt) {
    const ContactHasher one(ContactHasher::newSalt());
    // Sends the salt through its text form and back, so equal digests below show that nothing of
    // the salt was lost on the way.
    const ContactHasher same(ContactHasher::decodeSalt(ContactHasher::encodeSalt(QByteArray(32, 'x'))));
    const ContactHasher again(QByteArray(32, 'x'));
    const QString number = QStringLiteral("+15551234567");

    EXPECT_EQ(same.digest(number), again.digest(number));
    EXPECT_NE(one.digest(number), again.digest(number));
    EXPECT_NE(again.digest(number), again.digest(QStringLiteral("+15551234568")));
    const QString digest = again.digest(number);
    // 24 characters ending in two padding signs are the base64 form of 16 bytes.
    EXPECT_EQ(digest.size(), 24);
    EXPECT_TRUE(digest.endsWith(QStringLiteral("==")));
    EXPECT_TRUE(ContactHasher::looksLikeDigest(digest));

    // The numbers go in out of sorted order, so a digestAll that sorted them would fail here. Each
    // pair holds the digest first and the number second.
    const OwnDigests all = again.digestAll({QStringLiteral("+2"), QStringLiteral("+1")});
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].second, QStringLiteral("+2"));
    EXPECT_EQ(all[1].first, again.digest(QStringLiteral("+1")));
}

TEST(ContactHasher, OnlyDigestShapedTextsPass) {
    // Each text breaks the shape in one way: length, missing or misplaced padding, or a character
    // outside the URL-safe alphabet. The letter written as \xc5\x81 is U+0141, whose low byte
    // equals 'A', so a check that narrowed characters to eight bits would let it through. In the
    // last text the literal is split because the A's after \x81 would otherwise be read as more
    // hex digits.
    for (const char* text : {"", "short==", "AAAAAAAAAAAAAAAAAAAAAA=", "AAAAAAAAAAAAAAAAAAAAA+==",
                             "AAAAAAAAAAAAAAAAAAAAAAAA", "AAAAAAAAAAAAAAAAAAAAAA==x", "AAAAAAAAAA=AAAAAAAAAAA==",
                             "AAAAAAAAAAAAAAAAAAAAA/==", "AAAAAAAAAAAAAAAAAAAAA\x7f==", "AAAAAAAAAAAAAAAAAAAAA\xc5\x81==",
                             "\xc5\x81" "AAAAAAAAAAAAAAAAAAAAA=="})
        EXPECT_FALSE(ContactHasher::looksLikeDigest(QString::fromUtf8(text))) << text;
    // Covers both signs of the alphabet and the ends of its ranges: 22 characters and then the
    // padding.
    EXPECT_TRUE(ContactHasher::looksLikeDigest(QStringLiteral("Az09-_AAAAAAAAAAAAAAAA==")));
}

// Ana's ...03 is with no peer and must not show up. Her ...01 is with both peers and ...02 with
// peer 0 only, yet she takes one row, and peer 0 is listed once although it matches two of her
// numbers.
TEST(ContactComparison, ListsEachContactOnceWithItsMatchedNumbers) {
    const Own own({entry("1", "Ana", {"+15550000001", "+15550000002", "+15550000003"}),
                   entry("2", "Ben", {"+15550000002", "+15550000004"})});
    const QSet<QString> peer0 = own.peer({"+15550000002", "+15550000001"});
    const QSet<QString> peer1 = own.peer({"+15550000004", "+15550000001"});
    const QList<MutualContact> mutual = own.compare({peer0, peer1}).mutual;

    ASSERT_EQ(mutual.size(), 2);
    EXPECT_EQ(mutual[0].entry.name, QStringLiteral("Ana"));
    EXPECT_EQ(mutual[0].numbers, (QStringList{"+15550000001", "+15550000002"}));
    // Digests are sorted by their own text and numbers by theirs, so the two lists don't run in
    // parallel: digests[0] need not belong to numbers[0].
    QStringList digests{own.hasher.digest("+15550000001"), own.hasher.digest("+15550000002")};
    digests.sort();
    EXPECT_EQ(mutual[0].digests, digests);
    EXPECT_EQ(mutual[0].peers, (QList<int>{0, 1}));
    // The shared number belongs to Ana, the first with it: Ben is mutual for his own number only.
    EXPECT_EQ(mutual[1].entry.name, QStringLiteral("Ben"));
    EXPECT_EQ(mutual[1].numbers, (QStringList{"+15550000004"}));
    EXPECT_EQ(mutual[1].peers, (QList<int>{1}));

    EXPECT_TRUE(own.compare({}).mutual.isEmpty());
    // With peer1 alone only ...01 and ...04 are shared, so the map leaves out Ana's other two
    // numbers. It gives the own side's names for the digests, not the peers' labels.
    EXPECT_EQ(own.compare({peer1}).kept.labelsForMutual(), (QMap<QString, QString>{{own.hasher.digest("+15550000001"), "Ana"},
                                                                    {own.hasher.digest("+15550000004"), "Ben"}}));
}

// Labels are trimmed before they are judged. Peer 0's blank label for the first number drops out
// and leaves "Mum". Peer 1's " Annie " and "Annie" become the same text and are kept once.
TEST(ContactComparison, KeepsTheLabelsThatSaySomethingInPeerOrder) {
    const Own own({entry("1", "Ana", {"+15550000001", "+15550000002"})});
    const QString first = own.hasher.digest("+15550000001");
    const QString second = own.hasher.digest("+15550000002");
    const QSet<QString> both = own.peer({"+15550000001", "+15550000002"});
    const QList<QMap<QString, QString>> labels{
        {{first, "  "}, {second, "Mum"}},
        {{first, " Annie "}, {second, "Annie"}},
    };
    const QList<MutualContact> mutual = own.compare({both, both}, labels).mutual;
    ASSERT_EQ(mutual.size(), 1);
    EXPECT_EQ(mutual[0].labels, (QList<PeerLabel>{{0, "Mum"}, {1, "Annie"}}));
    EXPECT_EQ(mutual[0].labels[1].toString(), QStringLiteral("PeerLabel(1, Annie)"));
}

// The entries are given in exactly the reverse of the expected order, so neither input order nor
// id order can pass. The entry named "+15550000001" has its own number for a name and goes after
// the name that starts with a digit.
TEST(ContactComparison, SortsNamesBeforeDigitsBeforeNumbers) {
    const Own own({entry("a", "+15550000001", {"+15550000001"}), entry("b", "4 Seasons", {"+15550000002"}),
                   entry("c", "zoe", {"+15550000003"}), entry("d", "Adam", {"+15550000004"})});
    const QSet<QString> all = own.peer({"+15550000001", "+15550000002", "+15550000003", "+15550000004"});
    QStringList names;
    for (const MutualContact& contact : own.compare({all}).mutual)
        names.append(contact.entry.name);
    EXPECT_EQ(names, (QStringList{"Adam", "zoe", "4 Seasons", "+15550000001"}));
}

// The list of names joins with "and", while the phrase for two or more peers joins with "or",
// since a contact counts as shared when just one of them has it. No peers at all still gives a
// readable text.
TEST(MatchResult, SaysWhoThePeersAre) {
    struct Case {
        QStringList names;
        QString peerNames;
        QString phrase;
    };
    const std::vector<Case> cases{
        {{}, "nobody yet", "you and nobody yet both have"},
        {{"Ana"}, "Ana", "you and Ana both have"},
        {{"Ana", "Ben"}, "Ana and Ben", "you share with Ana or Ben"},
        {{"Ana", "Ben", "Cy"}, "Ana, Ben and Cy", "you share with Ana or Ben or Cy"},
    };
    for (const Case& c : cases) {
        MatchResult result;
        // The size is read before the append, so the seats run 0, 1, 2 in the order of the names.
        for (const QString& name : c.names) result.peers.append(PeerSummary{name, int(result.peers.size())});
        EXPECT_EQ(result.peerNames(), c.peerNames);
        EXPECT_EQ(result.sharedPhrase(), c.phrase);
    }

    // Only the mutual list is filled here, so the counts must come from each contact's peers and
    // not from the list of peers. Index 0 occurs in one contact, index 1 in both, and index 2 in
    // neither, which gives 0 and not an error.
    MatchResult counted;
    MutualContact both;
    both.peers = {0, 1};
    MutualContact one;
    one.peers = {1};
    counted.mutual = {both, one};
    EXPECT_EQ(counted.sharedCountWith(0), 1);
    EXPECT_EQ(counted.sharedCountWith(1), 2);
    EXPECT_EQ(counted.sharedCountWith(2), 0);
    // Counts contacts, not contact and peer pairs: two here, though the counts by peer add up to
    // three.
    EXPECT_EQ(counted.mutualCount(), 2);
}

}  // namespace
}  // namespace velto

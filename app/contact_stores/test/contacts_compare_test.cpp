// The comparison of two contact lists over the worked examples.
#include "contact_stores/src/contacts_compare.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// ContactsCompare::compute takes two lists and sorts their contacts into same, named differently,
// only in A and only in B. These tests feed it small lists built from three fixed numbers and read
// the result, with no service or stored state. Contacts are linked by a shared number, or by name
// where neither has one. Most tests give the two sides different ids, so a match cannot come from
// the id.
const QString P = "+15550000001";
const QString Q = "+15550000002";
const QString R = "+15550000003";

ContactEntry person(const QString& id, const QString& name, QStringList numbers = {}) {
    return ContactEntry{id, name, std::move(numbers), std::nullopt, std::nullopt};
}

// Keeps the order of the list, so a comparison with it checks the sorting as well as the members.
QStringList idsOf(const QList<ContactEntry>& entries) {
    QStringList ids;
    for (const ContactEntry& entry : entries) ids.append(entry.id);
    return ids;
}

TEST(ContactsCompare, IdenticalListsHaveNoDifferences) {
    // Cid has no number and still counts among the three that match.
    const QList<ContactEntry> list{person("1", "Ann", {P}), person("2", "Bob", {Q}), person("3", "Cid")};
    const ContactsCompare result = ContactsCompare::compute(list, list);
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(result.same, 3);
}

TEST(ContactsCompare, ANameChangedOnTheOtherSide) {
    const ContactsCompare result = ContactsCompare::compute({person("a", "Ann", {P})}, {person("b", "Anne", {P})});
    ASSERT_EQ(result.namedDifferently.size(), 1);
    EXPECT_EQ(result.namedDifferently[0].number, P);
    EXPECT_EQ(result.namedDifferently[0].a.name, "Ann");
    EXPECT_EQ(result.namedDifferently[0].b.name, "Anne");
    EXPECT_TRUE(result.onlyInA.isEmpty());
    EXPECT_TRUE(result.onlyInB.isEmpty());
    EXPECT_EQ(result.same, 0);
    EXPECT_EQ(result.differences(), 1);
}

TEST(ContactsCompare, TheSearchGoesOnToTheSameNameElseLinksTheLastNumber) {
    const QList<ContactEntry> a{person("a", "Ann", {P, Q})};
    // P leads to Anna first, but the search goes on and Q finds the equal name, so the pair counts
    // as the same.
    const ContactsCompare same = ContactsCompare::compute(a, {person("b1", "Anna", {P}), person("b2", "Ann", {Q})});
    EXPECT_EQ(same.same, 1);
    EXPECT_TRUE(same.namedDifferently.isEmpty());

    // No name agrees this time, so the last shared number, Q, decides: Ann is paired with Cid, not
    // Bob.
    const ContactsCompare renamed = ContactsCompare::compute(a, {person("b1", "Bob", {P}), person("b2", "Cid", {Q})});
    ASSERT_EQ(renamed.namedDifferently.size(), 1);
    EXPECT_EQ(renamed.namedDifferently[0].number, Q);
    EXPECT_EQ(renamed.namedDifferently[0].b.name, "Cid");
}

TEST(ContactsCompare, OneSharedNumberKeepsABContactAndNamelessOnesMatchByName) {
    // Bob also has R, which A lacks, but sharing P is enough to keep him out of the B-only list.
    const ContactsCompare shared = ContactsCompare::compute({person("a", "Ann", {P})}, {person("b", "Bob", {P, R})});
    EXPECT_TRUE(shared.onlyInB.isEmpty());

    // Spaces around the name and letter case are ignored.
    const ContactsCompare nameless = ContactsCompare::compute({person("a", "  ann ")}, {person("b", "Ann")});
    EXPECT_EQ(nameless.same, 1);
    EXPECT_TRUE(nameless.isEmpty());

    // Matching by name needs both sides to be without numbers; here one has Q, so the equal names
    // do not meet.
    const ContactsCompare mixed = ContactsCompare::compute({person("a", "Ann")}, {person("b", "Ann", {Q})});
    EXPECT_EQ(idsOf(mixed.onlyInA), QStringList{"a"});
    EXPECT_EQ(idsOf(mixed.onlyInB), QStringList{"b"});
}

TEST(ContactsCompare, OneSideEmptyAndTheDisplayOrder) {
    // The third entry is named by its own number. A plain character sort would put "+" ahead of
    // the letters, but the display order places it after the real names.
    const QList<ContactEntry> phone{person("3", P, {P}), person("2", "bob", {Q}), person("1", "Ann", {R})};
    const ContactsCompare result = ContactsCompare::compute(phone, {});
    EXPECT_EQ(idsOf(result.onlyInA), QStringList({"1", "2", "3"}));
    EXPECT_EQ(ContactsCompare::compute({}, phone).onlyInB.size(), 3);
}

}  // namespace
}  // namespace velto

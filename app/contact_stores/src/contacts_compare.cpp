/*
 * Indexes B once, then judges each contact of A against that index and each contact of B against
 * plain sets gathered from A. A contact of A ends up in exactly one of onlyInA, same and
 * namedDifferently; a contact of B is only tested for onlyInB, so one contact of B can be the
 * partner of several in A. The index holds positions in b, not copies.
 */
#include "contact_stores/src/contacts_compare.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace velto {

namespace {

// B's contacts by number, in B's order; B's names without a number.
struct IndexOfB {
    // Positions in b, ascending; names[i] is the compared name of b[i].
    QHash<QString, QList<qsizetype>> holders;
    QSet<QString> numberless;
    QList<QString> names;
};

IndexOfB indexOf(const QList<ContactEntry>& b) {
    IndexOfB index;
    index.names.reserve(b.size());
    for (qsizetype i = 0; i < b.size(); ++i) {
        index.names.append(ContactsCompare::nameOf(b[i]));
        if (b[i].numbers.isEmpty()) index.numberless.insert(index.names.last());
        for (const QString& number : b[i].numbers) {
            QList<qsizetype>& holders = index.holders[number];
            // Positions arrive in ascending order, so looking at the last one is enough to enter a
            // contact once per number: numbers {5, 5} at position 3 give [3].
            if (holders.isEmpty() || holders.last() != i) holders.append(i);
        }
    }
    return index;
}

// The contact of B that shares a number with `x`, the one of the same name where there is one;
// and the number that links them.
struct Partner {
    // Points into the numbers of the contact searched for, so it must not outlive that contact.
    // Null exactly when index is -1.
    const QString* linking = nullptr;
    qsizetype index = -1;
};

Partner partnerIn(const IndexOfB& inB, const ContactEntry& x, const QString& name) {
    Partner partner;
    // A holder of the same name ends the search; until then a later shared number replaces an
    // earlier one. If Ann's first number is Bob's and her second is Ann's in B, the partner is
    // Ann, and she counts as the same.
    for (const QString& number : x.numbers) {
        const auto holders = inB.holders.constFind(number);
        if (holders == inB.holders.constEnd()) continue;
        const auto named = std::find_if(holders->begin(), holders->end(),
                                        [&](qsizetype i) { return inB.names[i] == name; });
        partner.linking = &number;
        partner.index = named != holders->end() ? *named : holders->first();
        if (inB.names[partner.index] == name) break;
    }
    return partner;
}

}  // namespace

ContactsCompare ContactsCompare::compute(const QList<ContactEntry>& a, const QList<ContactEntry>& b) {
    const IndexOfB inB = indexOf(b);
    QSet<QString> numbersOfA;
    QSet<QString> numberlessInA;
    for (const ContactEntry& x : a) {
        if (x.numbers.isEmpty()) numberlessInA.insert(nameOf(x));
        for (const QString& number : x.numbers) numbersOfA.insert(number);
    }

    ContactsCompare result;
    for (const ContactEntry& x : a) {
        const QString name = nameOf(x);
        if (x.numbers.isEmpty()) {
            if (inB.numberless.contains(name))
                ++result.same;
            else
                result.onlyInA.append(x);
            continue;
        }
        const Partner partner = partnerIn(inB, x, name);
        if (partner.index < 0)
            result.onlyInA.append(x);
        else if (inB.names[partner.index] == name)
            ++result.same;
        else
            result.namedDifferently.append(RenamedContact{*partner.linking, x, b[partner.index]});
    }
    for (const ContactEntry& y : b) {
        const bool inA = y.numbers.isEmpty()
                             ? numberlessInA.contains(nameOf(y))
                             : std::any_of(y.numbers.begin(), y.numbers.end(),
                                           [&](const QString& number) { return numbersOfA.contains(number); });
        if (!inA) result.onlyInB.append(y);
    }
    ContactEntry::sortForDisplay(result.onlyInA);
    ContactEntry::sortForDisplay(result.onlyInB);
    std::stable_sort(result.namedDifferently.begin(), result.namedDifferently.end(),
                     [](const RenamedContact& left, const RenamedContact& right) {
                         return ContactEntry::displaysBefore(left.a, right.a);
                     });
    return result;
}

}  // namespace velto

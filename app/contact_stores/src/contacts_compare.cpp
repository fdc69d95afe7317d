#include "contact_stores/src/contacts_compare.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace velto {

ContactsCompare ContactsCompare::compute(const QList<ContactEntry>& a, const QList<ContactEntry>& b) {
    // B's contacts by number, in B's order; B's names without a number.
    QHash<QString, QList<qsizetype>> holdersInB;
    QSet<QString> numberlessInB;
    QList<QString> namesOfB;
    namesOfB.reserve(b.size());
    for (qsizetype i = 0; i < b.size(); ++i) {
        namesOfB.append(nameOf(b[i]));
        if (b[i].numbers.isEmpty()) numberlessInB.insert(namesOfB.last());
        for (const QString& number : b[i].numbers) {
            QList<qsizetype>& holders = holdersInB[number];
            if (holders.isEmpty() || holders.last() != i) holders.append(i);
        }
    }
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
            if (numberlessInB.contains(name))
                ++result.same;
            else
                result.onlyInA.append(x);
            continue;
        }
        const QString* linking = nullptr;
        qsizetype partner = -1;
        for (const QString& number : x.numbers) {
            const auto holders = holdersInB.constFind(number);
            if (holders == holdersInB.constEnd()) continue;
            const auto named = std::find_if(holders->begin(), holders->end(),
                                            [&](qsizetype i) { return namesOfB[i] == name; });
            linking = &number;
            partner = named != holders->end() ? *named : holders->first();
            if (namesOfB[partner] == name) break;
        }
        if (partner < 0)
            result.onlyInA.append(x);
        else if (namesOfB[partner] == name)
            ++result.same;
        else
            result.namedDifferently.append(RenamedContact{*linking, x, b[partner]});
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

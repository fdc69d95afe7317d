#pragma once
// Who is in one contact list and not in the other. Names are compared trimmed and in lower
// case, numbers as their normal forms. Not symmetric: a contact of A with numbers is judged by
// number, then by name; a contact of B with numbers by number alone; a contact without numbers
// matches only one without numbers of the same name on the other side.
#include "device/src/contact_entry.h"

#include <QList>
#include <QString>

namespace velto {

// A contact of A whose number B has under another name.
struct RenamedContact {
    QString number;
    ContactEntry a;
    ContactEntry b;
};

struct ContactsCompare {
    QList<ContactEntry> onlyInA;
    QList<ContactEntry> onlyInB;
    QList<RenamedContact> namedDifferently;
    int same = 0;  // contacts of A that B has under the same name

    bool isEmpty() const { return onlyInA.isEmpty() && onlyInB.isEmpty() && namedDifferently.isEmpty(); }
    int differences() const { return int(onlyInA.size() + onlyInB.size() + namedDifferently.size()); }

    // One pass over each list and one look-up per number.
    static ContactsCompare compute(const QList<ContactEntry>& a, const QList<ContactEntry>& b);
    static QString nameOf(const ContactEntry& entry) { return entry.name.trimmed().toLower(); }
};

}  // namespace velto

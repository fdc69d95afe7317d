#pragma once
// The contacts side of the suite in the app shell. Its table is the first of the start-up wiring:
// it adds the Contacts and Connect places, the contacts permission and `setUp` as an add-on, and
// fills the contact hooks. `setUp` runs with the other add-ons just before the root screen: it
// makes the one contacts cache, trusted contacts and contact stores of the process, and starts the
// list settings and the automatic backup.
#include "contact_stores/src/ui/contact_entry_list.h"
#include "members/src/member_profiles.h"
#include "one/src/wiring_table.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ContactStores;
class TextController;

class VeltoOneContacts {
public:
    // The contacts' rows of the start-up wiring.
    static SubsystemWiring wiring();
    static void setUp();

    // The stores `setUp` made; null before.
    static ContactStores* stores() { return stores_; }
    // The search of the Contacts place and its members panel, kept for the life of the process.
    static TextController& contactSearch();
    // The page of the place "contacts".
    static QWidget* contactsPlace(QWidget* parent, const QList<QWidget*>& actions, QWidget* extra);

    // The page of the place "inCommon", the Connect tab.
    static QWidget* connectPlace(QWidget* parent, const QList<QWidget*>& actions, QWidget* extra);

    // The device contacts list in place of the contact pages' plain one: the members panel the
    // Contacts screen hands over goes above the section.
    static QWidget* deviceList(ContactListParts parts, QWidget* parent);
    // The member pages' hooks: pick a contact to link to a member, and open a linked one.
    static QCoro::Task<std::optional<LinkedContact>> pickContact(QWidget* context, QString name);
    static QCoro::Task<> openContact(QWidget* context, LinkedContact contact);
    // The contacts of the newest backup in the member's account; none while signed out.
    static QCoro::Task<QList<ContactEntry>> accountContacts();
    // Whether the member may be asked for a contacts source now: always, with no word first.
    static QCoro::Task<bool> explainContacts();

private:
    static inline ContactStores* stores_ = nullptr;
};

// Lists the cache's contacts with numbers for a member to be linked to; closes with the
// contact's id and shown name, or with nothing.
class PickContactPage : public QWidget {
    Q_OBJECT
public:
    explicit PickContactPage(QString name, QWidget* parent = nullptr);
};

}  // namespace velto

#pragma once
// The one setting of the contacts list: its sort order, by first or by last name. Loaded once at
// start-up; the Contacts screen and its settings page redraw when it changes.
#include "device/src/contact_entry.h"

#include <QObject>
#include <QString>

namespace velto {

class Preferences;

enum class ContactSort { firstName, lastName };

// "First name", "Last name".
QString labelOf(ContactSort sort);

class ContactsSettings : public QObject {
    Q_OBJECT
public:
    static inline const QString sortKey = QStringLiteral("contacts.sort");

    explicit ContactsSettings(Preferences& prefs, QObject* parent = nullptr);
    static ContactsSettings& instance();

    ContactSort sort() const { return sort_; }
    void load();
    void setSort(ContactSort sort);

    // The last words of the names, lower-cased, then the display order. Negative when a comes first.
    static int byLastName(const ContactEntry& a, const ContactEntry& b);

signals:
    void changed();

private:
    Preferences& prefs_;
    ContactSort sort_ = ContactSort::firstName;
};

}  // namespace velto

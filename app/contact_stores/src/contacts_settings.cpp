/*
 * Keeps the sort order in memory and mirrors it to the preferences as a short text, telling
 * listeners through changed() on both load and set. The last-name comparison stands apart from
 * that state and can be passed to a sort on its own.
 */
#include "contact_stores/src/contacts_settings.h"

#include "platform/src/preferences.h"

#include <QRegularExpression>

namespace velto {

namespace {

QString nameOf(ContactSort sort) {
    return sort == ContactSort::lastName ? QStringLiteral("lastName") : QStringLiteral("firstName");
}

QString lastWord(const QString& name) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(blanks);
    // A blank name splits into one empty word, so last() always has something to return, and such
    // names sort first.
    return words.last().toLower();
}

}  // namespace

QString labelOf(ContactSort sort) {
    return sort == ContactSort::lastName ? QStringLiteral("Last name") : QStringLiteral("First name");
}

ContactsSettings::ContactsSettings(Preferences& prefs, QObject* parent) : QObject(parent), prefs_(prefs) {}

ContactsSettings& ContactsSettings::instance() {
    static ContactsSettings* shared = new ContactsSettings(Preferences::instance());
    return *shared;
}

void ContactsSettings::load() {
    const std::optional<QString> stored = prefs_.getText(sortKey);
    // A missing or unknown text falls back to first name.
    sort_ = stored == nameOf(ContactSort::lastName) ? ContactSort::lastName : ContactSort::firstName;
    emit changed();
}

void ContactsSettings::setSort(ContactSort sort) {
    sort_ = sort;
    emit changed();
    prefs_.setText(sortKey, nameOf(sort));
}

int ContactsSettings::byLastName(const ContactEntry& a, const ContactEntry& b) {
    // "Ana Lima" comes after "Bo Cruz", since "cruz" precedes "lima"; equal last words leave it to
    // the display order.
    const int words = lastWord(a.name).compare(lastWord(b.name));
    if (words != 0) return words;
    return ContactEntry::compareForDisplay(a, b);
}

}  // namespace velto

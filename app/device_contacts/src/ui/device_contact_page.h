#pragma once
// One contact of the contacts cache: a header card with its picture or initials, name, job and
// company and the Call, Text, Email and Colour actions, a card for each kind of detail it has
// (phones, e-mail addresses, postal addresses, the places that keep it), and last the way to the
// device's own contacts app. The card follows the contact colours, so a colour chosen in the
// colour sheet shows at once; the contact is the one the page was opened with.
#include "device/src/contact_entry.h"

#include <QUrl>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QVBoxLayout;

namespace velto {

struct ContactColour;
struct Theme;

// The "mailto" link of an address, built from its parts: characters such as "?" and "&" stay
// inside the path, so an address cannot add parameters to the link.
QUrl mailAddress(const QString& address);

// The phones the page lists: the details' phones when they hold any, else the normalised numbers
// without labels.
QList<LabeledPhone> contactPagePhones(const ContactEntry& contact);
// The job title and the company that are not blank, joined by " · ".
QString contactPageSubtitle(const ContactEntry& contact);

class DeviceContactCard : public QWidget {
    Q_OBJECT
public:
    explicit DeviceContactCard(ContactEntry contact, QWidget* parent = nullptr);

private:
    void rebuild();
    QWidget* headerCard(QWidget* parent);
    QHBoxLayout* quickActions(const Theme& theme, const std::optional<ContactColour>& colour, const QString& shownName,
                              QWidget* wash);
    QWidget* detailCards(QWidget* parent);
    QWidget* openInContactsCard(QWidget* parent);
    QCoro::Task<> openInContacts();

    ContactEntry contact_;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
};

class DeviceContactPage : public QWidget {
    Q_OBJECT
public:
    explicit DeviceContactPage(ContactEntry contact, QWidget* parent = nullptr);
};

// Pushes the contact's page and completes when it closes.
QCoro::Task<> openDeviceContactPage(QWidget* context, ContactEntry contact);

}  // namespace velto

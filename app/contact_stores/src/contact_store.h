#pragma once
// One place where the member's contacts are kept: this phone's list, a contacts account on the
// device, the cloud (the newest backup) or an older backup. Stores are plain values that compare
// by their key, so every cloud store equals every other whichever backup it holds.
#include "contact_stores/src/contacts_backup_service.h"
#include "device/src/contact_account_ref.h"

#include <QHash>
#include <QString>
#include <optional>
#include <stdexcept>

namespace velto {

enum class ContactStoreKind { phone, place, cloud, backup };

// The icons the screens draw for a store.
enum class ContactStoreIcon { none, smartphone, cloudDone, history };

class ContactStore {
public:
    static ContactStore phoneStore() { return ContactStore(ContactStoreKind::phone); }
    static ContactStore placeStore(ContactAccountRef place);
    // Holding none when the account has no backup.
    static ContactStore cloudStore(std::optional<ContactBackup> newest);
    static ContactStore backupStore(ContactBackup older);

    ContactStoreKind kind() const { return kind_; }
    bool isPhone() const { return kind_ == ContactStoreKind::phone; }
    bool isPlace() const { return kind_ == ContactStoreKind::place; }
    bool isCloud() const { return kind_ == ContactStoreKind::cloud; }
    bool isBackup() const { return kind_ == ContactStoreKind::backup; }
    const std::optional<ContactBackup>& backup() const { return backup_; }
    const std::optional<ContactAccountRef>& place() const { return place_; }

    QString key() const;
    QString title() const;
    ContactStoreIcon icon() const;
    // ARGB; none where the screens use the theme's primary colour.
    std::optional<quint32> color() const;

    // The colour of a device place, by its type and service.
    static std::optional<quint32> colorOf(const ContactAccountRef& place);

    bool operator==(const ContactStore& other) const { return key() == other.key(); }

private:
    explicit ContactStore(ContactStoreKind kind) : kind_(kind) {}

    ContactStoreKind kind_;
    std::optional<ContactBackup> backup_;
    std::optional<ContactAccountRef> place_;
};

size_t qHash(const ContactStore& store, size_t seed = 0);

// A store operation that cannot be done; the message is the sentence to show.
class ContactStoreException : public std::runtime_error {
public:
    explicit ContactStoreException(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

    static inline const QString signIn =
        QStringLiteral("Sign in with your Velto Rorid ID to use Velto Rorid Cloud.");

private:
    QString message_;
};

}  // namespace velto

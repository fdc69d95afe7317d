/*
 * Builds the store values and derives from a store's kind what a screen shows for it. Each factory
 * fills the optional that its kind calls for, and key, title and color dereference that optional
 * untested, which holds because the constructor is private. A cloud store may hold no backup, so
 * its cases leave backup_ alone. Equality and hash both rest on the key and so agree.
 */
#include "contact_stores/src/contact_store.h"

namespace velto {

ContactStore ContactStore::placeStore(ContactAccountRef place) {
    ContactStore store(ContactStoreKind::place);
    store.place_ = std::move(place);
    return store;
}

ContactStore ContactStore::cloudStore(std::optional<ContactBackup> newest) {
    ContactStore store(ContactStoreKind::cloud);
    store.backup_ = std::move(newest);
    return store;
}

ContactStore ContactStore::backupStore(ContactBackup older) {
    ContactStore store(ContactStoreKind::backup);
    store.backup_ = std::move(older);
    return store;
}

// A place of type com.google named ann gives "place:com.google:ann", and backup 42 gives
// "backup:42". Changing the form of this text changes which stores count as the same.
QString ContactStore::key() const {
    switch (kind_) {
    case ContactStoreKind::phone: return QStringLiteral("phone");
    case ContactStoreKind::place: return QStringLiteral("place:") + place_->type + QLatin1Char(':') + place_->name;
    case ContactStoreKind::cloud: return QStringLiteral("cloud");
    case ContactStoreKind::backup: return QStringLiteral("backup:") + QString::number(backup_->id);
    }
    return {};
}

QString ContactStore::title() const {
    switch (kind_) {
    case ContactStoreKind::phone: return QStringLiteral("This phone (all places)");
    case ContactStoreKind::place: return place_->describe();
    case ContactStoreKind::cloud: return QStringLiteral("Velto Rorid Cloud");
    case ContactStoreKind::backup: return QStringLiteral("Backup of ") + ContactsBackupService::stamp(backup_->createdAt);
    }
    return {};
}

ContactStoreIcon ContactStore::icon() const {
    switch (kind_) {
    case ContactStoreKind::phone: return ContactStoreIcon::smartphone;
    case ContactStoreKind::place: return ContactStoreIcon::none;
    case ContactStoreKind::cloud: return ContactStoreIcon::cloudDone;
    case ContactStoreKind::backup: return ContactStoreIcon::history;
    }
    return ContactStoreIcon::none;
}

std::optional<quint32> ContactStore::color() const {
    switch (kind_) {
    case ContactStoreKind::phone: return std::nullopt;
    case ContactStoreKind::place: return colorOf(*place_);
    case ContactStoreKind::cloud: return 0xFFD67FE6u;
    case ContactStoreKind::backup: return 0xFFAD1457u;
    }
    return std::nullopt;
}

std::optional<quint32> ContactStore::colorOf(const ContactAccountRef& place) {
    const QString type = place.type.toLower();
    if (type == QLatin1String("org.quillmarsh.cloud")) return 0xFFD67FE6u;
    // The exact type has to be tested before the looser contains below, which would match it as
    // well and give the other colour. The type was lowercased first, so case does not matter here.
    if (type == QLatin1String("com.google")) return 0xFFEA4335u;
    if (type.contains(QLatin1String("google"))) return 0xFF34A853u;
    static const QHash<QString, quint32> byService = {
        {"WhatsApp", 0xFF25D366u},   {"WhatsApp Business", 0xFF25D366u}, {"Signal", 0xFF3A76F0u},
        {"Telegram", 0xFF229ED9u},   {"Viber", 0xFF7360F2u},             {"Skype", 0xFF00AFF0u},
        {"Facebook", 0xFF0866FFu},   {"Messenger", 0xFF0866FFu},         {"LinkedIn", 0xFF0A66C2u},
        {"Exchange", 0xFF0078D4u},   {"Outlook", 0xFF0078D4u},           {"Samsung", 0xFF1428A0u},
        {"Samsung account", 0xFF1428A0u}, {"Motorola", 0xFF5C92FAu},     {"Mi account", 0xFFFF6900u},
        {"Huawei ID", 0xFFCF0A2Cu},  {"iCloud", 0xFF3693F3u},            {"SIM card", 0xFFF9A825u},
        {"This device", 0xFF607D8Bu},
    };
    // Unlike the type, the service name must match a table key in its exact case. An unlisted
    // service gives none.
    const auto found = byService.constFind(place.service());
    if (found != byService.constEnd()) return *found;
    return std::nullopt;
}

// Hashes the same text that operator== compares, so equal stores land in the same bucket of a
// QHash or QSet.
size_t qHash(const ContactStore& store, size_t seed) { return qHash(store.key(), seed); }

}  // namespace velto

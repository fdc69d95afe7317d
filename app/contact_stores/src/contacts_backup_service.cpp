/*
 * Talks to the contacts backup API and converts between contact entries and the JSON it stores. On
 * the way out, outgoing() builds an object from an entry, and upload() passes every object through
 * sanitise() before posting them as one list. On the way in, backups() and book() skip malformed
 * items instead of failing. A book pairs each entry with its raw element under the same id, so
 * callers can send a contact back as it was received.
 */
#include "contact_stores/src/contacts_backup_service.h"

#include "api_client/src/api_client.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <chrono>

namespace velto {

namespace {

// Takes a plus sign and 3 to 31 digits without spaces: "+123" passes, "+12" and "00123" do not.
const QRegularExpression& backupNumber() {
    static const QRegularExpression pattern(QStringLiteral("^\\+[0-9]{3,31}$"));
    return pattern;
}

// A text that is not blank, trimmed and cut to `limit` characters.
std::optional<QString> trimmedText(const Json* value, int limit) {
    if (!value || !value->is_string()) return std::nullopt;
    const QString text = json::toText(*value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    // The cut comes after the trim, so leading spaces do not use up the limit. It counts UTF-16
    // units, as QString does.
    return text.left(limit);
}

// Gives an explicit null where there is no usable text. The object test matters for phones listed
// as plain texts, which have no members to look up.
Json textOrNull(const Json& element, std::string_view key, int limit) {
    if (!element.is_object()) return nullptr;
    const std::optional<QString> text = trimmedText(json::member(element, key), limit);
    return text ? json::fromText(*text) : Json(nullptr);
}

// An integer, or a text that reads as one.
std::optional<qint64> integerOf(const Json* value) {
    if (!value) return std::nullopt;
    if (json::isInteger(*value)) return value->get<qint64>();
    if (!value->is_string()) return std::nullopt;
    bool ok = false;
    // The whole text has to be a number: "12" gives 12, and "12a" gives none.
    const qint64 number = json::toText(*value).toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Keeps ASCII digits only, so "+49 (30) 12" becomes "493012".
QString digitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    return digits;
}

struct TextLimit {
    const char* key;
    int limit;
};

// The detail texts that sanitise() copies, each with its longest length. A detail that is neither
// listed here nor handled there by name does not reach the service.
constexpr TextLimit kDetailLimits[] = {
    {"firstName", 100}, {"middleName", 100}, {"lastName", 100}, {"prefix", 30},    {"suffix", 30},
    {"nickname", 100},  {"company", 255},    {"jobTitle", 255}, {"notes", 5000},
};

}  // namespace

QString ContactBackup::when() const { return ContactsBackupService::stamp(createdAt); }

// An id and a valid time are required, since stores are keyed by the one and titled by the other.
// A count or automatic flag that can't be read falls back to 0 or false.
std::optional<ContactBackup> ContactBackup::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const std::optional<qint64> id = integerOf(json::member(value, "id"));
    const Json* created = json::member(value, "createdAt");
    if (!id || !created || !created->is_string()) return std::nullopt;
    const QDateTime time = QDateTime::fromString(json::toText(*created), Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    ContactBackup backup;
    backup.id = *id;
    backup.createdAt = time.toLocalTime();
    backup.contacts = integerOf(json::member(value, "contacts")).value_or(0);
    const Json* automatic = json::member(value, "automatic");
    backup.automatic = automatic && automatic->is_boolean() && automatic->get<bool>();
    return backup;
}

ContactsBackupService::ContactsBackupService(std::unique_ptr<ApiClient> api) : api_(std::move(api)) {}

ContactsBackupService::~ContactsBackupService() = default;

std::unique_ptr<ContactsBackupService> ContactsBackupService::make() {
    return std::make_unique<ContactsBackupService>(std::make_unique<ApiClient>(std::chrono::seconds(60)));
}

QCoro::Task<BackupReceipt> ContactsBackupService::upload(QString token, QList<Json> objects, bool automatic) {
    BackupReceipt receipt;
    Json list = Json::array();
    for (const Json& object : objects) {
        // An object that sanitise() refuses is counted in the receipt and does not stop the
        // upload.
        if (std::optional<Json> kept = sanitise(object))
            list.push_back(std::move(*kept));
        else
            ++receipt.leftOut;
    }
    // Checked after sanitising, so objects left out do not use up the limit, and before the post,
    // so a list that is too long throws with nothing sent.
    if (list.size() > size_t(kMostContacts))
        throw ApiException(ApiError::server, QStringLiteral("The server keeps at most 10000 contacts in one backup."));
    // Has to be read before the list is moved into the body on the next line.
    const qint64 sent = qint64(list.size());
    Json body{{"contacts", std::move(list)}};
    if (automatic) body["automatic"] = true;
    ApiClient::PostOptions options;
    options.token = token;
    const Json answer = co_await api_->post(QStringLiteral("/api/contacts"), body, options);
    // The service may keep fewer contacts than were sent because it merges duplicates. If its
    // answer has no readable count, the number sent stands in.
    receipt.contacts = integerOf(json::member(answer, "contacts")).value_or(sent);
    co_return receipt;
}

// Keeps the order of the answer, on which ContactStores relies when it takes the first backup for
// the newest.
QCoro::Task<QList<ContactBackup>> ContactsBackupService::backups(QString token) {
    ApiClient::GetOptions options;
    options.token = token;
    const Json answer = co_await api_->get(QStringLiteral("/api/contacts/backups"), options);
    QList<ContactBackup> list;
    if (const Json* items = json::member(answer, "backups"); items && items->is_array())
        for (const Json& item : *items)
            if (std::optional<ContactBackup> backup = ContactBackup::fromJson(item)) list.append(*backup);
    co_return list;
}

QCoro::Task<BackupBook> ContactsBackupService::book(QString token, qint64 id) {
    ApiClient::GetOptions options;
    options.token = token;
    const Json answer = co_await api_->get(QStringLiteral("/api/contacts/backups/%1").arg(id), options);
    BackupBook book;
    const Json* contacts = json::member(answer, "contacts");
    // An answer without a contacts list gives an empty book, not an error.
    if (!contacts || !contacts->is_array()) co_return book;
    for (size_t i = 0; i < contacts->size(); ++i) {
        const Json& element = (*contacts)[i];
        if (!element.is_object()) continue;
        // An element with no usable id is named by backup and position: the fourth element of
        // backup 7 becomes "b7.3".
        ContactEntry entry = entryOf(element, QStringLiteral("b%1.%2").arg(id).arg(i));
        // The renamed key can be another element's own id: rename again until the key is free.
        while (book.raw.contains(entry.id)) entry.id = entry.id + QLatin1Char('#') + QString::number(i);
        // Only the key is renamed; the element keeps its own id inside. Two elements with id "a"
        // at positions 0 and 4 are filed as "a" and "a#4", so neither overwrites the other.
        book.raw.insert(entry.id, element);
        book.contacts.append(std::move(entry));
    }
    co_return book;
}

QCoro::Task<> ContactsBackupService::deleteBackup(QString token, qint64 id) {
    co_await api_->sendEmpty(QStringLiteral("DELETE"), QStringLiteral("/api/contacts/backups/%1").arg(id), token);
}

namespace {

// At most 20 numbers that a backup takes, each once.
Json sanitisedPhones(const Json& object) {
    Json phones = Json::array();
    QSet<QString> taken;
    if (const Json* given = json::member(object, "phones"); given && given->is_array()) {
        for (const Json& element : *given) {
            // The limit counts the numbers kept, so refused and repeated ones do not use it up.
            if (taken.size() >= 20) break;
            // A phone can be an object with a number or the number itself as plain text.
            const Json* number = element.is_object() ? json::member(element, "number") : &element;
            if (!number || !number->is_string()) continue;
            const QString text = json::toText(*number);
            // The text is matched as it stands, without trimming, so a number with a leading space
            // is refused.
            if (!backupNumber().match(text).hasMatch() || taken.contains(text)) continue;
            taken.insert(text);
            phones.push_back(Json{{"number", json::fromText(text)},
                                  {"raw", textOrNull(element, "raw", 64)},
                                  {"label", textOrNull(element, "label", 64)}});
        }
    }
    return phones;
}

Json sanitisedPlaces(const Json& object) {
    Json places = Json::array();
    if (const Json* given = json::member(object, "places"); given && given->is_array()) {
        // Here the limit counts positions and not places kept: an element that is no object still
        // uses up one of the 20.
        for (size_t i = 0; i < given->size() && i < 20; ++i) {
            const Json& place = (*given)[i];
            if (!place.is_object()) continue;
            // An absent type or name becomes an empty text, whereas the other lists write null.
            places.push_back(Json{{"type", json::fromText(trimmedText(json::member(place, "type"), 128).value_or(QString()))},
                                  {"name", json::fromText(trimmedText(json::member(place, "name"), 255).value_or(QString()))}});
        }
    }
    return places;
}

Json sanitisedEmails(const Json& object) {
    Json emails = Json::array();
    if (const Json* given = json::member(object, "emails"); given && given->is_array()) {
        for (const Json& email : *given) {
            const Json* address = json::member(email, "address");
            if (!address || !address->is_string()) continue;
            const QString text = json::toText(*address).trimmed();
            // An address over the limit is dropped and not cut, because a shortened one would be a
            // different address.
            if (text.isEmpty() || text.size() > 254) continue;
            emails.push_back(Json{{"address", json::fromText(text)}, {"label", textOrNull(email, "label", 64)}});
        }
    }
    return emails;
}

Json sanitisedAddresses(const Json& object) {
    Json addresses = Json::array();
    if (const Json* given = json::member(object, "addresses"); given && given->is_array()) {
        for (const Json& address : *given) {
            if (!address.is_object()) continue;
            // Parts without text are written as null, and an address whose parts are all null is
            // still kept.
            addresses.push_back(Json{{"street", textOrNull(address, "street", 255)},
                                     {"city", textOrNull(address, "city", 100)},
                                     {"region", textOrNull(address, "region", 100)},
                                     {"postalCode", textOrNull(address, "postalCode", 32)},
                                     {"country", textOrNull(address, "country", 100)},
                                     {"label", textOrNull(address, "label", 64)}});
        }
    }
    return addresses;
}

}  // namespace

// Builds a new object from the known fields instead of editing the given one, so all other fields
// fall away. A contact needs at least one number that a backup takes or a positive member id;
// otherwise the result is none and upload() counts it as left out.
std::optional<Json> ContactsBackupService::sanitise(const Json& object) {
    Json phones = sanitisedPhones(object);
    // 0 when there is no member id that counts.
    const qint64 memberId = std::max<qint64>(0, integerOf(json::member(object, "veltoContactId")).value_or(0));
    if (phones.empty() && memberId == 0) return std::nullopt;

    Json kept = Json::object();
    if (const std::optional<QString> id = trimmedText(json::member(object, "id"), 191)) kept["id"] = json::fromText(*id);
    // The name is filled in when blank: from the first kept number, or with a fixed text for a
    // member without numbers.
    if (const std::optional<QString> name = trimmedText(json::member(object, "name"), 255))
        kept["name"] = json::fromText(*name);
    else
        kept["name"] = phones.empty() ? json::fromText(QStringLiteral("Velto member")) : phones.front()["number"];
    for (const TextLimit& detail : kDetailLimits)
        if (const std::optional<QString> text = trimmedText(json::member(object, detail.key), detail.limit))
            kept[detail.key] = json::fromText(*text);
    if (memberId > 0) kept["veltoContactId"] = memberId;
    kept["places"] = sanitisedPlaces(object);
    // Moved only now, because the name fallback above still reads the first phone.
    kept["phones"] = std::move(phones);
    kept["emails"] = sanitisedEmails(object);
    kept["addresses"] = sanitisedAddresses(object);
    return kept;
}

// Starts from the labelled phones, so that a number keeps its typed form and label where one
// matches. The numbers left over follow with neither.
Json ContactsBackupService::outgoing(const ContactEntry& entry) {
    Json phones = Json::array();
    QSet<QString> written;
    if (entry.info) {
        for (const LabeledPhone& phone : entry.info->phones) {
            const QString phoneDigits = digitsOf(phone.number);
            const QString* match = nullptr;
            for (const QString& number : entry.numbers) {
                // A typed number without its country code still matches by its last digits: "30
                // 123" gives "30123", which ends "+4930123". "030 123" does not match, because of
                // its leading zero, and that number is then written without raw form or label.
                if (number == phone.number || phoneDigits.isEmpty() || digitsOf(number).endsWith(phoneDigits)) {
                    match = &number;
                    break;
                }
            }
            // Each number goes to the first phone that matches it, so two spellings of one number
            // do not send it twice.
            if (!match || written.contains(*match)) continue;
            written.insert(*match);
            phones.push_back(Json{{"number", json::fromText(*match)},
                                  {"raw", json::fromText(phone.number)},
                                  {"label", phone.label ? json::fromText(*phone.label) : Json(nullptr)}});
        }
    }
    for (const QString& number : entry.numbers)
        if (!written.contains(number))
            phones.push_back(Json{{"number", json::fromText(number)}, {"raw", nullptr}, {"label", nullptr}});

    Json object{{"id", json::fromText(entry.id)}, {"name", json::fromText(entry.name)}};
    if (entry.info) {
        const Json details = entry.info->toJson();
        // Details from the info overwrite the id or name set above if they use the same key.
        for (auto it = details.begin(); it != details.end(); ++it) object[it.key()] = it.value();
    }
    Json places = Json::array();
    if (entry.info) {
        QList<ContactAccountRef> seen;
        for (const ContactAccountRef& place : entry.info->places) {
            if (seen.contains(place)) continue;
            seen.append(place);
            places.push_back(Json{{"type", json::fromText(place.type)}, {"name", json::fromText(place.name)}});
        }
    }
    // Set after the details were merged, so these lists replace whatever places or phones toJson
    // wrote.
    object["places"] = std::move(places);
    object["phones"] = std::move(phones);
    return object;
}

// Reads a "numbers" list if there is one and otherwise the "phones" list, not both. Empty texts
// are skipped, but the numbers are neither checked against the backup pattern nor freed of
// repeats.
ContactEntry ContactsBackupService::entryOf(const Json& object, const QString& fallbackId) {
    ContactEntry entry;
    if (const Json* numbers = json::member(object, "numbers"); numbers && numbers->is_array()) {
        for (const Json& number : *numbers)
            if (number.is_string() && !json::toText(number).isEmpty()) entry.numbers.append(json::toText(number));
    } else if (const Json* phones = json::member(object, "phones"); phones && phones->is_array()) {
        for (const Json& phone : *phones) {
            const Json* number = phone.is_object() ? json::member(phone, "number") : &phone;
            if (number && number->is_string() && !json::toText(*number).isEmpty())
                entry.numbers.append(json::toText(*number));
        }
    }
    const Json* id = json::member(object, "id");
    if (id && id->is_string())
        entry.id = json::toText(*id);
    else if (id && json::isInteger(*id))
        entry.id = QString::number(id->get<qint64>());
    // Covers an empty id as well as an absent one, since entries are looked up by id.
    if (entry.id.isEmpty()) entry.id = fallbackId;
    entry.name = json::text(object, "name");
    entry.info = ContactInfo::fromJson(object);
    return entry;
}

// Needs a valid time: the month of an invalid date is 0, which falls outside the table. The month
// names are fixed English ones and do not follow the locale.
QString ContactsBackupService::stamp(const QDateTime& time) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const int hour = local.time().hour();
    // Hours 0 and 12 both show as 12, and 13 shows as 1. Five past midnight on 7 March 2021 reads
    // "Mar 7, 2021 12:05 am", with the minute padded to two digits.
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1 %2, %3 %4:%5 %6")
        .arg(QLatin1String(months[date.month() - 1]))
        .arg(date.day())
        .arg(date.year())
        .arg(twelve)
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

}  // namespace velto

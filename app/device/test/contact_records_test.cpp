/*
 * Checks the records that carry a contact through the app: reading them from JSON, writing them
 * back, and comparing, ordering and labelling them. Most cases feed malformed or partial JSON and
 * state which parts are dropped, which become empty and which make the read fail. The remaining
 * tests build records directly and check display names, initials, sort order, equality and hashes.
 */
#include "device/src/contact_card.h"
#include "device/src/contact_entry.h"
#include "device/src/contact_info.h"
#include "device/src/raw_contact.h"
#include "platform/src/json.h"

#include <QDate>
#include <algorithm>
#include <gtest/gtest.h>

namespace velto {
namespace {

// The parse result is dereferenced without a check, so the text has to be valid JSON; wrong types
// inside it are fine.
Json parsed(const char* text) { return *json::parse(QByteArray(text)); }

ContactEntry named(const QString& name) { return ContactEntry{QStringLiteral("id"), name, {}, {}, {}}; }

// A string of digits counts like a number, while a fraction, a boolean, zero or a negative value
// leaves the id empty. The vCard parser's contactId keeps the same lower bound of 1.
TEST(ContactInfo, ReadsTheLinkedMemberIdOnlyAsAWholeNumberOfOneOrMore) {
    const struct {
        const char* json;
        std::optional<qint64> id;
    } cases[] = {
        {R"({"veltoContactId": 42})", 42},    {R"({"veltoContactId": "42"})", 42},
        {R"({"veltoContactId": "0"})", {}},   {R"({"veltoContactId": "-3"})", {}},
        {R"({"veltoContactId": "x"})", {}},   {R"({"veltoContactId": 4.5})", {}},
        {R"({"veltoContactId": true})", {}},  {R"({"veltoContactId": 0})", {}},
        {R"({})", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ContactInfo::fromJson(parsed(c.json)).veltoContactId, c.id) << c.json;
}

// A phone may be a plain string or an object, where "raw" wins over "number". A null "raw" falls
// back to "number", but a "raw" of the wrong type drops the phone, so three of the six remain. An
// email has to be an object, so the bare string is lost. An address with only a label is dropped,
// while a place with a bad type stays with empty texts.
TEST(ContactInfo, ReadingAndWritingDropsPhonesPlacesAndEmptyTextsButKeepsTheLists) {
    const ContactInfo info = ContactInfo::fromJson(parsed(R"({
        "firstName": " Ann ", "lastName": "", "company": 7, "notes": null, "veltoContactId": "9",
        "phones": ["+1 555", "", {"raw": "(555) 010-0000", "number": "+15550100000", "label": "home"},
              {"raw": null, "number": "+15550100001"}, {"raw": 5, "number": "+15550100002"}, 12],
        "places": [{"type": "com.whatsapp", "name": "me"}, "bad", {"type": 3}],
        "emails": [{"address": "a@example.com"}, {"address": ""}, "b@example.com"],
        "addresses": [{"label": "only a label"}, {"city": "Lyon", "country": "France", "label": "work"}]})"));
    EXPECT_EQ(info.firstName, " Ann ");
    EXPECT_TRUE(info.company.isEmpty());
    EXPECT_EQ(info.phones, QList<LabeledPhone>({{"+1 555", {}}, {"(555) 010-0000", "home"}, {"+15550100001", {}}}));
    EXPECT_EQ(info.places, QList<ContactAccountRef>({{"me", "com.whatsapp"}, {"", ""}}));
    EXPECT_EQ(info.emails, QList<LabeledEmail>({{"a@example.com", {}}}));
    ASSERT_EQ(info.addresses.size(), 1);
    // Phones and places are read but not written, and empty texts are left out. The id given as
    // "9" comes back as a number.
    EXPECT_EQ(json::dump(info.toJson()),
              R"({"firstName":" Ann ","veltoContactId":9,"emails":[{"address":"a@example.com","label":null}],)"
              R"("addresses":[{"street":"","city":"Lyon","region":"","postalCode":"","country":"France","label":"work"}]})");
    // JSON that is no object reads as an empty record, and the two lists are written even when
    // empty.
    EXPECT_EQ(json::dump(ContactInfo::fromJson(parsed("[]")).toJson()), R"({"emails":[],"addresses":[]})");
}

// The photo is not part of the JSON, so a round trip loses it while numbers and frequency survive.
TEST(RawContact, RoundTripsAndFailsOnlyOnNumbersThatAreNoList) {
    RawContact contact{"vcf0", "Ann", {"+1 555 010 0000"}, QByteArray("photo"), ContactInfo{}, 3};
    EXPECT_EQ(json::dump(contact.toJson()),
              R"({"id":"vcf0","displayName":"Ann","numbers":["+1 555 010 0000"],"info":{"emails":[],"addresses":[]},"frequency":3})");
    const auto back = RawContact::fromJson(contact.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->numbers, contact.numbers);
    EXPECT_EQ(back->frequency, 3);
    EXPECT_FALSE(back->photo);

    // Wrong items cost only themselves: the 1 is left out of the numbers, and a frequency of 2.0
    // reads as 0.
    const auto lenient = RawContact::fromJson(parsed(R"({"id":"b1","displayName":"","numbers":[1,"555"],"frequency":2.0})"));
    ASSERT_TRUE(lenient);
    EXPECT_EQ(lenient->numbers, QStringList{"555"});
    EXPECT_EQ(lenient->frequency, 0);
    EXPECT_TRUE(RawContact::fromJson(parsed(R"({"id":"b1","displayName":"x","numbers":null})")));
    // An id of the wrong type gives an empty result, whereas "numbers" holding a string throws;
    // callers have to handle both.
    EXPECT_FALSE(RawContact::fromJson(parsed(R"({"id":1,"displayName":"x"})")));
    EXPECT_THROW(RawContact::fromJson(parsed(R"({"id":"b1","displayName":"x","numbers":"555"})")), ContactTypeError);
}

// Types are matched without regard to case, and a type that matches no service is shown exactly as
// written, capitals included.
TEST(ContactAccountRef, NamesTheServiceAndDescribesThePlace) {
    const struct {
        QString type;
        QString service;
    } services[] = {
        {"", "This device"},           {"COM.WhatsApp", "WhatsApp"},        {"com.microsoft.exchange", "Exchange"},
        {"com.example.simple", "SIM card"}, {"Org.Example.Mail", "Org.Example.Mail"}, {"com.google", "Google Contacts"},
        {"org.quillmarsh.cloud", "Velto Rorid Cloud"}, {"com.coloros.contacts", "This device"},
        {"vnd.sec.contact.phone", "This device"}, {"com.osp.app.signin", "Samsung account"}, {"me.icloud", "iCloud"},
    };
    for (const auto& c : services) EXPECT_EQ((ContactAccountRef{"", c.type}.service()), c.service) << c.type.toStdString();
    EXPECT_EQ((ContactAccountRef{"  Work ", "com.google"}.describe()), "Google Contacts · Work");
    // When the account name equals the service name it is shown once, not joined to itself; this
    // also holds for an unknown type that stands for its own service.
    EXPECT_EQ((ContactAccountRef{"WhatsApp", "com.whatsapp"}.describe()), "WhatsApp");
    EXPECT_EQ((ContactAccountRef{"x.y", "x.y"}.describe()), "x.y");
    EXPECT_EQ((ContactAccountRef{"a", "t"}), (ContactAccountRef{"a", "t"}));
    // Equality does respect case, unlike the lookup of the service name.
    EXPECT_NE((ContactAccountRef{"a", "t"}), (ContactAccountRef{"A", "t"}));
    EXPECT_EQ(qHash(ContactAccountRef{"a", "t"}), qHash(ContactAccountRef{"a", "t"}));
}

// Three groups are expected: names and symbols, then names that start with a digit, then blanks
// and bare phone numbers. Within a group case is ignored, so "anna" precedes "Bob", and the blank
// precedes the number.
TEST(ContactEntry, DisplayOrderPutsNamesFirstThenDigitsThenNumbersAndBlanks) {
    QList<ContactEntry> entries = {named("+1 (555) 010-0000"), named(""), named("2 Brothers Pizza"), named("Bob"),
                                   named("anna"), named("--")};
    std::stable_sort(entries.begin(), entries.end(), ContactEntry::displaysBefore);
    QStringList names;
    for (const auto& entry : entries) names.append(entry.name);
    EXPECT_EQ(names, QStringList({"--", "anna", "Bob", "2 Brothers Pizza", "", "+1 (555) 010-0000"}));
    // Symbols, emoji and right-to-left names are kept whole and rank with the named ones.
    EXPECT_EQ(named(QString::fromUtf8("😀 Party")).sortRank(), 0);
    EXPECT_EQ(named(QString::fromUtf8("שלום")).sortRank(), 0);
    // These digits are not ASCII, and the text ranks as a name rather than a number.
    EXPECT_EQ(named("٣٤٥").sortRank(), 0);
}

// Extra spaces and tabs do not count as words, and middle words are skipped: "ann marie lee" gives
// "AL". A single word gives one letter, and an empty name gives "?". The emoji takes two UTF-16
// units, so it must be taken whole.
TEST(ContactEntry, InitialsTakeTheFirstLettersOfTheFirstAndLastWords) {
    const struct {
        QString name;
        QString initials;
    } cases[] = {
        {"  ann   marie\t lee ", "AL"},
        {QString::fromUtf8("élodie"), QString::fromUtf8("É")},
        {"", "?"},
        {QString::fromUtf8("😀 Zed"), QString::fromUtf8("😀Z")},
    };
    for (const auto& c : cases) EXPECT_EQ(named(c.name).initials(), c.initials) << c.name.toStdString();
}

// Entries that differ only in photo or details compare equal, so comparing them cannot reveal a
// new photo. The hash has to ignore the same fields, or equal entries could land in different
// buckets.
TEST(ContactEntry, EqualityAndHashIgnorePhotoAndDetails) {
    ContactEntry a{"1", "Ann", {"+15550100000"}, QByteArray("p"), ContactInfo{}};
    ContactEntry b{"1", "Ann", {"+15550100000"}, {}, {}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.numbers.append("+15550100001");
    EXPECT_NE(a, b);
    EXPECT_EQ(b.toString(), "ContactEntry(Ann, 2 numbers)");
}

TEST(ContactCard, WritesTrimmedValuesAndStampsReceivedCards) {
    const ContactCard nameOnly{"  Ann ", " ", "", ""};
    // A card counts as empty when it holds nothing but a name; the phone of one space is blank and
    // is left out of the JSON.
    EXPECT_TRUE(nameOnly.isEmpty());
    EXPECT_EQ(json::dump(nameOnly.toJson()), R"({"name":"Ann"})");
    const ContactCard card = ContactCard::fromJson(parsed(R"({"name":"Ann","phone":" +1 555 ","email":null})"));
    // Reading keeps the spaces around the phone, as trimming happens only on writing. A null text
    // becomes empty, but a number in its place throws.
    EXPECT_EQ(card, (ContactCard{"Ann", " +1 555 ", "", ""}));
    EXPECT_FALSE(card.isEmpty());
    EXPECT_THROW(ContactCard::fromJson(parsed(R"({"phone":5})")), ContactTypeError);
    // A card without a name gets a fallback name before the stamp, and month and day are padded to
    // two digits.
    EXPECT_EQ(ContactCard{}.stamped(QDate(2024, 3, 7)).name, "Zeroze Darodado (Velto One saved 2024-03-07)");
    EXPECT_EQ(card.stamped(QDate(2024, 12, 31)).name, "Ann (Velto One saved 2024-12-31)");
    EXPECT_EQ(card.copyWith("Bo").toString(), "ContactCard(Bo)");
}

}  // namespace
}  // namespace velto

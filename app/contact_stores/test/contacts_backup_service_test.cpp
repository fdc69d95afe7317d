// The backup format (what sanitise keeps and trims, the writer and the reader, the time words)
// and the backup calls against the test service.
#include "contact_stores/src/contacts_backup_service.h"

#include "app/account/test/member_test_support.h"
#include "api_client/src/api_client.h"

namespace velto {
namespace {

using testing_support::finish;
using testing_support::SignedInTest;

// The tests check the backup service in two halves. The format half calls the static functions on
// hand-built JSON: outgoing writes an entry, sanitise trims or refuses it, and entryOf reads it
// back. The other half signs Robin in and runs upload, list, read and delete against the test
// service, with the device token passed to each call. Injected answers stand in for the service
// where a test needs ids that a normal upload would not give. This helper builds the smallest
// phone object both halves use.
Json phone(const QString& number) { return Json{{"number", json::fromText(number)}}; }

// An expected null is met by a key that is null or absent, so a case can also state that a key was
// dropped.
struct SanitiseCase {
    const char* what;
    Json input;
    std::optional<Json> kept;  // the keys checked; none when the contact is refused
};

TEST(ContactsBackupFormat, SanitiseKeepsTrimsAndRefuses) {
    // The list holds +15550000000 to +15550000024 with the first number repeated at index 1, 26
    // elements in all. Dropping the repeat leaves 25, still over the limit of 20, so both rules
    // are tested at once.
    Json manyPhones = Json::array();
    for (int i = 0; i < 25; ++i) manyPhones.push_back(phone(QStringLiteral("+1555000%1").arg(i, 4, 10, QLatin1Char('0'))));
    manyPhones.insert(manyPhones.begin() + 1, phone("+15550000000"));
    // 250 + 4 characters is the longest address kept; the case below adds one "x" to reach 255 and
    // expects that one to vanish.
    const QString longEmail = QString(250, 'a') + "@b.c";  // 254 characters
    const SanitiseCase cases[] = {
        {"too few digits and no plus are refused",
         Json{{"name", "Ann"}, {"phones", Json::array({phone("+12"), phone("5551234")})}}, std::nullopt},
        {"a member id as text keeps a contact without a phone",
         Json{{"veltoContactId", "42"}, {"phones", Json::array()}},
         Json{{"name", "Velto member"}, {"veltoContactId", 42}, {"phones", Json::array()}}},
        {"a member id of 0 does not count", Json{{"name", "Zed"}, {"veltoContactId", 0}}, std::nullopt},
        {"a blank name falls back to the first number",
         Json{{"name", "  "}, {"phones", Json::array({Json("+15551112222")})}},
         Json{{"name", "+15551112222"}, {"phones", Json::array({Json{{"number", "+15551112222"}, {"raw", nullptr}, {"label", nullptr}}})}}},
        {"labels and raw forms are trimmed and cut",
         Json{{"name", " Bo "}, {"phones", Json::array({Json{{"number", "+15551112222"}, {"raw", " (555) 111 "}, {"label", QString(70, 'x').toStdString()}}})}},
         Json{{"name", "Bo"}, {"phones", Json::array({Json{{"number", "+15551112222"}, {"raw", "(555) 111"}, {"label", QString(64, 'x').toStdString()}}})}}},
        {"notes are cut, blank details and unknown keys dropped",
         Json{{"name", "Cy"}, {"phones", Json::array({phone("+15553334444")})}, {"notes", QString(6000, 'n').toStdString()},
              {"prefix", "   "}, {"secret", "x"}},
         Json{{"notes", QString(5000, 'n').toStdString()}, {"prefix", nullptr}, {"secret", nullptr}}},
        {"e-mails over 254 characters are dropped, not cut",
         Json{{"name", "Di"}, {"phones", Json::array({phone("+15553334444")})},
              {"emails", Json::array({Json{{"address", (longEmail + "x").toStdString()}}, Json{{"address", longEmail.toStdString()}}})}},
         Json{{"emails", Json::array({Json{{"address", longEmail.toStdString()}, {"label", nullptr}}})}}},
        {"an address keeps all six keys",
         Json{{"name", "Ed"}, {"phones", Json::array({phone("+15553334444")})}, {"addresses", Json::array({Json{{"city", " Oslo "}}, Json(3)})}},
         Json{{"addresses", Json::array({Json{{"street", nullptr}, {"city", "Oslo"}, {"region", nullptr}, {"postalCode", nullptr},
                                              {"country", nullptr}, {"label", nullptr}}})}}},
    };
    for (const SanitiseCase& sample : cases) {
        SCOPED_TRACE(sample.what);
        const std::optional<Json> kept = ContactsBackupService::sanitise(sample.input);
        ASSERT_EQ(kept.has_value(), sample.kept.has_value());
        // A refused contact has no keys to compare, and the line above has already matched the
        // refusal with the case.
        if (!kept) continue;
        for (auto it = sample.kept->begin(); it != sample.kept->end(); ++it) {
            // `kept` is const, so looking up a missing key could not create it; an absent key that
            // is expected to be null is passed here. Had "secret" been kept as "x", it would go on
            // to the comparison and fail.
            if (it.value().is_null() && !it.key().empty() && !kept->contains(it.key())) continue;
            EXPECT_EQ((*kept)[it.key()], it.value()) << it.key();
        }
        // Both lists are present as arrays even for input that named neither, so a reader need not
        // test for them.
        EXPECT_TRUE((*kept)["places"].is_array());
        EXPECT_TRUE((*kept)["emails"].is_array());
    }

    const std::optional<Json> many = ContactsBackupService::sanitise(Json{{"name", "Many"}, {"phones", manyPhones}});
    ASSERT_TRUE(many);
    // The limit applies to distinct numbers.
    ASSERT_EQ((*many)["phones"].size(), 20u);
    // Index 1 held the repeat of +15550000000 in the input; the number after it has moved up.
    EXPECT_EQ((*many)["phones"][1]["number"], "+15550000001");  // the repeat was written once
}

TEST(ContactsBackupFormat, OutgoingWritesThePhonesAsWrittenThenTheRest) {
    ContactInfo info;
    // One phone as written stands against two numbers in the entry: the first number gets its raw
    // form and label from here, the second is written with null for both.
    info.phones = {LabeledPhone{"(555) 123-4567", QStringLiteral("work")}};
    // The same account twice must come out as one place, with the account type and name under
    // separate keys.
    info.places = {ContactAccountRef{"me@x", "com.google"}, ContactAccountRef{"me@x", "com.google"}};
    info.notes = "met at the fair";
    const ContactEntry entry{"c1", "Ann Lee", {"+15551234567", "+15559990000"}, std::nullopt, info};
    const Json object = ContactsBackupService::outgoing(entry);
    EXPECT_EQ(object["id"], "c1");
    EXPECT_EQ(object["notes"], "met at the fair");
    EXPECT_EQ(object["places"], Json::array({Json{{"type", "com.google"}, {"name", "me@x"}}}));
    EXPECT_EQ(object["phones"], Json::array({Json{{"number", "+15551234567"}, {"raw", "(555) 123-4567"}, {"label", "work"}},
                                             Json{{"number", "+15559990000"}, {"raw", nullptr}, {"label", nullptr}}}));

    // Read back, the entry is the same and the phone comes back as written.
    const ContactEntry back = ContactsBackupService::entryOf(*ContactsBackupService::sanitise(object), "fallback");
    EXPECT_EQ(back, entry);
    ASSERT_TRUE(back.info);
    // The written form lives in info, apart from the +1 form in `numbers`. value(0) gives an empty
    // phone if the list is empty, so a loss shows as a failed comparison and not as a bad index.
    EXPECT_EQ(back.info->phones.value(0).number, "(555) 123-4567");
}

TEST(ContactsBackupFormat, SummariesAndTimeWords) {
    // A valid id does not make up for a creation time given as a number; the time must be text.
    EXPECT_FALSE(ContactBackup::fromJson(Json{{"id", 3}, {"createdAt", 1700000000}}));
    EXPECT_FALSE(ContactBackup::fromJson(Json{{"id", "x"}, {"createdAt", "2026-01-05T15:07:00Z"}}));
    const std::optional<ContactBackup> read =
        ContactBackup::fromJson(Json{{"id", "7"}, {"createdAt", "2026-01-05T15:07:00Z"}, {"automatic", "true"}});
    ASSERT_TRUE(read);
    // An id given as text is accepted if it reads as a number: "7" becomes 7, while "x" above
    // refuses the whole summary.
    EXPECT_EQ(read->id, 7);
    // A missing count reads as 0 and does not refuse the summary.
    EXPECT_EQ(read->contacts, 0);
    // Only a JSON boolean counts here; the text "true" leaves the flag off.
    EXPECT_FALSE(read->automatic);

    // The times are built as local ones, so the expected words do not depend on the time zone of
    // the machine.
    const auto local = [](int hour, int minute) { return QDateTime(QDate(2026, 1, 5), QTime(hour, minute)); };
    EXPECT_EQ(ContactsBackupService::stamp(local(15, 7)), "Jan 5, 2026 3:07 pm");
    // The two hours that a plain remainder by 12 gets wrong: 0 must read 12 am and 12 must read 12
    // pm, never 0.
    EXPECT_EQ(ContactsBackupService::stamp(local(0, 5)), "Jan 5, 2026 12:05 am");
    EXPECT_EQ(ContactsBackupService::stamp(local(12, 0)), "Jan 5, 2026 12:00 pm");
}

class ContactsBackupServiceTest : public SignedInTest {
protected:
    // The token exists only after signUp, so it is copied once Robin has an account.
    void SetUp() override {
        SignedInTest::SetUp();
        signUp("robin");
        token = account->account()->deviceToken;
        backups = std::make_unique<ContactsBackupService>(newClient());
    }
    // Gives `count` contacts that sanitise accepts, each with its own number: the index is padded
    // to seven digits, so P0 has +15550000000 and P12 has +15550000012.
    static QList<Json> valid(int count) {
        QList<Json> objects;
        for (int i = 0; i < count; ++i)
            objects.append(Json{{"name", QStringLiteral("P%1").arg(i).toStdString()},
                                {"phones", Json::array({phone(QStringLiteral("+1555%1").arg(i, 7, 10, QLatin1Char('0')))})}});
        return objects;
    }
    QString token;
    std::unique_ptr<ContactsBackupService> backups;
};

TEST_F(ContactsBackupServiceTest, UploadListReadAndDelete) {
    QList<Json> objects = valid(2);
    // Neither a phone nor a member id, so sanitise refuses it: of three objects two are stored and
    // one is reported as left out.
    objects.append(Json{{"name", "nobody"}});
    const auto first = finish(backups->upload(token, objects));
    ASSERT_TRUE(first->value) << "upload failed";
    EXPECT_EQ(first->value->contacts, 2);
    EXPECT_EQ(first->value->leftOut, 1);
    ASSERT_TRUE(finish(backups->upload(token, valid(1), true))->value);
    const auto sent = service.requestsTo("POST", "/api/contacts");
    EXPECT_EQ(json::parse(sent.last().body).value_or(Json())["automatic"], true);
    // A backup made by hand leaves the key out altogether; it does not send false.
    EXPECT_FALSE(json::parse(sent.first().body).value_or(Json()).contains("automatic"));

    const auto listed = finish(backups->backups(token));
    ASSERT_TRUE(listed->value);
    ASSERT_EQ(listed->value->size(), 2);
    EXPECT_TRUE(listed->value->at(0).automatic);  // newest first
    // Index 1 is the older upload with two contacts; the automatic one with a single contact
    // stands before it.
    EXPECT_EQ(listed->value->at(1).contacts, 2);

    const auto book = finish(backups->book(token, listed->value->at(1).id));
    ASSERT_TRUE(book->value);
    ASSERT_EQ(book->value->contacts.size(), 2);
    EXPECT_EQ(book->value->contacts[0].name, "P0");
    // The number comes back in the form it was sent, after a full trip through the service.
    EXPECT_EQ(book->value->contacts[0].numbers, QStringList{"+15550000000"});

    // The newer, automatic backup is deleted, and the list read afresh must shrink from 2 to 1.
    EXPECT_TRUE(finish(backups->deleteBackup(token, listed->value->at(0).id))->value);
    EXPECT_EQ(finish(backups->backups(token))->value->size(), 1);
}

TEST_F(ContactsBackupServiceTest, BookKeysRepeatedAndMissingIds) {
    // The answer mixes a repeated id, an element that is no object and a contact without an id.
    // None of them may make the whole read fail.
    service.injectFault("GET", "/api/contacts/backups/17",
                        ServiceFault::answer(200, Json{{"contacts", Json::array({Json{{"id", "x"}, {"name", "A"}}, Json(3),
                                                                                 Json{{"id", "x"}, {"name", "B"}},
                                                                                 Json{{"name", "C"}}})}}));
    const auto book = finish(backups->book(token, 17));
    ASSERT_TRUE(book->value);
    QStringList ids;
    for (const ContactEntry& entry : book->value->contacts) ids.append(entry.id);
    // The second "x" becomes "x#2". The 3 is skipped but still takes a position, so C, at index 3
    // of backup 17, gets "b17.3".
    EXPECT_EQ(ids, QStringList({"x", "x#2", "b17.3"}));
    // The raw copies are filed under the final key, so the id of an entry finds its own JSON even
    // after a rename.
    EXPECT_EQ(json::text(book->value->raw.value("x#2"), "name"), "B");
}

// A renamed key can be one that another element carries as its own id: renaming goes on until
// the key is free, so every element keeps its own raw copy.
TEST_F(ContactsBackupServiceTest, ARenamedKeyThatIsTakenTooIsRenamedAgain) {
    service.injectFault("GET", "/api/contacts/backups/17",
                        ServiceFault::answer(200, Json{{"contacts", Json::array({Json{{"id", "x"}, {"name", "A"}},
                                                                                 Json{{"id", "x#2"}, {"name", "B"}},
                                                                                 Json{{"id", "x"}, {"name", "C"}}})}}));
    const auto book = finish(backups->book(token, 17));
    ASSERT_TRUE(book->value);
    QStringList ids;
    for (const ContactEntry& entry : book->value->contacts) ids.append(entry.id);
    // Renaming appends "#2" to the key already tried and does not count up: "x" is taken, "x#2"
    // belongs to B, so C ends as "x#2#2".
    EXPECT_EQ(ids, QStringList({"x", "x#2", "x#2#2"}));
    // Two elements under one key would leave fewer than three copies, the later overwriting the
    // earlier.
    ASSERT_EQ(book->value->raw.size(), 3);
    EXPECT_EQ(json::text(book->value->raw.value("x#2"), "name"), "B");
    EXPECT_EQ(json::text(book->value->raw.value("x#2#2"), "name"), "C");
}

TEST_F(ContactsBackupServiceTest, TheCapIsRefusedBeforeSending) {
    // One contact over the limit, all of them valid, so leaving out refused ones cannot bring the
    // list under it.
    QList<Json> objects = valid(ContactsBackupService::kMostContacts + 1);
    const auto refused = finish(backups->upload(token, objects));
    ASSERT_TRUE(refused->error);
    // The outcome carries the error as an exception pointer; throwing it again is how its type and
    // fields are reached. An exception of another type passes the catch and fails the test.
    try {
        std::rethrow_exception(refused->error);
    } catch (const ApiException& error) {
        EXPECT_EQ(error.message, "The server keeps at most 10000 contacts in one backup.");
        EXPECT_EQ(error.kind, ApiError::server);
    }
    EXPECT_EQ(callsTo("POST", "/api/contacts"), 0);

    // The list still has 10001 objects, but one is now refused by sanitise. The remaining 10000
    // fit, which shows that the limit is counted after the refused ones are left out.
    objects[5] = Json{{"name", "no number"}};
    const auto sent = finish(backups->upload(token, objects));
    ASSERT_TRUE(sent->value);
    EXPECT_EQ(sent->value->contacts, ContactsBackupService::kMostContacts);
    EXPECT_EQ(sent->value->leftOut, 1);
}

}  // namespace
}  // namespace velto

// What a session leaves in the connection history and among the people met in sessions:
// only participants who allowed it, with an account that is not this member's own, and each
// row once per session.
#include "session_share/src/services/session/session_controller.h"

#include "in_memory_session.h"
#include "platform/src/preferences.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::HandGuest;
using testing_support::InMemorySession;
using testing_support::vcard;

// One of the guests joins with this same id, to play a second device of the host's own account.
constexpr qint64 ownUserId = 1;
const QString zed = QStringLiteral("+15550000000");

// The host, signed in as user 1, keeps its history in a folder of the test's own.
struct Recording {
    // The order of the members matters: the history and the preferences use this folder, and the
    // session comes last so that its controller is gone before the history and contacts it points
    // to.
    QTemporaryDir dir;
    ConnectHistory history{[] { return ownUserId; }, [this] { return dir.path(); }};
    Preferences prefs{dir.filePath("preferences.json")};
    TrustedContacts trusted{prefs};
    // Counts the history's change signals, which is how a test tells that a comparison wrote
    // nothing.
    QSignalSpy written{&history, &ConnectHistory::changed};
    InMemorySession session{{}, false, InMemorySession::Prepare{
        .setup = [this](const QString&, SessionControllerSetup& setup) {
            // The guests in the tests that use this struct are driven by hand, so the host is the
            // one controller that gets this account, these contacts and this history.
            setup.accountIds = [] { return SessionAccountIds{.userId = ownUserId, .accountDevice = 3}; };
            setup.trusted = &trusted;
        },
        .controller = [this](const QString&, SessionController& controller) { controller.setHistory(&history); },
    }};

    // The salt comes from the host's current code, so the digest equals the one the host makes for
    // the same number. With another salt, or the number written another way, nothing would match.
    QString digestOf(const QString& number) const {
        return ContactHasher(ContactHasher::decodeSalt(session.host->code()->salt)).digest(number);
    }
    // A hand guest who has the host's one contact.
    HandGuest& guest(const QString& name, bool remember, qint64 userId) {
        // Settling before the return lets the host finish this guest's comparison before the next
        // guest joins. References to earlier guests stay good as more join, because the session
        // holds its guests by pointer.
        HandGuest& guest = session.handGuest(name, QStringLiteral("device-") + name, remember, userId);
        guest.link->send(WireMessage::digest({digestOf(zed)}, QString()));
        session.settle();
        return guest;
    }
    QList<ConnectEntry> entries() { return QCoro::waitFor(history.entries()); }
};

// Written field by field, so a test can also send what shareContact() would hold back, such as a
// contact without a name.
WireMessage sharedContact(const QString& name, const QString& number) {
    WireMessage frame;
    frame.type = WireType::sharedContact;
    frame.body["to"] = "hub";
    frame.body["name"] = name.toStdString();
    frame.body["number"] = number.toStdString();
    return frame;
}

// Gives the name and id of each member recorded for one number, in the order of the rows, and an
// empty list when the number has no entry.
QList<std::pair<QString, qint64>> whoHad(const QList<ConnectEntry>& entries, const QString& number) {
    QList<std::pair<QString, qint64>> people;
    for (const ConnectEntry& entry : entries)
        if (entry.number == number)
            for (const ConnectRow& row : entry.rows) people.append({row.memberName, row.memberId});
    return people;
}

// All four guests have the same contact, so only the rules tell them apart: Ana passes, Ben did
// not allow it, Cy has no account and Selfie has the host's own id. One contact shared by four
// still counts as one mutual contact.
TEST(SessionHistory, OnlyThoseWhoAllowedItWithAnotherAccountAreRecordedOnce) {
    Recording recording;
    recording.guest("Ana", true, 7);
    recording.guest("Ben", false, 8);
    recording.guest("Cy", true, 0);
    recording.guest("Selfie", true, ownUserId);
    ASSERT_TRUE(recording.session.host->contacts().hasResult());
    ASSERT_EQ(recording.session.host->contacts().result()->mutualCount(), 1);
    EXPECT_EQ(whoHad(recording.entries(), zed), (QList<std::pair<QString, qint64>>{{"Ana", 7}}));
    const int writes = int(recording.written.count());
    EXPECT_EQ(writes, 1);

    // Another comparison with the same names writes nothing; a new name is a new row.
    recording.guest("Dee", false, 9);
    EXPECT_EQ(recording.written.count(), writes);
    WireMessage rename;
    rename.type = WireType::rename;
    rename.body["name"] = "Ana B";
    // The first guest in the list is Ana, the only one with a row so far.
    recording.session.handGuests.front()->link->send(rename);
    recording.session.settle();
    EXPECT_EQ(recording.written.count(), writes + 1);
    // Member 7 still has a single row, now under the new name; the old name is not listed beside
    // it.
    EXPECT_EQ(whoHad(recording.entries(), zed), (QList<std::pair<QString, qint64>>{{"Ana B", 7}}));
}

TEST(SessionHistory, SharedContactsAreListedAndRecordedUnderTheSameRules) {
    Recording recording;
    HandGuest& ana = recording.guest("Ana", true, 7);
    HandGuest& ben = recording.guest("Ben", false, 8);
    HandGuest& self = recording.guest("Selfie", true, ownUserId);
    // The name is trimmed and the number is listed as it was sent, but the history files it as
    // "+15550000009", which is the form looked up below.
    ana.link->send(sharedContact(QStringLiteral(" Kim "), QStringLiteral("+1 (555) 000-0009")));
    ana.link->send(sharedContact(QStringLiteral("Lou"), QStringLiteral("12")));  // no number to record
    ana.link->send(sharedContact(QString(), QStringLiteral("+15550000010")));     // ignored
    ben.link->send(sharedContact(QStringLiteral("Max"), QStringLiteral("+15550000011")));
    self.link->send(sharedContact(QStringLiteral("Ned"), QStringLiteral("+15550000012")));
    recording.session.settle();

    // The list on screen is wider than the history: contacts from Ben and Selfie appear in it
    // although neither may be recorded, and so does "12". Only the contact without a name is
    // missing.
    QStringList listed;
    for (const SharedContact& contact : recording.session.host->sharedContacts().receivedContacts())
        listed.append(contact.senderName + u'/' + QString::number(contact.senderSeat) + u'/' + contact.name + u'/' +
                      contact.number);
    EXPECT_EQ(listed, (QStringList{"Ana/1/Kim/+1 (555) 000-0009", "Ana/1/Lou/12", "Ben/2/Max/+15550000011",
                                   "Selfie/3/Ned/+15550000012"}));
    const QList<ConnectEntry> entries = recording.entries();
    EXPECT_EQ(whoHad(entries, QStringLiteral("+15550000009")), (QList<std::pair<QString, qint64>>{{"Ana", 7}}));
    EXPECT_EQ(entries.size(), 2);  // Kim and the mutual contact
}

TEST(SessionHistory, ASharedContactReachesOnlyThoseChosen) {
    InMemorySession session;
    SessionController& ana = session.join(QStringLiteral("Ana"), QStringLiteral("ana-device"));
    SessionController& ben = session.join(QStringLiteral("Ben"), QStringLiteral("ben-device"));
    SessionController& cy = session.join(QStringLiteral("Cy"), QStringLiteral("cy-device"));
    QList<Participant> chosen;
    // Ana's list does not contain herself, so leaving out Cy leaves the host and Ben.
    for (const Participant& one : ana.participants())
        if (one.name != QStringLiteral("Cy")) chosen.append(one);
    ana.sharedContacts().shareContact(QStringLiteral("Kim "), QStringLiteral(" 555 000 0009"), chosen);
    // A blank name sends nothing, which is why each receiver below has exactly one contact.
    ana.sharedContacts().shareContact(QStringLiteral(" "), QString(), chosen);
    session.settle();
    // Both texts lose their outer spaces before sending, while the spaces inside the number stay.
    // Seat 1 is Ana's, the first to join.
    const QList<SharedContact> expected{
        {.senderName = "Ana", .senderSeat = 1, .name = "Kim", .number = "555 000 0009"}};
    EXPECT_EQ(ben.sharedContacts().receivedContacts(), expected);
    EXPECT_EQ(session.host->sharedContacts().receivedContacts(), expected);
    EXPECT_TRUE(cy.sharedContacts().receivedContacts().isEmpty());
}

// Ben neither allowed recording nor has an account, and is remembered all the same: the conditions
// for the history do not apply to the people met.
TEST(SessionHistory, AParticipantsCardNumberIsRememberedAmongThePeopleMet) {
    Recording recording;
    HandGuest& ben = recording.guest("Ben", false, 0);
    WireMessage card;
    card.type = WireType::card;
    card.body["card"] = ContactCard{.name = QString(), .phone = QStringLiteral("555 000 0042"), .email = {},
                                    .facebook = {}}
                            .toJson();
    ben.link->send(card);
    // Sent second, so it would show if a card with an unusable number added a record or overwrote
    // the name and number from the first.
    WireMessage unusable = card;
    unusable.body["card"] = ContactCard{.name = QStringLiteral("Nobody"), .phone = QStringLiteral("12"),
                                        .email = QStringLiteral("n@example.com"), .facebook = {}}
                                .toJson();
    ben.link->send(unusable);
    recording.session.settle();
    const QList<TrustedContact> records = recording.trusted.records();
    ASSERT_EQ(records.size(), 1);
    // The number is kept in international form, "555 000 0042" becoming "+15550000042". The card
    // has no name, so the participant's is used.
    EXPECT_EQ(records.front().number, QStringLiteral("+15550000042"));
    EXPECT_EQ(records.front().name, QStringLiteral("Ben"));
    EXPECT_TRUE(records.front().appOpen);
    EXPECT_FALSE(records.front().isFriend);
}

}  // namespace
}  // namespace velto

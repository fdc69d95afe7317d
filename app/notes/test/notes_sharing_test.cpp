/*
 * Runs sharing from a device's store through to the test service, and checks both what the store
 * holds afterwards and what the service was sent or keeps. Share and unshare answer with nothing
 * on success and with a sentence to show when refused. A note has to be on the service before a
 * member can be put on it, so sharing an unsent note syncs it first. For a sealed note a new
 * reader also makes the note dirty, and the next sync sends it sealed for the larger circle.
 */
#include "notes_fixture.h"

#include "e2e/src/velto_e2e.h"

namespace velto {
namespace {

using testing_support::finish;
using testing_support::NotesDevice;

constexpr qint64 kSharer = 1;
constexpr qint64 kReader = 2;
constexpr qint64 kSecondReader = 3;

class NotesSharingTest : public testing_support::NotesTest {
protected:
    // The owner's device, signed in and synced; the friend is known to the service.
    NotesDevice& owner(bool toAccount = true) {
        NotesDevice& made = device(toAccount);
        // Signing in comes before the start, so the store finds its account when it loads, and the
        // sync then leaves nothing under way.
        made.signIn(kSharer, "1");
        made.start();
        made.syncAll();
        // A bare token makes member 2 known to the service, which is enough for plain notes;
        // having no device keys, the same member is refused for sealed ones.
        service.devices().add(ServiceDevice{"friend-token", kReader, "9"});
        return made;
    }
    std::optional<QString> share(NotesDevice& on, const QString& id, qint64 member, const QString& role) {
        auto outcome = finish(on.notes->share(id, member, role));
        EXPECT_TRUE(outcome->done && !outcome->error);
        // An empty inner value means success, so a call that ended without a value is turned into
        // a text of its own and cannot pass for one.
        return outcome->value ? *outcome->value : std::optional<QString>(QStringLiteral("(no answer)"));
    }
    std::optional<QString> unshare(NotesDevice& on, const QString& id, qint64 member) {
        auto outcome = finish(on.notes->unshare(id, member));
        EXPECT_TRUE(outcome->done && !outcome->error);
        return outcome->value ? *outcome->value : std::optional<QString>(QStringLiteral("(no answer)"));
    }
    QString membersPath(const QString& id, qint64 member) const {
        return "/api/notes/" + id + "/members/" + QString::number(member);
    }
    // The bodies the service was sent for the note, in order.
    QStringList sentTexts(const QString& id) const {
        QStringList texts;
        // A body that does not parse counts as an empty object, so the list keeps one entry for
        // each request and its size is the number of sends.
        for (const LoggedRequest& request : service.requestsTo("PUT", "/api/notes/" + id))
            texts.append(json::text(json::parse(request.body).value_or(Json::object()), "text"));
        return texts;
    }
};

TEST_F(NotesSharingTest, EveryRefusalIsASentenceAndLeavesTheNoteAsItWas) {
    struct Case {
        const char* name;
        QString expected;
    };
    // The names also choose the arrangement in the loop below, so a name changed here must be
    // changed there too, or its case runs without its set-up.
    const Case cases[] = {
        {"another member's note", "Only your own notes can be shared."},
        {"a missing note", "Only your own notes can be shared."},
        {"signed out", "Log in to share notes."},
        {"oneself", "This note is already yours."},
        {"sealed, for someone without keys",
         "Member #2's app can't open encrypted notes yet. Ask them to open Velto One once, then share it again."},
        {"not on the service", "This note is not saved to your account yet. Try again in a moment."},
        {"an unknown member", "There is no such member."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QString name = test.name;
        // With saving to the account off, the sync below sends nothing, which is how this case
        // gets a note the service does not know.
        NotesDevice& mine = owner(name != "not on the service");
        QString id = mine.write("words");
        mine.syncAll();
        qint64 member = kReader;
        if (name == "another member's note") {
            Note theirs;
            theirs.id = Note::localId(kSecondReader, "theirnote");
            theirs.owner = kSecondReader;
            // The role is "edit" to show that the right to write in a note does not bring the
            // right to share it.
            theirs.role = "edit";
            theirs.text = "their words";
            mine.notes->keep(theirs);
            id = theirs.id;
        } else if (name == "a missing note") {
            id = "nosuchnote";
        } else if (name == "signed out") {
            mine.signOut();
        } else if (name == "oneself") {
            member = kSharer;
        } else if (name == "sealed, for someone without keys") {
            mine.notes->setSealed(id, true);
        } else if (name == "an unknown member") {
            member = 77;
        }
        // Taken after the arrangement, so the comparison sees only what the share did. For the
        // missing note both sides are empty.
        const std::optional<Note> before = mine.notes->byId(id);
        EXPECT_EQ(share(mine, id, member, "edit"), test.expected);
        EXPECT_EQ(mine.notes->byId(id), before);
        // Only the service can tell that member 77 does not exist, so that request does go out;
        // the other refusals are made on the device before a member is sent.
        if (name != "an unknown member") {
            EXPECT_TRUE(service.requestsTo("PUT", membersPath(id, member)).isEmpty());
        }
    }
}

TEST_F(NotesSharingTest, ADirtyNoteIsSyncedFirstAndSharingAgainChangesTheRole) {
    NotesDevice& mine = owner();
    const QString id = mine.write("to share");
    // No sync comes between writing and sharing, so the note is still dirty here and the share has
    // to send it itself.
    EXPECT_EQ(share(mine, id, kReader, "view"), std::nullopt);
    // The note reached the service before its member did.
    const QList<LoggedRequest> calls = service.requests();
    const auto at = [&](const QString& method, const QString& path) {
        for (int i = 0; i < calls.size(); ++i)
            if (calls[i].method == method && calls[i].path == path) return i;
        return -1;
    };
    // A request that was not made gives -1, which would pass the less-than check below, so the
    // note's own send is asserted first.
    ASSERT_GE(at("PUT", "/api/notes/" + id), 0);
    EXPECT_LT(at("PUT", "/api/notes/" + id), at("PUT", membersPath(id, kReader)));
    EXPECT_EQ(mine.notes->byId(id)->members, QList<NoteMember>({{kReader, "view"}}));

    // Sharing with the same member again replaces the entry: one member with the new role, not two
    // entries.
    EXPECT_EQ(share(mine, id, kReader, "edit"), std::nullopt);
    EXPECT_EQ(mine.notes->byId(id)->members, QList<NoteMember>({{kReader, "edit"}}));
    EXPECT_EQ(serviceNote(kSharer, id)["members"], Json::array({Json{{"id", kReader}, {"role", "edit"}}}));
    EXPECT_FALSE(mine.notes->byId(id)->dirty);
}

TEST_F(NotesSharingTest, UnshareTakesTheMemberOffAndAFailureLeavesThemOn) {
    NotesDevice& mine = owner();
    const QString id = mine.write("shared words");
    ASSERT_EQ(share(mine, id, kReader, "edit"), std::nullopt);

    // The fault answers a single request, so the second unshare below reaches the service itself.
    service.injectFault("DELETE", membersPath(id, kReader),
                        ServiceFault::answer(422, Json{{"error", "That could not be changed now."}}).times(1));
    EXPECT_EQ(unshare(mine, id, kReader), "That could not be changed now.");
    // The member goes from the device's copy only once the service has agreed; removed any
    // earlier, they would vanish here while still able to read the note.
    EXPECT_EQ(mine.notes->byId(id)->members, QList<NoteMember>({{kReader, "edit"}}));

    EXPECT_EQ(unshare(mine, id, kReader), std::nullopt);
    EXPECT_TRUE(mine.notes->byId(id)->members.isEmpty());
    EXPECT_EQ(serviceNote(kSharer, id)["members"], Json::array());
    // Nothing to stop for a note that is not the member's own.
    EXPECT_EQ(unshare(mine, "nosuchnote", kReader), std::nullopt);
}

TEST_F(NotesSharingTest, TheServiceLetsOnlyTheOwnerChangeMembers) {
    NotesDevice& mine = owner();
    const QString id = mine.write("mine alone");
    mine.syncAll();
    NotesDevice& other = device();
    other.signIn(kReader, "2");
    other.start();
    // With no owner set, the store takes the note for the member's own, and the server time makes
    // it look sent. The share thus passes the device's checks and the refusal comes from the
    // service. Member 3 is not registered in this test, so the answer also shows that ownership
    // counts before the new member is looked up.
    Note pretend;
    pretend.id = id;  // the same id, as if it were the friend's own note
    pretend.text = "not theirs";
    pretend.serverAt = "x";
    other.notes->keep(pretend);
    EXPECT_EQ(share(other, id, kSecondReader, "edit"), "Only the note's owner can share it.");
    EXPECT_EQ(serviceNote(kSharer, id)["members"], Json::array());
}

TEST_F(NotesSharingTest, ASealedNoteIsSealedAgainForNewReadersOnlyAndNeverStoredPlain) {
    NotesDevice& mine = device();
    // Keys must be there before the start, because the store is handed its view of them only while
    // it is being made.
    mine.signInWithKeys(kSharer, "1");
    mine.start();
    NotesDevice& friends = device();
    friends.signInWithKeys(kReader, "2");
    friends.start();
    NotesDevice& third = device();
    third.signInWithKeys(kSecondReader, "3");
    third.start();

    const QString id = mine.write("secret plans");
    // Sealed before the first sync, so the words have not yet left the device in plain.
    mine.notes->setSealed(id, true);
    mine.syncAll();
    ASSERT_EQ(share(mine, id, kReader, "view"), std::nullopt);
    // The text on the service is still sealed for the earlier readers only; the dirty mark is what
    // makes the next sync seal it again with the new one included.
    EXPECT_TRUE(mine.notes->byId(id)->dirty);
    mine.syncAll();
    ASSERT_EQ(share(mine, id, kSecondReader, "view"), std::nullopt);
    mine.syncAll();
    const int sends = sentTexts(id).size();
    // One send for the owner alone, one after member 2 joined and one after member 3.
    EXPECT_EQ(sends, 3);
    for (const QString& text : sentTexts(id)) {
        EXPECT_TRUE(VeltoE2e::isLocked(text));
        EXPECT_FALSE(text.contains("secret"));
    }
    EXPECT_FALSE(json::dump(serviceNote(kSharer, id)).contains("secret"));
    // The last send was sealed for all three readers: each of the others opens it.
    for (NotesDevice* reader : {&friends, &third}) {
        reader->syncAll();
        const std::optional<Note> theirs = reader->notes->byId(Note::localId(kSharer, id));
        ASSERT_TRUE(theirs);
        EXPECT_EQ(theirs->text, "secret plans");
    }

    // A role change keeps the readers: nothing is sealed again.
    ASSERT_EQ(share(mine, id, kSecondReader, "edit"), std::nullopt);
    EXPECT_FALSE(mine.notes->byId(id)->dirty);
    mine.syncAll();
    EXPECT_EQ(sentTexts(id).size(), sends);

    // A reader who cannot open sealed notes is refused before anything is sent.
    service.devices().add(ServiceDevice{"keyless", 4, "4"});
    EXPECT_EQ(share(mine, id, 4, "view"),
              "Member #4's app can't open encrypted notes yet. Ask them to open Velto One once, then share it again.");
    EXPECT_TRUE(service.requestsTo("PUT", membersPath(id, 4)).isEmpty());

    // Taking the seal off is a change to send as well: the next sync puts the words on the service
    // in plain.
    mine.notes->setSealed(id, false);
    mine.syncAll();
    EXPECT_EQ(sentTexts(id).last(), "secret plans");
    EXPECT_FALSE(mine.notes->byId(id)->sealed);
}

}  // namespace
}  // namespace velto

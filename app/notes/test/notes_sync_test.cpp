/*
 * Runs several NotesDevice objects against one shared test service and checks what a sync pass
 * leaves behind. The expected outcome is read from three places: the notes on the device, the
 * service's "notes" store, and the service's request log. The store is keyed by the owner's
 * account id and then by note id, and some tests write to it directly to play the part of another
 * account or device. Order matters throughout: a conflict exists only because one device synced
 * before the other edited or synced. Faults, the test clock and the requestAnswered signal place
 * an event at a chosen moment inside a pass.
 */
#include "notes_fixture.h"

#include "e2e/src/velto_e2e.h"
#include "toolkit_core/src/debug_line.h"

namespace velto {
namespace {

using testing_support::finish;
using testing_support::NotesDevice;
using testing_support::waitUntil;

// Account ids, not device ids: the second argument of signIn names the device. kOwner owns the
// shared notes and also serves as the unrelated second account.
constexpr qint64 kMember = 1;
constexpr qint64 kOwner = 2;

// The tests that need two devices of one account go through twoDevices(). The others create their
// devices themselves and leave `here` and `there` null.
class NotesSyncTest : public testing_support::NotesTest {
protected:
    // Two devices of the member, both signed in and synced once.
    void twoDevices() {
        // Whatever is on the service before this call is already on both devices when it returns,
        // so a test that needs a share known locally calls sharedNote() first. After clearing
        // `devices`, call this again before using `here` or `there`.
        here = &device();
        here->signIn(kMember, "1");
        here->start();
        there = &device();
        there->signIn(kMember, "2");
        there->start();
        here->syncAll();
        there->syncAll();
    }
    // A note of the owner on the service, shared with the member in `role`.
    QString sharedNote(const QString& text, const QString& role) {
        // The counter keeps ids apart within one test: the first call gives "ownersnote1", the
        // second "ownersnote2".
        const QString id = "ownersnote" + QString::number(++shared_);
        // The note goes under the owner's account, not the member's, so the member can reach it
        // only through the "members" entry.
        Json& note = service.store("notes")[std::to_string(kOwner)][id.toStdString()];
        note = Json{{"id", id.toStdString()},
                    {"title", ""},
                    {"text", text.toStdString()},
                    {"updatedAt", "2024-01-01T00:00:00.000001Z"},
                    {"members", Json::array({Json{{"id", kMember}, {"role", role.toStdString()}}})}};
        return id;
    }
    void setRole(const QString& id, const QString& role) {
        // The id must come from sharedNote(). The note's "updatedAt" is left alone, so a device
        // cannot notice a changed role by a newer stamp.
        Json& members = service.store("notes")[std::to_string(kOwner)][id.toStdString()]["members"];
        // The whole list is replaced, and an empty role leaves nobody in it, which ends the share.
        members = role.isEmpty() ? Json::array() : Json::array({Json{{"id", kMember}, {"role", role.toStdString()}}});
    }
    // Owner 0 marks a note of the device's own account, so shared notes drop out. Sorting makes
    // the comparison independent of the order in which all() returns them.
    QStringList ownTexts(Notes& notes) const {
        QStringList texts;
        for (const Note& note : notes.all())
            if (note.owner == 0) texts.append(note.text);
        texts.sort();
        return texts;
    }

    // Both stay null until twoDevices() has run.
    NotesDevice* here = nullptr;
    NotesDevice* there = nullptr;
    int shared_ = 0;
};

TEST_F(NotesSyncTest, ANoteEditedHereWhileAnotherDeviceSavedANewerCopyEndsAsTwoNotes) {
    twoDevices();
    const QString id = here->write("first words");
    here->syncAll();
    there->syncAll();
    // `there` saves first, so the edit made below on `here` still builds on "first words" although
    // the service has moved on.
    there->notes->write(id, "their words");
    there->syncAll();

    here->notes->write(id, "my words");
    here->syncAll();
    // The id stays with the copy the service holds, and the local words move to a note of their
    // own. Keeping "my words" under this id would hide the other device's save.
    EXPECT_EQ(here->notes->byId(id)->text, "their words");
    EXPECT_FALSE(here->notes->byId(id)->dirty);
    EXPECT_EQ(here->texts(), QStringList({"my words", "their words"}));
    EXPECT_EQ(here->notes->saving(), NotesSaving::saved);
    // `here` has made just one pass since its edit, so seeing "my words" on `there` shows that the
    // same pass also sent the new note.
    there->syncAll();
    EXPECT_EQ(there->texts(), QStringList({"my words", "their words"}));
}

TEST_F(NotesSyncTest, ACopySavedElsewhereDuringThePassIsKeptBesideTheWordsOfThisDevice) {
    twoDevices();
    const QString id = here->write("first words");
    here->syncAll();
    here->notes->write(id, "my words");
    // Another device saves right after the listing: the change meets the newer copy.
    bool changed = false;
    // The signal fires for other requests too, so the handler picks out the listing, and `changed`
    // limits it to the first one. A later listing must show the rewritten copy without it being
    // written again.
    QObject::connect(&service, &TestService::requestAnswered, &service, [&, id](int index) {
        const LoggedRequest& call = service.requests().at(index);
        if (changed || call.method != "GET" || call.path != "/api/notes") return;
        changed = true;
        // Writing to the store directly adds no request to the log. Text and stamp change
        // together, so the service's copy no longer matches what the listing has just reported.
        Json& kept = service.store("notes")[std::to_string(kMember)][id.toStdString()];
        kept["text"] = "their words";
        kept["updatedAt"] = "2030-01-01T00:00:00.000001Z";
    });
    here->syncAll();
    // At least one PUT proves that the device did try to send its words and met the newer copy at
    // that point, rather than seeing the conflict in the listing.
    EXPECT_GE(callsTo("PUT", "/api/notes/" + id), 1);
    EXPECT_EQ(here->notes->byId(id)->text, "their words");
    EXPECT_EQ(here->texts(), QStringList({"my words", "their words"}));
    // The refused change must not have overwritten the copy on the service.
    EXPECT_EQ(json::text(serviceNote(kMember, id), "text"), "their words");
    EXPECT_EQ(here->notes->saving(), NotesSaving::saved);
}

TEST_F(NotesSyncTest, AnEditRoleLostWhileEditingLeavesAnOwnNoteAndAViewOnlyNoteFetchedAgain) {
    // Shared before twoDevices(), so the first sync already brings the note with its edit role.
    const QString id = sharedNote("owner's words", "edit");
    twoDevices();
    // A note of another account is kept on the device under an id made from owner and note id. The
    // service goes on using the bare id, as the serviceNote() call at the end does.
    const QString local = Note::localId(kOwner, id);
    ASSERT_TRUE(here->notes->byId(local));
    EXPECT_EQ(here->notes->byId(local)->role, "edit");

    // The owner takes the edit role away after the listing, before the change arrives.
    QObject::connect(&service, &TestService::requestAnswered, &service, [this, id](int index) {
        const LoggedRequest& call = service.requests().at(index);
        // No run-once flag is needed here, because setting "view" a second time changes nothing.
        if (call.method == "GET" && call.path == "/api/notes") setRole(id, "view");
    });
    here->notes->write(local, "my edit");
    here->syncAll();
    // The words that may no longer be sent to the owner's note survive as a note of the member.
    EXPECT_EQ(ownTexts(*here->notes), QStringList({"my edit"}));
    const Note shared = *here->notes->byId(local);
    EXPECT_EQ(shared.role, "view");
    EXPECT_EQ(shared.text, "owner's words");
    EXPECT_FALSE(shared.dirty);
    EXPECT_EQ(json::text(serviceNote(kOwner, id), "text"), "owner's words");
}

TEST_F(NotesSyncTest, ANoteDeletedElsewhereDisappearsUnlessItHadUnsentChanges) {
    // Both rounds share one service, so each starts with new devices and the store is emptied at
    // the end. Otherwise the note restored in the second case could leak into a further round.
    for (const bool unsent : {false, true}) {
        SCOPED_TRACE(unsent ? "with unsent changes" : "without changes");
        devices.clear();
        twoDevices();
        const QString id = here->write("shopping");
        here->syncAll();
        there->syncAll();
        there->notes->deleteNote(id);
        there->syncAll();
        EXPECT_TRUE(serviceNote(kMember, id).is_null());

        // This edit is made after the deletion reached the service but before `here` has heard of
        // it.
        if (unsent) here->notes->write(id, "shopping, more");
        here->syncAll();
        // With the edit, the note lives on under the same id and is put back on the service.
        // Without it, the note is gone from both, and json::text gives an empty text for the
        // missing entry.
        EXPECT_EQ(bool(here->notes->byId(id)), unsent);
        EXPECT_EQ(json::text(serviceNote(kMember, id), "text"), unsent ? "shopping, more" : "");
        service.store("notes") = Json();
    }
}

TEST_F(NotesSyncTest, ADeletionOfACopyChangedElsewhereCountsAsDoneAndTheNewerCopyComesBack) {
    twoDevices();
    const QString id = here->write("first");
    here->syncAll();
    there->syncAll();
    there->notes->write(id, "changed there");
    there->syncAll();
    // `here` deletes the copy it knows, "first", while the service already holds "changed there".
    here->notes->deleteNote(id);
    here->syncAll();
    // Nothing stays queued even though the note still exists. A deletion left pending could remove
    // the newer copy in a later pass.
    EXPECT_TRUE(here->notes->pendingDeletions().empty());
    ASSERT_TRUE(here->notes->byId(id));
    EXPECT_EQ(here->notes->byId(id)->text, "changed there");
    EXPECT_EQ(here->notes->saving(), NotesSaving::saved);
}

TEST_F(NotesSyncTest, AShareEndedByTheOwnerDisappearsAndItsUnsentEditsSurvive) {
    const QString kept = sharedNote("kept words", "edit");
    const QString untouched = sharedNote("untouched", "view");
    twoDevices();
    ASSERT_EQ(here->notes->all().size(), 2);
    // One share carries an unsent edit and the other does not, so a single pass covers both
    // outcomes.
    here->notes->write(Note::localId(kOwner, kept), "my unsent edit");
    setRole(kept, "");
    setRole(untouched, "");
    time.advance(std::chrono::milliseconds(0));
    here->syncAll();
    // Both shares vanish under their local ids. The edit is found by its text, since it now
    // belongs to an own note with a different id.
    EXPECT_FALSE(here->notes->byId(Note::localId(kOwner, kept)));
    EXPECT_FALSE(here->notes->byId(Note::localId(kOwner, untouched)));
    EXPECT_EQ(ownTexts(*here->notes), QStringList({"my unsent edit"}));
    EXPECT_EQ(json::text(serviceNote(kOwner, kept), "text"), "kept words");
}

TEST_F(NotesSyncTest, ABlankNewNoteIsNeverSent) {
    twoDevices();
    const QString id = here->notes->create().id;
    // Spaces and a line break count as blank, so a note need not be empty to be held back.
    here->notes->write(id, "   \n");
    here->syncAll();
    EXPECT_EQ(callsTo("PUT", "/api/notes/" + id), 0);
    // A blank note that is never sent must not keep the state at waiting.
    EXPECT_EQ(here->notes->saving(), NotesSaving::saved);
}

TEST_F(NotesSyncTest, ALinkOpensOnlyNotesSharedWithTheMember) {
    const QString shared = sharedNote("shared words", "view");
    const QString notShared = sharedNote("private", "view");
    // The note still exists on the service but lists no members, which is a different case from an
    // unknown id.
    setRole(notShared, "");
    twoDevices();
    EXPECT_EQ(*finish(here->notes->openable(kOwner, shared))->value, std::optional<QString>(Note::localId(kOwner, shared)));
    // The log is emptied so that the count below covers just this lookup: one listing is requested
    // before the answer is "not openable".
    service.clearRequests();
    EXPECT_EQ(*finish(here->notes->openable(kOwner, notShared))->value, std::nullopt);
    EXPECT_EQ(callsTo("GET", "/api/notes"), 1);
    const QString own = here->write("mine");
    // With the member's own account as owner, the answer is the plain note id and not a combined
    // local id.
    EXPECT_EQ(*finish(here->notes->openable(kMember, own))->value, std::optional<QString>(own));
}

TEST_F(NotesSyncTest, SignedOutOrSavingOffNothingIsSent) {
    // Each device lacks one condition: `off` is signed in but created with false, `out` is created
    // with the default but has no account.
    NotesDevice& off = device(false);
    off.signIn(kMember, "1");
    off.start();
    off.write("words");
    NotesDevice& out = device();
    out.start();
    out.write("words");
    off.syncAll();
    out.syncAll();
    // Moving the clock also gives work timed within these three seconds its chance to run before
    // the log is checked.
    time.advance(std::chrono::seconds(3));
    ::velto::testing::waitForCalls();
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(NotesSyncTest, SealedNotesAreStoredSealedAndOpenOnTheMembersOtherDevice) {
    NotesDevice& phone = device();
    phone.signInWithKeys(kMember, "1");
    NotesDevice& laptop = device();
    laptop.signInWithKeys(kMember, "2");
    // The member's first device lets the second in.
    DeviceKeys& second = laptop.keys->keys;
    // The order is fixed: the phone approves the code made by the laptop, and only then can the
    // laptop collect the result. An empty optional from approve() means there was no error.
    ASSERT_EQ(waitForTask(phone.keys->keys.approval().approve(second.approval().approvalCode()->encode())),
              std::nullopt);
    ASSERT_TRUE(waitForTask(second.approval().collect()));
    phone.start();
    laptop.start();
    NotesDevice& owners = device();
    owners.signInWithKeys(kOwner, "3");
    owners.start();

    const QString alone = phone.write("sealed words\nsecond line");
    const QString withOwner = phone.write("for the two of us");
    for (const QString& id : {alone, withOwner}) {
        NoteChanges sealing;
        sealing.sealed = true;
        // The reader is entered in the local note before the sync, because sealing happens on the
        // phone and has to include the owner's device.
        if (id == withOwner) sealing.members = QList<NoteMember>{{kOwner, "view"}};
        phone.notes->keep(phone.notes->byId(id)->copyWith(sealing));
    }
    phone.syncAll();
    for (const QString& id : {alone, withOwner}) {
        const Json kept = serviceNote(kMember, id);
        // The service must hold neither the words nor a title, since a title in the clear would
        // give away the first line.
        EXPECT_TRUE(json::text(kept, "text").startsWith("BWE2E1 ")) << json::text(kept, "text").toStdString();
        EXPECT_FALSE(json::text(kept, "text").contains("words"));
        EXPECT_EQ(json::text(kept, "title"), "");
    }
    // The service lists the members it keeps; sharing sets them there.
    service.store("notes")[std::to_string(kMember)][withOwner.toStdString()]["members"] =
        Json::array({Json{{"id", kOwner}, {"role", "view"}}});

    laptop.syncAll();
    ASSERT_TRUE(laptop.notes->byId(alone));
    EXPECT_EQ(laptop.notes->byId(alone)->text, "sealed words\nsecond line");
    EXPECT_TRUE(laptop.notes->byId(alone)->sealed);
    owners.syncAll();
    const QString theirs = Note::localId(kMember, withOwner);
    ASSERT_TRUE(owners.notes->byId(theirs));
    EXPECT_EQ(owners.notes->byId(theirs)->text, "for the two of us");
    // The note without members stays invisible to the other account.
    EXPECT_FALSE(owners.notes->byId(Note::localId(kMember, alone)));
}

TEST_F(NotesSyncTest, ANoteThatCannotBeSealedForEveryReaderWaitsWhileTheOtherNotesGo) {
    constexpr qint64 kThird = 3;
    NotesDevice& phone = device();
    phone.signInWithKeys(kMember, "1");
    phone.start();
    NotesDevice& owners = device();
    owners.signInWithKeys(kOwner, "2");
    NotesDevice& third = device();
    third.signInWithKeys(kThird, "3");

    const QString forTwo = phone.write("for both readers");
    NoteChanges sealing;
    sealing.sealed = true;
    sealing.members = QList<NoteMember>{{kOwner, "view"}, {kThird, "view"}};
    phone.notes->keep(phone.notes->byId(forTwo)->copyWith(sealing));
    const QString plain = phone.write("plain words");
    // The third member's list does not come.
    service.injectFault("GET", "/api/users/3/device-list", ServiceFault::answer(200, Json::object()));
    // The injected answer is a 200 with an empty object, so the request itself succeeds but yields
    // no device list. The capture has to exist before the pass whose lines it should hold.
    DebugLineCapture lines;
    phone.syncAll();
    // The note is held back entirely instead of being sealed for just the readers whose devices
    // are known. The plain note written after it still goes out in the same pass.
    EXPECT_EQ(callsTo("PUT", "/api/notes/" + forTwo), 0);
    EXPECT_TRUE(phone.notes->byId(forTwo)->dirty);
    EXPECT_TRUE(lines.contains("note " + forTwo + " not sealed: "));
    EXPECT_EQ(json::text(serviceNote(kMember, plain), "text"), "plain words");
    EXPECT_EQ(phone.notes->saving(), NotesSaving::waiting);

    service.clearFaults();
    phone.syncAll();
    const QString sealed = json::text(serviceNote(kMember, forTwo), "text");
    // The sealed text is locked for one device of each reader and for "1", the phone that wrote
    // it, so the author can open it as well.
    EXPECT_EQ(VeltoE2e::lockedFor(sealed), (std::set<QString>{"1", "2", "3"}));
    EXPECT_FALSE(phone.notes->byId(forTwo)->dirty);
    EXPECT_EQ(phone.notes->saving(), NotesSaving::saved);
}

TEST_F(NotesSyncTest, AnotherAccountNeverGetsTheFirstMembersNotesAndTheyComeBackLater) {
    NotesDevice& phone = device();
    phone.signIn(kMember, "1");
    phone.start();
    // The notes reach the account change in different states: fully synced, synced and then
    // edited, never sent, and written while signed out.
    const QString synced = phone.write("synced");
    const QString unsent = phone.write("unsent");
    phone.syncAll();
    phone.notes->write(unsent, "unsent, edited");
    // Never on the service: written offline, and after signing out.
    const QString offline = phone.write("written offline");
    phone.signOut();
    const QString local = phone.write("written while signed out");
    const QString blank = phone.notes->create().id;

    phone.signIn(kOwner, "2");
    service.clearRequests();
    phone.syncAll();
    for (const QString& id : {synced, unsent, offline, local}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(phone.notes->byId(id));
        EXPECT_EQ(callsTo("PUT", "/api/notes/" + id), 0);
    }
    EXPECT_TRUE(service.store("notes")[std::to_string(kOwner)].empty());
    // Three and not four: `synced` is complete on the service and can be fetched again, so only
    // the notes with unsent words need keeping.
    EXPECT_EQ(phone.notes->setAsideFor(kMember).size(), 3);
    // A blank note holds no words of the first member, so it stays in place.
    EXPECT_TRUE(phone.notes->byId(blank));
    // Still set aside after a restart.
    phone.start();
    phone.syncAll();
    EXPECT_EQ(phone.notes->setAsideFor(kMember).size(), 3);

    // Coming back to the first account returns the kept notes and sends them in the next pass,
    // while `synced` comes back from the service.
    phone.signIn(kMember, "1");
    phone.syncAll();
    EXPECT_TRUE(phone.notes->setAsideFor(kMember).isEmpty());
    EXPECT_EQ(json::text(serviceNote(kMember, unsent), "text"), "unsent, edited");
    EXPECT_EQ(json::text(serviceNote(kMember, offline), "text"), "written offline");
    EXPECT_EQ(json::text(serviceNote(kMember, local), "text"), "written while signed out");
    EXPECT_EQ(phone.notes->byId(synced)->text, "synced");
    EXPECT_EQ(phone.notes->byId(local)->text, "written while signed out");
    EXPECT_EQ(phone.notes->saving(), NotesSaving::saved);
}

TEST_F(NotesSyncTest, TheFirstSignInOfAStoreWithoutAnAccountSendsWhatWasWrittenBefore) {
    NotesDevice& phone = device();
    // No account has ever used this store, so its notes belong to nobody yet and go to the first
    // one that signs in. A note written after signing out goes back to the earlier account
    // instead.
    phone.start();
    const QString before = phone.write("written before any sign-in");
    phone.signIn(kMember, "1");
    phone.syncAll();
    EXPECT_EQ(json::text(serviceNote(kMember, before), "text"), "written before any sign-in");
}

TEST_F(NotesSyncTest, ARefusedNoteStaysUnsentAndIsNotOfferedAgain) {
    twoDevices();
    const QString id = here->write("too much");
    // The fault answers one PUT only. A second attempt would get through, and the count at the end
    // would then be 2.
    service.injectFault("PUT", "/api/notes/" + id,
                        ServiceFault::answer(422, Json{{"error", "This note is too long."}}).times(1));
    DebugLineCapture lines;
    here->syncAll();
    EXPECT_TRUE(lines.contains("note " + id + " refused: This note is too long."));
    // The note counts as settled although the service does not have it. Left dirty, it would be
    // offered and refused again in each pass.
    EXPECT_FALSE(here->notes->byId(id)->dirty);
    EXPECT_EQ(here->notes->saving(), NotesSaving::saved);
    here->syncAll();
    EXPECT_EQ(callsTo("PUT", "/api/notes/" + id), 1);
}

TEST_F(NotesSyncTest, ADroppedConnectionEndsThePassAsWaitingAndTheNextChangeSyncs) {
    twoDevices();
    // Without times() the fault lasts until clearFaults(), so retries within the pass fail as
    // well.
    service.injectFault("GET", "/api/notes", ServiceFault::drop());
    DebugLineCapture lines;
    const QString id = here->write("words");
    // The pass is started by the delay after the write, not by syncAll(). The clock then moves
    // beyond ApiClient::recoverWithin, so that the client stops retrying and the pass can end.
    time.advance(Notes::syncDelay);
    ::velto::testing::advanceOverCalls(time, ApiClient::recoverWithin + std::chrono::seconds(15));
    waitUntil([&] { return !here->notes->syncing(); });
    EXPECT_EQ(here->notes->saving(), NotesSaving::waiting);
    EXPECT_TRUE(lines.contains("notes: sync: "));
    // The note must stay dirty, or the next pass would have nothing to send.
    EXPECT_TRUE(here->notes->byId(id)->dirty);

    service.clearFaults();
    here->notes->write(id, "words, again");
    time.advance(Notes::syncDelay);
    here->syncAll();
    EXPECT_EQ(here->notes->saving(), NotesSaving::saved);
    EXPECT_EQ(json::text(serviceNote(kMember, id), "text"), "words, again");
}

TEST_F(NotesSyncTest, ANoteEditedWhileItsChangeIsOnItsWayIsSentAgain) {
    twoDevices();
    const QString id = here->write("first");
    service.injectFault("PUT", "/api/notes/" + id, ServiceFault::delayed(std::chrono::seconds(1)).times(1));
    // sync() is started without waiting for its end. The next line waits until the service holds
    // the PUT, so the edit surely falls between sending and answer.
    auto syncing = testing_support::watch(here->notes->sync());
    waitUntil([&] { return service.heldCalls() == 1; });
    here->notes->write(id, "typed meanwhile");
    // The answer confirms "first", not the text now in the note. If it cleared the dirty mark
    // regardless, "typed meanwhile" would never be sent.
    service.answerDelayed();
    waitUntil([&] { return syncing->done; });
    here->syncAll();
    EXPECT_EQ(json::text(serviceNote(kMember, id), "text"), "typed meanwhile");
    EXPECT_FALSE(here->notes->byId(id)->dirty);
    EXPECT_EQ(here->texts(), QStringList({"typed meanwhile"}));
}

}  // namespace
}  // namespace velto

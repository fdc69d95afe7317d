/*
 * Tests one device's notes store: loading and restarting, writing and deleting, the files that
 * hold the texts, the delayed sync and the state shown to the member. The index lies in the
 * preferences and each text in its own file, both in the device's folder, so a second start builds
 * a new store over the same data and shows what lasts. The clock is virtual, so a scheduled sync
 * waits until a test advances the time. Tests that count requests first let the calls under way
 * finish, as a count taken earlier could miss one.
 */
#include "notes_fixture.h"

#include "toolkit_core/src/debug_line.h"

#include <QFile>
#include <QSet>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::NotesTest;
using testing_support::waitUntil;

TEST(NotesSetupTest, AStoreWithoutItsPreferencesOrFilesIsRefusedWithAClearError) {
    QTemporaryDir dir;
    Preferences prefs(QDir(dir.path()).filePath("preferences.json"));
    NotesSetup noFiles;
    noFiles.prefs = &prefs;
    noFiles.textsFolder = QDir(dir.path()).filePath("velto_notes");
    NotesSetup noPreferences = noFiles;
    noPreferences.prefs = nullptr;
    for (const NotesSetup& setup : {noFiles, noPreferences}) {
        try {
            // The constructor itself refuses, so an incomplete store cannot come into being and
            // fail later. An exception of another type would pass this handler and fail the test.
            Notes notes(setup);
            ADD_FAILURE() << "an incomplete set-up was taken";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "a notes store needs its preferences and its note files");
        }
    }
}

TEST_F(NotesTest, AFirstRunLoadsEmptyWithSavingOffUnlessAlwaysToAccount) {
    Notes& notes = device(false).start();
    EXPECT_TRUE(notes.loaded());
    EXPECT_TRUE(notes.all().isEmpty());
    EXPECT_FALSE(notes.toAccount());
    // Nobody is signed in here either, yet the state is not signedOut: with saving off, the
    // account does not matter.
    EXPECT_EQ(notes.saving(), NotesSaving::deviceOnly);

    // The hooks are shared by all stores in the process, so the change has to be undone at the end
    // of the test, or later tests would save to the account too.
    ScopedRestore restore(Notes::hooks, [](Notes::Hooks& hooks) { hooks.alwaysToAccount = true; });
    testing_support::NotesDevice& second = device(false);
    EXPECT_TRUE(second.start().toAccount());
    EXPECT_EQ(second.notes->saving(), NotesSaving::signedOut);
    // The hook overrides the setting without writing it, so the member's own choice stays
    // untouched.
    EXPECT_FALSE(second.prefs.contains("velto_notes.save_to_account"));
}

TEST_F(NotesTest, ABrokenIndexLoadsNothingAndTheStoreIsLoaded) {
    testing_support::NotesDevice& phone = device(false);
    // The object and the array are left unclosed, so the index as a whole fails to parse and not
    // even the entry's readable id is used.
    phone.prefs.setText("velto_notes.index", "[{\"id\": \"abc\", \"editedAt\": 1");
    // The capture has to stand before the start, since that is where the index is read and the
    // line written.
    DebugLineCapture lines;
    Notes& notes = phone.start();
    EXPECT_TRUE(notes.loaded());
    EXPECT_TRUE(notes.all().isEmpty());
    EXPECT_TRUE(lines.contains("notes: reading this device's copy: "));
}

TEST_F(NotesTest, NotesComeBackAfterARestartAndTwoLoadsReadOnce) {
    testing_support::NotesDevice& phone = device(false);
    Notes& notes = phone.start();
    const QString id = phone.write("milk\nbread");
    // Starting again destroys the first store, so from here on only `again` may be used, not
    // `notes`.
    Notes& again = phone.start();
    ASSERT_TRUE(again.byId(id));
    EXPECT_EQ(again.byId(id)->text, "milk\nbread");
    EXPECT_TRUE(again.byId(id)->dirty);

    // What the preferences say after the load is not read again.
    phone.prefs.setText("velto_notes.index", "[]");
    // Were the index read again, its empty list would leave no notes; the one still there shows
    // that a second load does nothing.
    finish(again.load());
    EXPECT_EQ(again.all().size(), 1);
    (void)notes;
}

TEST_F(NotesTest, AllListsTheNoteEditedNowFirst) {
    testing_support::NotesDevice& phone = device(false);
    phone.start();
    const QString older = phone.write("older");
    // The clock stands still unless moved, and notes are ordered by edit time. The steps put the
    // first writes at 0 and 5 seconds and the edit at 10, which lifts the older note to the top.
    time.advance(std::chrono::seconds(5));
    const QString newer = phone.write("newer");
    time.advance(std::chrono::seconds(5));
    phone.notes->write(older, "older, edited");
    const QList<Note> all = phone.notes->all();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].id, older);
    EXPECT_EQ(all[1].id, newer);
}

TEST_F(NotesTest, EachKindOfDeletionLeavesItsPendingDeletion) {
    testing_support::NotesDevice& phone = device(false);
    Notes& notes = phone.start();
    const QString neverSent = phone.write("draft");
    Note sent = *notes.byId(phone.write("sent"));
    // Keeping a copy with a server time makes the note count as sent without a service taking
    // part.
    NoteChanges onService;
    onService.serverAt = [] { return std::optional<QString>("2024-01-01T00:00:00.000001Z"); };
    notes.keep(sent.copyWith(onService));
    Note theirs;
    theirs.id = Note::localId(7, "theirnote");
    theirs.owner = 7;
    theirs.role = "edit";
    theirs.serverAt = "2024-01-01T00:00:00.000002Z";
    notes.keep(theirs);

    notes.deleteNote(neverSent);
    notes.deleteNote(sent.id);
    notes.deleteNote(theirs.id);
    // The unsent draft leaves nothing, as the service has no copy to delete. The member's own note
    // is listed with its last server time, another member's with an empty one.
    const std::vector<std::pair<QString, QString>> expected{{sent.id, "2024-01-01T00:00:00.000001Z"}, {theirs.id, ""}};
    EXPECT_EQ(notes.pendingDeletions(), expected);
    EXPECT_TRUE(notes.all().isEmpty());
    // They survive a restart.
    EXPECT_EQ(phone.start().pendingDeletions(), expected);
}

TEST_F(NotesTest, WritingSchedulesOneSyncTwoSecondsAfterTheLastChange) {
    testing_support::NotesDevice& phone = device();
    phone.signIn(1, "1");
    phone.start();
    phone.syncAll();
    // The sync after signing in has made its own requests, so the log is emptied for the counts
    // below to start at zero.
    service.clearRequests();

    const QString id = phone.write("first");
    time.advance(std::chrono::seconds(1));
    phone.notes->write(id, "second");
    // The second write came at 1 second and started the wait anew, so the sync is due at 3. At 2.9
    // the first write's own two seconds are long over, and still nothing may have been asked.
    time.advance(std::chrono::milliseconds(1900));
    ::velto::testing::waitForCalls();
    EXPECT_EQ(callsTo("GET", "/api/notes"), 0);
    time.advance(std::chrono::milliseconds(100));
    phone.settle();
    EXPECT_EQ(callsTo("GET", "/api/notes"), 1);
    EXPECT_EQ(json::text(serviceNote(1, id), "text"), "second");

    // The same words again change nothing and schedule nothing.
    service.clearRequests();
    phone.notes->write(id, "second");
    time.advance(std::chrono::seconds(3));
    ::velto::testing::waitForCalls();
    EXPECT_EQ(callsTo("GET", "/api/notes"), 0);
    EXPECT_FALSE(phone.notes->byId(id)->dirty);
}

TEST_F(NotesTest, ReadersCannotWriteAnotherMembersNote) {
    testing_support::NotesDevice& phone = device(false);
    Notes& notes = phone.start();
    Note theirs;
    theirs.id = Note::localId(7, "theirnote");
    theirs.text = "theirs";
    theirs.owner = 7;
    theirs.role = "view";
    notes.keep(theirs);
    // The store itself checks the role: a write by someone who may only view is dropped without an
    // error.
    notes.write(theirs.id, "mine");
    EXPECT_EQ(notes.byId(theirs.id)->text, "theirs");
}

TEST_F(NotesTest, NewIdsAreTwentySmallLettersOrDigits) {
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = Notes::newId();
        ASSERT_EQ(id.size(), 20);
        for (const QChar c : id) ASSERT_TRUE(Notes::idAlphabet.contains(c)) << id.toStdString();
        seen.insert(id);
    }
    // A set holds equal ids once, so a size of 200 means that none was made twice.
    EXPECT_EQ(seen.size(), 200);
}

TEST_F(NotesTest, KeepingOneNoteRewritesOnlyItsTextAndTheIndex) {
    testing_support::NotesDevice& phone = device(false);
    Notes& notes = phone.start();
    const QString kept = phone.write("kept");
    const QString other = phone.write("other");
    // The other note's file is taken away: a keep that rewrote it would bring it back.
    ASSERT_TRUE(QFile::remove(notes.texts().pathOf(other)));
    const QString indexBefore = *phone.prefs.getText("velto_notes.index");
    // The index holds the edit time but not the words, and the note is dirty already. Without this
    // step the new entry would equal the old one and the comparison of the two indexes below would
    // fail.
    time.advance(std::chrono::seconds(1));
    notes.write(kept, "kept, changed");

    EXPECT_FALSE(QFile::exists(notes.texts().pathOf(other)));
    QFile file(notes.texts().pathOf(kept));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "kept, changed");
    EXPECT_NE(*phone.prefs.getText("velto_notes.index"), indexBefore);
    EXPECT_FALSE(phone.prefs.getText("velto_notes.index")->contains("kept, changed"));
}

TEST_F(NotesTest, TextFilesNeverLeaveTheirFolder) {
    testing_support::NotesDevice& phone = device(false);
    Notes& notes = phone.start();
    Note odd;
    // The part after the owner's number would climb out of the folder if the id were used as a
    // file name as it stands.
    odd.id = "7_../../escape";
    odd.text = "odd";
    odd.owner = 7;
    notes.keep(odd);
    EXPECT_TRUE(notes.texts().pathOf(odd.id).startsWith(phone.textsFolder() + "/velto_notes.text."));
    // Folder and separator are skipped, and what is left must be a bare file name: without a
    // slash, the dots cannot lead anywhere else.
    EXPECT_FALSE(notes.texts().pathOf(odd.id).mid(phone.textsFolder().size() + 1).contains('/'));
    // The name has to come out the same for the same id after a restart, or the text would not be
    // found again.
    EXPECT_EQ(phone.start().byId(odd.id)->text, "odd");
}

TEST_F(NotesTest, AFailingTextWriteIsOneDebugLineAndTheStoreGoesOnFromMemory) {
    testing_support::NotesDevice& phone = device(false);
    // A file where the texts folder should be: no text can be written.
    QFile blocker(phone.textsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Notes& notes = phone.start();
    // Capturing starts after the load, so the line found below comes from the write.
    DebugLineCapture lines;
    const QString id = phone.write("kept in memory");
    EXPECT_TRUE(lines.contains("notes: keeping " + id + ": "));
    EXPECT_EQ(notes.byId(id)->text, "kept in memory");
}

TEST_F(NotesTest, SavingTellsWhereTheNotesStand) {
    struct Case {
        const char* name;
        bool toAccount;
        bool signedIn;
        std::function<void(Notes&)> arrange;
        NotesSaving expected;
    };
    // A blank note with a server time is still work to do, because the service has a copy that
    // does not know of the change; one never sent has nothing worth sending.
    const auto sentBlank = [](Notes& notes) {
        Note blank = notes.create();
        NoteChanges onService;
        onService.serverAt = [] { return std::optional<QString>("2024-01-01T00:00:00.000001Z"); };
        notes.keep(blank.copyWith(onService));
    };
    const std::vector<Case> cases{
        {"saving off", false, true, [](Notes&) {}, NotesSaving::deviceOnly},
        {"signed out", true, false, [](Notes&) {}, NotesSaving::signedOut},
        {"nothing to send", true, true, [](Notes&) {}, NotesSaving::saved},
        {"a blank note never sent", true, true, [](Notes& notes) { notes.create(); }, NotesSaving::saved},
        {"a blank note sent before", true, true, sentBlank, NotesSaving::working},
        {"words to send", true, true, [](Notes& notes) { notes.write(notes.create().id, "words"); },
         NotesSaving::working},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::NotesDevice& phone = device(c.toAccount);
        // All cases share one service, so the number of devices made so far serves as a device id
        // that does not repeat.
        if (c.signedIn) phone.signIn(1, QString::number(devices.size()));
        phone.start();
        // The sync brings the store to rest before the arrangement. The clock is not moved
        // afterwards, so a sync that the arrangement schedules cannot run before the state is
        // read.
        phone.syncAll();
        c.arrange(*phone.notes);
        EXPECT_EQ(phone.notes->saving(), c.expected);
    }
}

TEST_F(NotesTest, DropIfEmptyDropsOnlyBlankNotesNeverSent) {
    testing_support::NotesDevice& phone = device(false);
    Notes& notes = phone.start();
    const QString blank = notes.create().id;
    const QString words = phone.write("words");
    notes.dropIfEmpty(blank);
    notes.dropIfEmpty(words);
    EXPECT_FALSE(notes.byId(blank));
    EXPECT_TRUE(notes.byId(words));
    // The blank note never reached the service, so dropping it must not leave a deletion to send.
    EXPECT_TRUE(notes.pendingDeletions().empty());
}

TEST_F(NotesTest, NamesComeFromTheHookOrTheMemberNumber) {
    EXPECT_EQ(Notes::nameFor(42), "Member #42");
    ScopedRestore restore(Notes::hooks, [](Notes::Hooks& hooks) {
        // A hook that knows no name for a member returns nothing, and the name falls back to the
        // number, as for member 43.
        hooks.memberName = [](qint64 id) { return id == 42 ? std::optional<QString>("Robin") : std::nullopt; };
    });
    EXPECT_EQ(Notes::nameFor(42), "Robin");
    EXPECT_EQ(Notes::nameFor(43), "Member #43");
}

}  // namespace
}  // namespace velto

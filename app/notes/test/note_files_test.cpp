/*
 * Checks how pictures attached to notes are kept on a device, sealed, uploaded, fetched on other
 * devices and deleted. Each test signs in one or more devices against the fixture's service, adds
 * pictures and runs a sync with the list of files in use, then compares the device's folder, the
 * service's store and its request log. Counting requests per path is what shows that something was
 * not sent twice. Time is virtual, so stall limits pass only when a test advances the clock. The
 * last two tests run the sync of whole notes instead of the files alone.
 */
#include "notes_fixture.h"

#include "notes/src/services/note_files_io.h"
#include "service_fault.h"
#include "upload_throttle.h"
#include "toolkit_core/src/debug_line.h"

#include <QFile>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::NotesDevice;
using testing_support::watch;
using testing_support::waitUntil;

// Two members of the service: the first uses the device under test, the second owns the shared
// notes.
constexpr qint64 kFilesMember = 1;
constexpr qint64 kFilesOwner = 2;

// A picture whose bytes a sealed copy could not hide by accident.
QByteArray picture(char fill = 'p', qsizetype size = 4096) {
    QByteArray bytes(size, fill);
    // Replaces four bytes in place, so the length stays as asked and everything from index 4 on is
    // the fill character.
    bytes.replace(0, 4, "\xFF\xD8\xFF\xE0");
    return bytes;
}

class NoteFilesTest : public testing_support::NotesTest {
protected:
    // Makes a new device on each call, so the same user with another device id stands for a second
    // device of that member. Signing in comes before the files are started.
    NotesDevice& member(qint64 user, const QString& deviceId = "1") {
        NotesDevice& made = device();
        made.signIn(user, deviceId);
        made.startFiles();
        return made;
    }
    QString add(NotesDevice& on, const QByteArray& bytes, const QString& mime = "image/jpeg") {
        auto adding = finish(on.files->add(bytes, mime));
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return nothing.
        // After a failure the caller gets an empty reference.
        EXPECT_FALSE(adding->error) << errorText(adding->error).toStdString();
        return adding->value.value_or(QString());
    }
    std::optional<QByteArray> bytesOf(NotesDevice& on, const QString& reference) {
        auto reading = finish(on.files->bytes(reference));
        // Two optionals are folded into one: a read that failed and a read that found nothing both
        // give none.
        return reading->value ? *reading->value : std::nullopt;
    }
    // Runs one pass over the files the notes use. Each entry pairs a reference with the id of the
    // note's owner, 0 for the member's own notes; an empty list means that no note uses a file.
    // The result is empty when the pass succeeded, so ASSERT_FALSE(sync(...)) is the check for
    // success.
    std::exception_ptr sync(NotesDevice& on, std::vector<UsedFile> files) {
        auto syncing = finish(on.files->sync(std::move(files), on.account->deviceToken));
        ::velto::testing::waitForCalls();
        return syncing->error;
    }
    static QString idOf(const QString& reference) { return NoteFiles::parse(reference).first; }
    // A reference is an id and a key joined by a colon; only the id goes into the path.
    static QString pathOf(const QString& reference) { return "/api/notes/files/" + idOf(reference); }
    // Null when the service holds no such file, which the tests use as the check for absence.
    const Json* serviceFile(const QString& reference) {
        return json::member(service.store("note_files"), idOf(reference).toStdString());
    }
    // The owner's note shared with the member in `role`.
    void shareNote(const QString& role) {
        // Written straight into the service's store, so no device has to sync first. The role in
        // the members list is what the service goes by when the member uploads for the owner.
        service.store("notes")[std::to_string(kFilesOwner)]["ownersnote"] =
            Json{{"id", "ownersnote"},
                 {"title", ""},
                 {"text", ""},
                 {"updatedAt", "2024-01-01T00:00:00.000001Z"},
                 {"members", Json::array({Json{{"id", kFilesMember}, {"role", role.toStdString()}}})}};
    }
};

TEST_F(NoteFilesTest, APictureUpToTheLimitIsKeptAndOneByteMoreIsRefused) {
    NotesDevice& here = member(kFilesMember);
    struct Case {
        qsizetype size;
        bool kept;
    };
    // The limit itself and one byte above it, so a comparison that is off by one fails one of the
    // two.
    for (const Case& c : {Case{NoteFiles::maxBytes, true}, Case{NoteFiles::maxBytes + 1, false}}) {
        SCOPED_TRACE(c.size);
        // Taken anew for each case, because the picture kept in the first case is still in the
        // folder during the second.
        const int filesBefore = int(QDir(here.filesFolder()).entryList(QDir::Files).size());
        auto adding = finish(here.files->add(picture('q', c.size)));
        if (c.kept) {
            // ASSERT, as the value is dereferenced next.
            ASSERT_FALSE(adding->error);
            const QString reference = *adding->value;
            EXPECT_EQ(idOf(reference).size(), Notes::idLength);
            EXPECT_EQ(NoteFiles::parse(reference).second->size(), 43);
            here.startFiles();  // nothing in memory: read from the device
            EXPECT_EQ(bytesOf(here, reference), picture('q', c.size));
        } else {
            ASSERT_TRUE(adding->error);
            EXPECT_EQ(errorText(adding->error), NoteFiles::tooLarge);
            EXPECT_EQ(QDir(here.filesFolder()).entryList(QDir::Files).size(), filesBefore);
        }
    }
}

TEST_F(NoteFilesTest, UnsafeIdsAndReferencesWithoutAKeyAreNeverReadWrittenFetchedOrSent) {
    NotesDevice& here = member(kFilesMember);
    // No picture has been added yet, so the folder is made here for the planted files.
    QDir().mkpath(here.filesFolder());
    // A dot, a backslash, leading dots, nothing at all, and 37 letters, where the short all-letter
    // id "keyless" below is accepted.
    for (const QString& id : {QString("a.b"), QString("a\\b"), QString("..x"), QString(), QString(37, 'a')}) {
        SCOPED_TRACE(id.toStdString());
        if (!id.isEmpty()) {
            // With a real file of that name in place, a failed read must come from the id and not
            // from a missing file, and remove has something it must leave alone. An empty id can
            // name no file, so nothing is planted for it.
            QFile planted(QDir(here.filesFolder()).filePath(id));
            ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
            planted.write("planted");
        }
        EXPECT_FALSE(note_files_io::read(here.filesFolder(), id));
        EXPECT_FALSE(note_files_io::write(here.filesFolder(), id, "new"));
        note_files_io::remove(here.filesFolder(), id);
        if (!id.isEmpty()) {
            EXPECT_TRUE(QFile::exists(QDir(here.filesFolder()).filePath(id)));
        }
        // The reference has a key here, so it is the id that gets it turned down.
        EXPECT_FALSE(bytesOf(here, id + ":somekey"));
    }
    EXPECT_TRUE(service.requestsTo("GET", "/api/notes/files/a.b").isEmpty());

    // A reference without a key: kept on the device, but neither uploaded nor downloaded.
    ASSERT_TRUE(note_files_io::write(here.filesFolder(), "keyless", picture()));
    // The pass succeeds: a file without a key is passed over, not reported as an error.
    EXPECT_FALSE(sync(here, {UsedFile{"keyless", 0}}));
    EXPECT_TRUE(service.requestsTo("PUT", "/api/notes/files/keyless").isEmpty());
    note_files_io::remove(here.filesFolder(), "keyless");
    // With the file deleted and memory emptied by the restart, only a download could still give
    // the bytes, and the next check shows that none was asked for.
    here.startFiles();
    EXPECT_FALSE(bytesOf(here, "keyless"));
    EXPECT_TRUE(service.requestsTo("GET", "/api/notes/files/keyless").isEmpty());
}

TEST_F(NoteFilesTest, TheServiceHoldsOnlySealedBytesThatOpenOnTheMembersOtherDevice) {
    NotesDevice& here = member(kFilesMember, "1");
    NotesDevice& there = member(kFilesMember, "2");
    const QString reference = add(here, picture('z'), "image/png");
    ASSERT_FALSE(sync(here, {UsedFile{reference, 0}}));
    const Json* kept = serviceFile(reference);
    ASSERT_TRUE(kept);
    const QByteArray stored = QByteArray::fromBase64(json::text(*kept, "bytes").toLatin1());
    EXPECT_TRUE(stored.startsWith("BWFILE1\n"));
    // Looks for 64 fill characters in a row, starting behind the four replaced bytes.
    EXPECT_FALSE(stored.contains(picture('z').mid(4, 64)));
    EXPECT_EQ(json::text(*kept, "type"), "image/png");
    // An upload for the member's own note names no owner; compare the editor's upload further
    // down.
    EXPECT_TRUE(service.requestsTo("PUT", pathOf(reference)).first().query.isEmpty());

    EXPECT_EQ(bytesOf(there, reference), picture('z'));
    there.startFiles();  // now from the device, not the service
    EXPECT_EQ(bytesOf(there, reference), picture('z'));
    // One download in all: the first read fetched the picture and kept it on the device, and the
    // read after the restart found it there.
    EXPECT_EQ(service.requestsTo("GET", pathOf(reference)).size(), 1);
    // A wrong key opens nothing.
    NotesDevice& third = member(kFilesMember, "3");
    // A key of the right length but the wrong content. This device has no copy of its own, so it
    // has to start from the service's sealed bytes.
    EXPECT_FALSE(bytesOf(third, idOf(reference) + ":" + QString(43, 'A')));
}

TEST_F(NoteFilesTest, RemovingAPictureDeletesItOnTheServiceOnlyWhenItWasUploaded) {
    NotesDevice& here = member(kFilesMember);
    for (const bool uploaded : {false, true}) {
        SCOPED_TRACE(uploaded);
        const QString reference = add(here, picture());
        if (uploaded) {
            ASSERT_FALSE(sync(here, {UsedFile{reference, 0}}));
        }
        here.files->remove(reference);
        EXPECT_FALSE(QFile::exists(QDir(here.filesFolder()).filePath(idOf(reference))));
        // The bare id asks the device alone, as a reference without a key is not downloaded. The
        // service still holds the uploaded copy until the sync below.
        EXPECT_FALSE(bytesOf(here, idOf(reference)));
        ASSERT_FALSE(sync(here, {}));
        // Each round has its own reference and so its own path, which keeps the two counts apart.
        EXPECT_EQ(service.requestsTo("DELETE", pathOf(reference)).size(), uploaded ? 1 : 0);
        EXPECT_FALSE(serviceFile(reference));
    }
    // Nothing waits any more.
    ASSERT_FALSE(sync(here, {}));
    // The stored list of deletions still to be sent is either absent or empty.
    EXPECT_EQ(here.prefs.getText(NoteFiles::goneKey).value_or("{}"), "{}");
}

TEST_F(NoteFilesTest, APictureOfASharedNoteIsNeitherUploadedAgainNorDeletedOnTheService) {
    NotesDevice& owner = member(kFilesOwner);
    NotesDevice& here = member(kFilesMember);
    const QString reference = add(owner, picture('s'));
    ASSERT_FALSE(sync(owner, {UsedFile{reference, 0}}));

    // Reading leaves a copy on this device, so the sync that follows has a file it could upload.
    EXPECT_EQ(bytesOf(here, reference), picture('s'));
    ASSERT_FALSE(sync(here, {UsedFile{reference, kFilesOwner}}));
    // The one upload is the owner's from the start of the test; the second device added none.
    EXPECT_EQ(service.requestsTo("PUT", pathOf(reference)).size(), 1);
    // The share ended: this device forgets the picture, the service keeps the owner's.
    ASSERT_FALSE(sync(here, {}));
    EXPECT_TRUE(service.requestsTo("DELETE", pathOf(reference)).isEmpty());
    EXPECT_TRUE(serviceFile(reference));
    EXPECT_FALSE(QFile::exists(QDir(here.filesFolder()).filePath(idOf(reference))));
}

TEST_F(NoteFilesTest, AnEditorsUploadCarriesTheOwnerAndIsNeverDeletedByTheEditor) {
    shareNote("edit");
    NotesDevice& here = member(kFilesMember);
    const QString reference = add(here, picture());
    ASSERT_FALSE(sync(here, {UsedFile{reference, kFilesOwner}}));
    const QList<LoggedRequest> puts = service.requestsTo("PUT", pathOf(reference));
    ASSERT_EQ(puts.size(), 1);
    // The owner's id travels in the query, and the service files the picture under the owner and
    // not under the member who sent it.
    EXPECT_EQ(puts.first().query.queryItemValue("owner"), QString::number(kFilesOwner));
    ASSERT_TRUE(serviceFile(reference));
    EXPECT_EQ(json::integer(*serviceFile(reference), "owner"), kFilesOwner);

    ASSERT_FALSE(sync(here, {}));
    // This device did upload the picture, yet sends no deletion, unlike for a file of the member's
    // own.
    EXPECT_TRUE(service.requestsTo("DELETE", pathOf(reference)).isEmpty());
    EXPECT_TRUE(serviceFile(reference));
}

TEST_F(NoteFilesTest, ADeletionRefusedOrOfAFileGoneCountsAsDoneAndTheSyncGoesOn) {
    NotesDevice& here = member(kFilesMember);
    for (const int status : {403, 404}) {
        SCOPED_TRACE(status);
        const QString old = add(here, picture());
        ASSERT_FALSE(sync(here, {UsedFile{old, 0}}));
        here.files->remove(old);
        // The fault answers once. A second deletion would get through, so the count of 1 at the
        // end shows that the refusal was taken as final.
        service.injectFault("DELETE", pathOf(old), ServiceFault::answer(status).times(1));
        const QString fresh = add(here, picture('f'));
        // A new picture uploaded in the same pass shows that the refused deletion did not stop it.
        EXPECT_FALSE(sync(here, {UsedFile{fresh, 0}}));
        EXPECT_TRUE(serviceFile(fresh));
        ASSERT_FALSE(sync(here, {UsedFile{fresh, 0}}));
        EXPECT_EQ(service.requestsTo("DELETE", pathOf(old)).size(), 1);
    }
}

TEST_F(NoteFilesTest, ARefusedUploadIsNotOfferedAgainNorEverDeleted) {
    struct Case {
        int status;
        bool shared;
    };
    for (const Case& c : {Case{422, false}, Case{403, true}}) {
        SCOPED_TRACE(c.status);
        // The status doubles as the device id, so each case starts on a device of its own.
        NotesDevice& here = member(kFilesMember, QString::number(c.status));
        const QString reference = add(here, c.shared ? picture('e') : QByteArray("not sealed here"));
        // Only the 422 is injected, and only once, so a second upload would succeed and show up in
        // the count. The 403 comes from the service itself.
        if (c.status == 422) service.injectFault("PUT", pathOf(reference), ServiceFault::answer(422).times(1));
        // Without an edit role on any of the owner's notes the service refuses with 403.
        const qint64 owner = c.shared ? kFilesOwner : 0;
        // A refusal is remembered for the file and does not fail the pass.
        ASSERT_FALSE(sync(here, {UsedFile{reference, owner}}));
        EXPECT_TRUE(here.files->refused(reference));
        EXPECT_FALSE(serviceFile(reference));
        ASSERT_FALSE(sync(here, {UsedFile{reference, owner}}));
        EXPECT_EQ(service.requestsTo("PUT", pathOf(reference)).size(), 1);
        here.files->remove(reference);
        ASSERT_FALSE(sync(here, {}));
        // The service never took the file, so removing it leaves nothing to delete there.
        EXPECT_TRUE(service.requestsTo("DELETE", pathOf(reference)).isEmpty());
    }
}

TEST_F(NoteFilesTest, AnUploadAnsweredTooLateEndsAfterTheStallLimitAndTheNextPassSendsIt) {
    NotesDevice& here = member(kFilesMember);
    const QString reference = add(here, picture());
    service.injectFault("PUT", pathOf(reference), ServiceFault::delayed(std::chrono::minutes(10)).times(1));
    // Watched and not finished, since the pass cannot end until the clock moves.
    auto stalled = watch(here.files->sync({UsedFile{reference, 0}}, here.account->deviceToken));
    // The request must have reached the service before the clock is advanced, or the time would
    // pass before the upload has begun. The second condition ends the wait if the pass stops
    // early.
    waitUntil([&] { return service.requestsTo("PUT", pathOf(reference)).size() == 1 || stalled->done; });
    time.advance(NoteFiles::uploadStallLimit + std::chrono::seconds(1));
    waitUntil([&] { return stalled->done; });
    ASSERT_TRUE(stalled->error);
    // A stall is not a refusal; a refused file would be left out of the next pass.
    EXPECT_FALSE(here.files->refused(reference));

    EXPECT_FALSE(sync(here, {UsedFile{reference, 0}}));
    EXPECT_TRUE(serviceFile(reference));
    service.answerDelayed();
}

TEST_F(NoteFilesTest, AnUploadWhoseBytesTrickleGoesOnAndOneWhoseBytesStopFailsAfterTheStallLimit) {
    UploadThrottle throttle(service.port());
    ASSERT_TRUE(throttle.start());
    NotesDevice& here = member(kFilesMember);
    // Starts the files again with the throttle's address, so uploads go through it and move only
    // as far as it allows.
    here.startFiles(throttle.baseUrl());
    const QByteArray large = picture('t', 10 * 1024 * 1024);

    // Far longer than the stall limit in all, but never still for as long.
    const QString slow = add(here, large);
    auto trickling = watch(here.files->sync({UsedFile{slow, 0}}, here.account->deviceToken));
    // 10 MB in steps of 128 KB takes about 80 rounds, some 160 virtual seconds at 2 seconds each.
    // The bound of 400 only ends a loop that makes no progress.
    for (int step = 0; step < 400 && !trickling->done; ++step) {
        throttle.allow(128 * 1024);
        // The allowed bytes must have passed in real time before the virtual clock moves;
        // otherwise the step would count as time without progress.
        testing_support::waitOnEvents([&] { return throttle.passed() == throttle.allowed() || trickling->done; },
                                      std::chrono::seconds(30));
        time.advance(std::chrono::seconds(2));
    }
    waitUntil([&] { return trickling->done; });
    ASSERT_FALSE(trickling->error) << errorText(trickling->error).toStdString();
    // The clock works in milliseconds and the limit in seconds. More than three limits must have
    // gone by, or the slow upload would prove nothing.
    EXPECT_GT(time.now().millis() - VirtualTime::defaultStart.millis(), 3 * 1000 * NoteFiles::uploadStallLimit.count());
    EXPECT_TRUE(serviceFile(slow));

    // A megabyte goes, then nothing more.
    const QString stuck = add(here, large);
    auto stopping = watch(here.files->sync({UsedFile{stuck, 0}}, here.account->deviceToken));
    throttle.allow(1024 * 1024);
    waitUntil([&] { return throttle.passed() == throttle.allowed() || stopping->done; });
    time.advance(NoteFiles::uploadStallLimit - std::chrono::seconds(1));
    // One second short of the limit the pass must still be running; the next advance takes it
    // past.
    EXPECT_FALSE(stopping->done);
    time.advance(NoteFiles::uploadStallLimit + std::chrono::seconds(1));
    waitUntil([&] { return stopping->done; });
    ASSERT_TRUE(stopping->error);
    EXPECT_FALSE(here.files->refused(stuck));
    EXPECT_FALSE(serviceFile(stuck));

    // The stalled bytes move again; the next pass sends the page.
    throttle.open();
    auto again = watch(here.files->sync({UsedFile{stuck, 0}}, here.account->deviceToken));
    testing_support::waitOnEvents([&] { return again->done; }, std::chrono::seconds(60));
    EXPECT_FALSE(again->error);
    EXPECT_TRUE(serviceFile(stuck));
}

TEST_F(NoteFilesTest, APageThatCannotGoUpHoldsBackNoTextAndThePassEndsWaiting) {
    NotesDevice& here = device();
    // Uses start and not the member helper, because here the notes themselves are synced and not
    // just their files.
    here.signIn(kFilesMember, "1");
    here.start();
    const QString reference = add(here, picture('w'));
    const QString withPage = here.write("[[document:Scan|" + reference + "]]");
    const QString other = here.write("other words");
    // Without a count the fault answers every upload of this picture until clearFaults.
    service.injectFault("PUT", pathOf(reference), ServiceFault::answer(500));
    here.syncAll();
    EXPECT_EQ(json::text(serviceNote(kFilesMember, other), "text"), "other words");
    // Even the note that names the page goes up while its picture is still missing on the service.
    EXPECT_EQ(json::text(serviceNote(kFilesMember, withPage), "text"), "[[document:Scan|" + reference + "]]");
    EXPECT_FALSE(serviceFile(reference));
    EXPECT_EQ(here.notes->saving(), NotesSaving::waiting);

    service.clearFaults();
    here.syncAll();
    EXPECT_TRUE(serviceFile(reference));
    EXPECT_EQ(here.notes->saving(), NotesSaving::saved);
}

TEST_F(NoteFilesTest, TheNotesSyncCarriesAPageToTheMembersOtherDeviceAndDeletesItWithItsNote) {
    NotesDevice& here = device();
    here.signIn(kFilesMember, "1");
    here.start();
    NotesDevice& there = device();
    there.signIn(kFilesMember, "2");
    there.start();
    const QString reference = add(here, picture('n'));
    // The whole reference stands in the text, key included, so the other device can open the
    // picture with nothing but the synced note.
    const QString id = here.write("[[document:Contract|" + reference + "]]");
    here.syncAll();
    ASSERT_TRUE(serviceFile(reference));

    there.syncAll();
    ASSERT_EQ(there.texts(), QStringList{"[[document:Contract|" + reference + "]]"});
    EXPECT_EQ(bytesOf(there, reference), picture('n'));

    here.notes->deleteNote(id);
    // The local copy goes at once with the note; the service's copy goes with the next sync.
    EXPECT_FALSE(QFile::exists(QDir(here.filesFolder()).filePath(idOf(reference))));
    here.syncAll();
    EXPECT_FALSE(serviceFile(reference));
}

}  // namespace
}  // namespace velto

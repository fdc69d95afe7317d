/*
 * Checks how a note record becomes its JSON index entry and is read back, how a changed copy is
 * made, and what title, preview and emptiness are read from the text. The text stays out of the
 * index entry, so reading an entry back takes it as a second argument. Several tests compare the
 * exact JSON string, which fixes the order of keys as well as which of them are left out.
 */
#include "notes/src/models/note.h"

#include "notes_test_support.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

// The text must be valid JSON: the parse result is dereferenced without a look at whether it holds
// a value.
Json entryOf(const char* text) { return *json::parse(QByteArray(text)); }

// The time carries a fraction of a millisecond, so tests can see it dropped: 1700000000123456
// microseconds become 1700000000123 in the index.
Note sampleNote() {
    Note note;
    note.id = "abc";
    note.text = "hello";
    note.editedAt = Timestamp::fromMicros(1700000000123456);
    return note;
}

}  // namespace

TEST(NoteRecord, IndexEntryHoldsOnlyTheKeysThatSaySomething) {
    Note own = sampleNote();
    // "dirty" is written even when false, because an entry without it reads back as dirty.
    EXPECT_EQ(json::dump(own.toIndex()), R"({"id":"abc","editedAt":1700000000123,"dirty":false})");

    Note shared = own.copyWith({.serverAt = [] { return std::optional<QString>("2025-01-02T03:04:05Z"); }, .dirty = true, .sealed = true,
                                .members = {{{7, "edit"}, {9, "view"}}}});
    shared.owner = 42;
    shared.role = "view";
    EXPECT_EQ(json::dump(shared.toIndex()),
              R"({"id":"abc","editedAt":1700000000123,"serverAt":"2025-01-02T03:04:05Z","dirty":true,)"
              R"("sealed":true,"owner":42,"role":"view","members":[{"id":7,"role":"edit"},{"id":9,"role":"view"}]})");

    // Whole milliseconds, the fraction dropped towards the past also before 1970.
    Note early = own.copyWith({.editedAt = Timestamp::fromMicros(-1500)});
    // -1500 microseconds are -1.5 ms: rounding down gives -2, while plain integer division would
    // give -1.
    EXPECT_EQ(early.toIndex()["editedAt"], -2);
}

TEST(NoteRecord, IndexEntryReadsBackTheSameRecord) {
    // The time is set to whole milliseconds because the index keeps nothing finer; with the
    // sample's own fraction the records would differ after the round trip.
    Note note = sampleNote().copyWith(
        {.editedAt = Timestamp::fromMillis(1700000000123), .serverAt = [] { return std::optional<QString>("stale"); }, .sealed = true,
         .members = {{{3, "edit"}}}});
    note.owner = 5;
    note.id = Note::localId(5, "xyz");
    EXPECT_EQ(Note::fromIndex(note.toIndex(), note.text), note);
}

TEST(NoteRecord, IndexEntriesWithoutUsableIdOrTimeGiveNone) {
    // The time must be an integer, so 1.0 and "1" are refused. The first huge number does not fit
    // a signed 64-bit integer; the second does, but would overflow when multiplied by 1000 into
    // microseconds.
    for (const char* entry : {R"([])", R"("abc")", R"({"editedAt":1})", R"({"id":"","editedAt":1})",
                              R"({"id":7,"editedAt":1})", R"({"id":"a"})", R"({"id":"a","editedAt":1.0})",
                              R"({"id":"a","editedAt":"1"})", R"({"id":"a","editedAt":18446744073709551615})",
                              R"({"id":"a","editedAt":9223372036854775807})"})
        EXPECT_FALSE(Note::fromIndex(entryOf(entry), "")) << entry;
}

TEST(NoteRecord, IndexEntryKeysOfOtherTypesTakeTheirDefaults) {
    std::optional<Note> bare = Note::fromIndex(entryOf(R"({"id":"a","editedAt":5})"), "text");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->text, "text");
    EXPECT_EQ(bare->editedAt, Timestamp::fromMillis(5));
    EXPECT_TRUE(bare->dirty);  // no "dirty": not known to be on the service
    EXPECT_FALSE(bare->sealed);
    EXPECT_EQ(bare->owner, 0);
    EXPECT_FALSE(bare->serverAt);

    // A wrong type in an optional key costs only that key, not the entry. The string "false" is
    // not a boolean, so the note stays dirty, and an empty server time counts as none.
    std::optional<Note> odd = Note::fromIndex(
        entryOf(R"({"id":"a","editedAt":5,"serverAt":"","dirty":"false","sealed":1,"owner":"42",)"
                R"("role":3,"members":{"id":4}})"),
        "");
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->serverAt);
    EXPECT_TRUE(odd->dirty);
    EXPECT_FALSE(odd->sealed);
    EXPECT_EQ(odd->owner, 0);
    EXPECT_EQ(odd->role, "");
    EXPECT_TRUE(odd->members.isEmpty());

    // 4.0 is a floating-point number to the JSON parser, so it is not taken as an owner though its
    // value is whole.
    std::optional<Note> clean = Note::fromIndex(entryOf(R"({"id":"a","editedAt":5,"dirty":false,"owner":4.0})"), "");
    ASSERT_TRUE(clean);
    EXPECT_FALSE(clean->dirty);
    EXPECT_EQ(clean->owner, 0);
}

TEST(NoteRecord, MembersKeepOnlyValidEntries) {
    // An id must be a positive integer, or the entry is dropped. A role that is missing or not
    // spelled exactly falls back to "view", the lesser right, so "EDIT" does not let member 2
    // edit.
    const QList<NoteMember> members = NoteMember::listFrom(entryOf(
        R"([{"id":1,"role":"edit"},{"id":2,"role":"EDIT"},{"id":3},{"id":0},{"id":-4},{"id":5.0},)"
        R"({"id":"6"},7,null,[{"id":8}],{"id":9,"role":"view"}])"));
    EXPECT_EQ(members, (QList<NoteMember>{{1, "edit"}, {2, "view"}, {3, "view"}, {9, "view"}}));
    EXPECT_TRUE(NoteMember::listFrom(entryOf(R"({"id":1})")).isEmpty());
    EXPECT_TRUE(NoteMember::listFrom(entryOf("null")).isEmpty());
}

TEST(NoteRecord, CopyKeepsIdAndOwnerAndCanClearServerTime) {
    Note note = sampleNote();
    note.owner = 3;
    note.serverAt = "then";
    // The server time is given as a function so that two wishes stay apart: no function keeps the
    // old value, a function returning nothing clears it.
    Note cleared = note.copyWith({.serverAt = [] { return std::optional<QString>(); }});
    EXPECT_FALSE(cleared.serverAt);
    EXPECT_EQ(note.copyWith({.text = {"x"}}).serverAt, "then");
    Note changed = note.copyWith({.text = {"new"}, .role = {"edit"}});
    EXPECT_EQ(changed.id, note.id);
    EXPECT_EQ(changed.owner, 3);
    EXPECT_EQ(changed.text, "new");
    EXPECT_EQ(changed.role, "edit");
    EXPECT_EQ(note.text, "hello");
}

TEST(NoteRecord, LocalAndServerIds) {
    EXPECT_EQ(Note::localId(42, "abc_def"), "42_abc_def");
    Note other = sampleNote();
    other.owner = 42;
    other.id = Note::localId(42, "abc_def");
    // Only the owner's prefix is cut off, so the underscore inside "abc_def" survives.
    EXPECT_EQ(other.serverId(), "abc_def");
    Note own = sampleNote();
    // A note without an owner has no prefix, so its id must come back whole despite the
    // underscore.
    own.id = "own_id";
    EXPECT_EQ(own.serverId(), "own_id");
}

TEST(NoteRecord, TitleAndPreviewReadTheReadableLines) {
    // The title is the first line with something to read and the preview joins the rest with
    // single spaces. A fence or marker line counts by its name alone: "```sheet Budget" gives
    // "Budget", while "```sheet" and "[[list:]]" give nothing and the next line becomes the title.
    struct Case { QString text, title, preview; } cases[] = {
        {"", "", ""},
        {"\n  \n\t\n", "", ""},
        {"\n\n  First line  \nsecond\n\nthird", "First line", "second third"},
        {"```sheet Budget\na\tb\n```\nafter", "Budget", "a b after"},
        {"```sheet\nrent\t500\n```", "rent 500", ""},
        {"```\ncode\n```", "code", ""},
        {"[[document:Lease|abc:k1,def:k2~ghi:k3]]\nsigned", "Lease", "signed"},
        {"[[list:Shopping]]\n- [ ] milk\n* [X] bread", "Shopping", "milk bread"},
        {"  - [x]   eggs", "eggs", ""},
        {"[[list:]]\n- [ ] milk", "milk", ""},
    };
    for (const Case& c : cases) {
        Note note = sampleNote().copyWith({.text = c.text});
        EXPECT_EQ(note.title(), c.title) << c.text.toStdString();
        EXPECT_EQ(note.preview(), c.preview) << c.text.toStdString();
    }
}

TEST(NoteRecord, TitleAndPreviewAreCut) {
    const QString longLine(100, u'a');
    const QString longRest(200, u'b');
    Note note = sampleNote().copyWith({.text = longLine + "\n" + longRest});
    EXPECT_EQ(note.title(), QString(80, u'a'));
    EXPECT_EQ(note.preview(), QString(160, u'b'));
    // A cut never leaves half of a character that takes two code units.
    Note emoji = sampleNote().copyWith({.text = QString(79, u'a') + QString::fromUtf8("\U0001F600") + "z"});
    // The emoji would take units 80 and 81, across the limit of 80, so it is left out whole and
    // the title ends at 79.
    EXPECT_EQ(emoji.title(), QString(79, u'a'));
}

TEST(NoteRecord, EmptyMeansOnlyWhiteSpace) {
    EXPECT_TRUE(sampleNote().copyWith({.text = {" \n\t "}}).isEmpty());
    EXPECT_FALSE(sampleNote().copyWith({.text = {" . "}}).isEmpty());
}

TEST(NoteRecord, KindsInTheOrderOffered) {
    EXPECT_EQ(noteKinds, (std::array{NoteKind::list, NoteKind::sheet, NoteKind::scan, NoteKind::text}));
}

/*
 * Pins down the JSON form of CreateProject in both directions. A densely filled project is
 * written, compared with a fixture as text, and read back; small hand-written documents then go
 * through read() to show what happens to missing, mistyped and unknown values. The pattern is that
 * a bad optional field falls back to its default, a list entry lacking something required is
 * dropped alone, and a project without its id or name is refused whole. The last test covers
 * copying, where equality after restoring the identity shows that nothing else moved.
 */
#include "create/src/create_project.h"
#include "platform/src/json.h"
#include "toolkit_core/src/clock.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace velto;

namespace {

QDateTime at(qint64 millis) { return QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime); }

// A project with every field away from its default.
CreateProject everyFieldSet() {
    // The odd milliseconds (123, 456 and later 789) make a loss of precision to whole seconds show
    // up when the project is read back.
    CreateProject project(QStringLiteral("d1704067200000"), QStringLiteral("Trip"), at(1704060000123), at(1704067200456));
    project.published = at(1704067300789);
    project.shape = CreateShape::portrait;
    // One clip of each kind, with the fields that matter to it. The quotes in the text clip need
    // escaping in JSON, and the video's volume of 0 has to come back as 0, not as a default.
    project.clips = {
        CreateClip{.id = QStringLiteral("1704067200000-1"), .kind = ClipKind::photo, .file = QStringLiteral("m1.jpg"),
                   .seconds = 4.5, .filter = QStringLiteral("smooth"), .fill = false},
        CreateClip{.id = QStringLiteral("1704067200000-2"), .kind = ClipKind::video, .file = QStringLiteral("m2.mp4"),
                   .sourceLength = 12.25, .trimStart = 1.5, .trimEnd = 9, .volume = 0},
        CreateClip{.id = QStringLiteral("1704067200000-3"), .kind = ClipKind::text, .seconds = 2,
                   .text = QStringLiteral("Hello \"sea\""), .background = 0xFF102030, .textColour = 0xFF000000,
                   .textSize = 0.09, .bold = false},
    };
    // A plain text overlay and a sticker. The emoji lies outside the 16-bit range, so it also
    // tests the conversion between UTF-16 and UTF-8.
    project.overlays = {
        CreateOverlay{.id = QStringLiteral("1704067200000-4"), .text = QStringLiteral("Day one"), .colour = 0xFFFFEB3B,
                      .style = OverlayStyle::box, .size = 0.05, .x = 0.25, .y = 0.75, .start = 1, .end = 4},
        CreateOverlay{.id = QStringLiteral("1704067200000-5"), .text = QStringLiteral("🎉"), .sticker = true,
                      .style = OverlayStyle::outline, .size = 0.12, .start = 2},
    };
    project.music = CreateMusic{.file = QStringLiteral("m3.mp3"), .name = QStringLiteral("Summer"), .length = 180.5,
                                .from = 12, .volume = 0.6, .fadeIn = false, .repeat = false};
    project.voices = {CreateVoice{QStringLiteral("1704067200000-6"), QStringLiteral("m4.m4a"), 3.5, 2, 0.9}};
    project.captions = {TimedWords(std::chrono::milliseconds(500), std::chrono::milliseconds(1800), QStringLiteral("Hello there"))};
    project.captionsOn = false;
    project.title = QStringLiteral("Our trip");
    project.text = QStringLiteral("Sun and sea");
    // The second link has no label, so an empty label is covered as well.
    project.links = {{QStringLiteral("https://shop.example/a"), QStringLiteral("Shop")},
                     {QStringLiteral("https://b.example"), QString()}};
    // Refers to the video clip above by its id.
    project.coverClip = QStringLiteral("1704067200000-2");
    project.coverAt = 1.25;
    project.coverFirst = true;
    project.ids = 7;
    return project;
}

QByteArray fixture(const QString& name) {
    QFile file(QDir(QStringLiteral(CREATE_FIXTURES)).filePath(name));
    // If the file cannot be opened the failure carries its name, and the empty result makes the
    // comparison in the caller fail too.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

std::optional<CreateProject> read(const char* text) {
    const std::optional<Json> value = json::parse(QByteArray(text));
    // An empty result can mean broken JSON or a refused project. Recording a failure for the first
    // keeps a typing mistake in a test document from passing as a refusal.
    EXPECT_TRUE(value) << text;
    return value ? CreateProject::fromJson(*value) : std::nullopt;
}

}  // namespace

TEST(CreateProjectJson, AFullProjectIsWrittenInItsOrderAndTypesAndReadsBackEqual) {
    const CreateProject project = everyFieldSet();
    const Json written = project.toJson();
    // Compared as text because that also catches what comparing values might miss: the order of
    // the keys, and whether a number is written as 2 or 2.0. Trimming removes the line end at the
    // close of the fixture file.
    EXPECT_EQ(written.dump(2), fixture("full_project.json").trimmed().toStdString());

    // Goes through text and the parser again instead of reading the Json value directly, so number
    // types are those a stored document would have.
    const std::optional<CreateProject> back = CreateProject::fromJson(*json::parse(json::dump(written)));
    ASSERT_TRUE(back);
    // The single comparisons say which field differs; the whole comparison at the end also takes
    // in fields not listed here, such as the title and the cover time.
    EXPECT_EQ(back->id, project.id);
    EXPECT_EQ(back->created, project.created);
    EXPECT_EQ(back->changed, project.changed);
    EXPECT_EQ(back->published, project.published);
    EXPECT_EQ(back->clips, project.clips);
    EXPECT_EQ(back->overlays, project.overlays);
    EXPECT_EQ(back->music, project.music);
    EXPECT_EQ(back->voices, project.voices);
    EXPECT_EQ(back->captions, project.captions);
    EXPECT_EQ(back->links, project.links);
    EXPECT_EQ(back->coverClip, project.coverClip);
    EXPECT_EQ(*back, project);
}

TEST(CreateProjectJson, ReadingIsLenientFieldByField) {
    // Set up before the time is read: missing dates default to the current time and are compared
    // with it exactly, so the clock must not move between here and the parsing.
    VirtualTime time;
    const QDateTime now = Clock::nowLocal();
    // Each row holds a rule, a document and the check on the project read from it. To add a rule,
    // add a row; the loop at the end names the failing one through its trace.
    const struct {
        const char* rule;
        const char* text;
        std::function<void(const CreateProject&)> check;
    } cases[] = {
        {"only the required fields", R"({"id":"d","name":"n"})",
         [&](const CreateProject& p) {
             EXPECT_EQ(p.shape, CreateShape::tall);
             EXPECT_TRUE(p.captionsOn);
             EXPECT_TRUE(p.clips.empty());
             EXPECT_EQ(p.created, now);
             EXPECT_EQ(p.changed, now);
             EXPECT_EQ(p.published, std::nullopt);
             EXPECT_EQ(p.music, std::nullopt);
             EXPECT_EQ(p.ids, 0);
         }},
        {"wrong types take their defaults",
         R"({"id":"d","name":"n","created":"yesterday","changed":1.7e12,"published":"never","title":5,"text":null,
             "coverClip":3,"coverAt":"1","ids":4.0,"clips":{},"overlays":"x","voices":null,"captions":5,
             "links":[{"label":"x"},{"url":"https://a.example","label":7}],"music":[]})",
         [&](const CreateProject& p) {
             EXPECT_EQ(p.created, now);
             // 1.7e12 is a whole number in value but a floating-point one in JSON, so it is not
             // taken as a time.
             EXPECT_EQ(p.changed, now);
             EXPECT_EQ(p.published, std::nullopt);
             EXPECT_EQ(p.title, QString());
             EXPECT_EQ(p.text, QString());
             EXPECT_EQ(p.coverClip, std::nullopt);
             EXPECT_EQ(p.coverAt, 0);
             // The same holds for 4.0: ids wants an integer, and falls back to 0 instead of
             // becoming 4.
             EXPECT_EQ(p.ids, 0);
             EXPECT_TRUE(p.clips.empty() && p.overlays.empty() && p.voices.empty() && p.captions.empty());
             // The entry without a url is dropped, while a label of the wrong type costs just the
             // label.
             ASSERT_EQ(p.links.size(), 1u);
             EXPECT_EQ(p.links[0].label, QString());
             EXPECT_EQ(p.music, std::nullopt);
         }},
        {"unknown enumerations",
         R"({"id":"d","name":"n","shape":"round","clips":[{"id":"a","kind":"gif"},{"id":"b","kind":"photo"},{"id":"c"}],
             "overlays":[{"id":"o","text":"t","style":"neon"}]})",
         [](const CreateProject& p) {
             EXPECT_EQ(p.shape, CreateShape::tall);
             // An unknown shape or style has a default to fall back on, but a clip has no default
             // kind: both "gif" and the missing kind remove their clip.
             ASSERT_EQ(p.clips.size(), 1u);
             EXPECT_EQ(p.clips[0].id, QStringLiteral("b"));
             EXPECT_EQ(p.overlays.at(0).style, OverlayStyle::shadow);
         }},
        {"entries without their required fields are dropped",
         R"({"id":"d","name":"n","clips":[{"kind":"photo"},{"id":1,"kind":"photo"}],
             "overlays":[{"id":"o"},{"text":"t"},{"id":"p","text":"t"}],"voices":[{"id":"v"},{"id":"w","file":"w.m4a"}],
             "music":{"file":"song.mp3"}})",
         [](const CreateProject& p) {
             // The second clip does have an id, but as a number, which counts as missing.
             EXPECT_TRUE(p.clips.empty());
             ASSERT_EQ(p.overlays.size(), 1u);
             EXPECT_EQ(p.overlays[0].id, QStringLiteral("p"));
             ASSERT_EQ(p.voices.size(), 1u);
             EXPECT_EQ(p.voices[0].id, QStringLiteral("w"));
             // A file alone is not enough for music; the next row adds a name and the music is
             // kept.
             EXPECT_EQ(p.music, std::nullopt);
         }},
        {"flags given as strings",
         R"({"id":"d","name":"n","captionsOn":"false","coverFirst":"true",
             "clips":[{"id":"t","kind":"text","fill":"no","bold":0}],
             "overlays":[{"id":"a","text":"🎉","sticker":"yes"},{"id":"b","text":"🎉","sticker":true},
                         {"id":"c","text":"x","sticker":false,"size":0.2}],
             "music":{"file":"s.mp3","name":"Song","fadeIn":"false","fadeOut":false,"repeat":null}})",
         [](const CreateProject& p) {
             // Strings are not interpreted: "false" leaves captionsOn at its default of true, just
             // as "true" leaves coverFirst at false.
             EXPECT_TRUE(p.captionsOn);
             EXPECT_FALSE(p.coverFirst);
             EXPECT_TRUE(p.clips.at(0).fill);
             EXPECT_TRUE(p.clips.at(0).bold);
             EXPECT_FALSE(p.overlays.at(0).sticker);
             // The default size depends on the sticker flag as read. "yes" is not a flag, so the
             // overlay counts as text and gets 0.045; a real true gives 0.12, and a size in the
             // document wins over both.
             EXPECT_EQ(p.overlays.at(0).size, 0.045);
             EXPECT_TRUE(p.overlays.at(1).sticker);
             EXPECT_EQ(p.overlays.at(1).size, 0.12);
             EXPECT_EQ(p.overlays.at(2).size, 0.2);
             ASSERT_TRUE(p.music);
             EXPECT_TRUE(p.music->fadeIn);
             // The one real boolean among the music's flags, and the one that changes its default.
             EXPECT_FALSE(p.music->fadeOut);
             EXPECT_TRUE(p.music->repeat);
         }},
        {"a clip's trimEnd comes from its sourceLength",
         R"({"id":"d","name":"n","clips":[{"id":"a","kind":"video","sourceLength":8},
             {"id":"b","kind":"video","sourceLength":8,"trimEnd":5},{"id":"c","kind":"video","sourceLength":"8"}]})",
         [](const CreateProject& p) {
             ASSERT_EQ(p.clips.size(), 3u);
             EXPECT_EQ(p.clips[0].trimStart, 0);
             // sourceLength has to be known before trimEnd gets its default: 8 gives 8, an
             // explicit 5 stays 5, and the string "8" reads as length 0 and so gives 0.
             EXPECT_EQ(p.clips[0].trimEnd, 8);
             EXPECT_EQ(p.clips[1].trimEnd, 5);
             EXPECT_EQ(p.clips[2].trimEnd, 0);
             EXPECT_EQ(p.clips[2].sourceLength, 0);
         }},
        {"integers accept only JSON integers, numbers any number",
         R"({"id":"d","name":"n","clips":[{"id":"t","kind":"text","seconds":2,"background":4.0,"textColour":4278190335}],
             "overlays":[{"id":"o","text":"t","colour":"white","x":1}]})",
         [](const CreateProject& p) {
             EXPECT_EQ(p.clips.at(0).seconds, 2);
             // 4.0 is refused for a colour and the default stays, while the integer 2 is accepted
             // above for seconds, which may have a fraction.
             EXPECT_EQ(p.clips.at(0).background, 0xFF7B1FA2);
             // 4278190335 is 0xFF000000 + 255. It is above the largest signed 32-bit value, so
             // reading colours through an int would spoil it.
             EXPECT_EQ(p.clips.at(0).textColour, 0xFF0000FFu);
             EXPECT_EQ(p.overlays.at(0).colour, 0xFFFFFFFF);
             EXPECT_EQ(p.overlays.at(0).x, 1);
         }},
        {"captions with times that are not integers are dropped",
         R"({"id":"d","name":"n","captions":[{"start":1000,"end":2000,"text":"a"},{"start":1000.5,"end":2000,"text":"b"},
             {"start":"0","end":5,"text":"c"},{"start":0,"end":5}]})",
         [](const CreateProject& p) {
             // Dropped are the one with a fractional start, the one with a string start and the
             // one without text. Times are not rounded: 1000.5 does not become 1000.
             ASSERT_EQ(p.captions.size(), 1u);
             EXPECT_EQ(p.captions[0].text(), QStringLiteral("a"));
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rule);
        const std::optional<CreateProject> project = read(row.text);
        // Must stop here on failure, since the check is given the project itself.
        ASSERT_TRUE(project);
        row.check(*project);
    }
}

TEST(CreateProjectJson, ProjectsWithoutTheirIdentityAreUnreadable) {
    // Each text is valid JSON, so read() gets past the parser and the refusal comes from fromJson:
    // an id of the wrong type, a missing id, a missing name, and three values that are not
    // objects.
    for (const char* text : {R"({"id":4,"name":"n"})", R"({"name":"n"})", R"({"id":"d"})", R"(["d","n"])", R"("d")", "null"})
        EXPECT_EQ(read(text), std::nullopt) << text;
}

TEST(CreateProjectJson, CopiesChangeOnlyTheirIdentity) {
    VirtualTime time;
    const CreateProject project = everyFieldSet();

    const CreateClip copied = project.clips[2].copy(QStringLiteral("new"));
    EXPECT_EQ(copied.id, QStringLiteral("new"));
    // Putting the old id back and comparing the whole clip shows that copy() changed nothing else,
    // without listing the fields.
    CreateClip sameId = copied;
    sameId.id = project.clips[2].id;
    EXPECT_EQ(sameId, project.clips[2]);

    const CreateProject copy = project.copyAs(QStringLiteral("d2"), QStringLiteral("Trip (copy)"));
    EXPECT_EQ(copy.id, QStringLiteral("d2"));
    EXPECT_EQ(copy.name, QStringLiteral("Trip (copy)"));
    // Both dates start afresh and can be compared exactly because VirtualTime governs the clock.
    EXPECT_EQ(copy.created, Clock::nowLocal());
    EXPECT_EQ(copy.changed, Clock::nowLocal());
    // The original has a publishing date; the copy counts as unpublished.
    EXPECT_EQ(copy.published, std::nullopt);
    // Same approach as for the clip: with the five identity fields restored the two must be equal,
    // so the clips keep their ids and coverClip still finds its clip in the copy.
    CreateProject undone = copy;
    undone.id = project.id;
    undone.name = project.name;
    undone.created = project.created;
    undone.changed = project.changed;
    undone.published = project.published;
    EXPECT_EQ(undone, project);
}

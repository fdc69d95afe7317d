// Reading a draft as the account hands it back: what a download may take from it, and the
// copies it refuses because their file names or hashes would not stay inside a draft folder.
#include "create/src/create_cloud_wire.h"
#include "create/src/create_project.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

// 64 lower-case hex characters, the form of a SHA-256 digest. They are the hash of nothing in
// particular, as these tests look at the form alone.
const std::string hashA(64, 'a');
const std::string hashB(64, 'b');

// The project goes in as JSON text inside the answer, not as a nested object, which is how
// fromJson expects it. Passing nullopt leaves the version out.
Json answerWith(const Json& files, std::optional<qint64> version = 3) {
    Json project{{"id", "d1"}, {"name", "Trip"}, {"files", files}};
    Json answer{{"project", project.dump()}};
    if (version) answer["version"] = *version;
    return answer;
}

}  // namespace

TEST(CreateDraftCopy, TakesTheProjectItsFilesAndVersion) {
    CreateProject project("d7", "Beach");
    CreateClip clip;
    clip.file = "a.jpg";
    project.clips = {clip};
    // What the account hands back is the text the device sent.
    const Json sent = createWire::draftBody(project, {{"a.jpg", QString::fromStdString(hashA)}});
    // The version is given as text here and must still be read as the number 4.
    const auto copy = createWire::DraftCopy::fromJson(Json{{"project", sent["project"]}, {"version", "4"}});
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->version, 4);
    EXPECT_EQ(copy->files, (QMap<QString, QString>{{"a.jpg", QString::fromStdString(hashA)}}));
    EXPECT_EQ(copy->project["name"], "Beach");

    // Neither a version nor a file list is an error: they become 1 and an empty map.
    const auto bare = createWire::DraftCopy::fromJson(Json{{"project", Json{{"id", "d2"}}.dump()}});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->version, 1) << "a copy without a version is the first";
    EXPECT_TRUE(bare->files.isEmpty());
}

// One bad name or hash refuses the whole copy, whereas an entry whose value is not text is merely
// left out.
TEST(CreateDraftCopy, RefusesFileNamesAndHashesThatCouldLeaveTheFolder) {
    struct Case {
        const char* name;
        Json answer;
        bool taken;
        int files = 0;
    };
    // The NUL name is built with its length of 3, since a plain literal would end at "a" and be a
    // good name. The hash with a separator is 3 + 61 = 64 characters long, so its length is right
    // and its characters must be what refuses it.
    const std::vector<Case> cases = {
        {"plain names", answerWith(Json{{"a.jpg", hashA}, {"m1.mp4", hashB}}), true, 2},
        {"entries that are not text are skipped", answerWith(Json{{"a.jpg", hashA}, {"b.jpg", 7}}), true, 1},
        {"a parent folder", answerWith(Json{{"../x", hashA}}), false},
        {"an absolute path", answerWith(Json{{"/etc/x", hashA}}), false},
        {"a backslash", answerWith(Json{{"..\\x", hashA}}), false},
        {"the folder itself", answerWith(Json{{".", hashA}}), false},
        {"an empty name", answerWith(Json{{"", hashA}}), false},
        {"a NUL", answerWith(Json{{std::string("a\0b", 3), hashA}}), false},
        {"a short hash", answerWith(Json{{"a.jpg", "abc"}}), false},
        {"an upper-case hash", answerWith(Json{{"a.jpg", std::string(64, 'A')}}), false},
        {"a hash with a separator", answerWith(Json{{"a.jpg", "../" + std::string(61, 'a')}}), false},
        {"a project that is no object", Json{{"project", "[1, 2]"}, {"version", 2}}, false},
        {"a project that is no JSON", Json{{"project", "{not json"}}, false},
        {"no project", Json{{"version", 2}}, false},
    };
    for (const Case& c : cases) {
        const auto copy = createWire::DraftCopy::fromJson(c.answer);
        EXPECT_EQ(copy.has_value(), c.taken) << c.name;
        // The file count is compared for accepted copies alone, because a refused one has no value
        // to read.
        if (copy) {
            EXPECT_EQ(copy->files.size(), c.files) << c.name;
        }
    }
}

/*
 * Builds small projects in memory, runs the studio's edit functions on them and checks what comes
 * out. An edit may change the project, the place (play head and selected clip) or both, so the
 * tests look at both where the selection must keep in step with the strip. Tables hold the edge
 * cases, and their loops build a new project for a row, except in the first test, which counts ids
 * across its rows. Play heads are seconds from the start of the post, so a clip starts at the sum
 * of the lengths before it.
 */
#include "create/src/create_studio_edits.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

// A photo lasts as long as its seconds say. With the default of 3, two of them in a row meet at 3
// s and end at 6 s, which the tables below count on.
CreateClip stillClip(const QString& id, double seconds = 3) {
    return CreateClip{.id = id, .kind = ClipKind::photo, .file = id + QStringLiteral(".jpg"), .seconds = seconds};
}
// A video's length comes from its trim and not from seconds: from 0 to 2 it takes 2 s of the
// strip. The 20 s source is longer than the trims used here.
CreateClip movingClip(const QString& id, double from, double to) {
    return CreateClip{.id = id, .kind = ClipKind::video, .file = id + QStringLiteral(".mp4"), .sourceLength = 20,
                      .trimStart = from, .trimEnd = to};
}
CreateClip wordsClip(const QString& id, const QString& text, double seconds = 3) {
    return CreateClip{.id = id, .kind = ClipKind::text, .seconds = seconds, .text = text};
}

// The name "Trip" matters to the rename test, which expects it back when an answer is refused.
CreateProject studioProject(std::vector<CreateClip> clips) {
    CreateProject project(QStringLiteral("d1"), QStringLiteral("Trip"));
    project.clips = std::move(clips);
    return project;
}

QStringList clipIds(const CreateProject& project) {
    QStringList ids;
    for (const CreateClip& clip : project.clips) ids << clip.id;
    return ids;
}

}  // namespace

TEST(CreateStudioEdits, NewClipsTakeTheStudioDefaults) {
    CreateProject project = studioProject({});
    const struct {
        ClipKind kind;
        double length;
        double sourceLength;
        double trimEnd;
    } cases[] = {
        {ClipKind::photo, 3, 0, 0},
        {ClipKind::video, 12.5, 12.5, 12.5},
        {ClipKind::video, 75, 75, 60},
    };
    // The project is shared by the rows on purpose, so that its id counter can be checked after
    // the loop. The 75 s video keeps its full source length but is trimmed to the first 60 s,
    // while the 12.5 s one is kept whole.
    for (const auto& row : cases) {
        const CreateClip clip = createStudio::mediaClip(project, row.kind, QStringLiteral("m1.x"), row.length);
        EXPECT_EQ(clip.kind, row.kind);
        EXPECT_EQ(clip.file, QStringLiteral("m1.x"));
        // Seconds stays at 3 for videos too, since their length is read from the trim.
        EXPECT_EQ(clip.seconds, 3);
        EXPECT_EQ(clip.sourceLength, row.sourceLength);
        EXPECT_EQ(clip.trimStart, 0);
        EXPECT_EQ(clip.trimEnd, row.trimEnd);
        EXPECT_EQ(clip.volume, 1);
        EXPECT_EQ(clip.filter, QStringLiteral("original"));
        EXPECT_TRUE(clip.fill);
        EXPECT_EQ(clip.background, 0xFF7B1FA2u);
        EXPECT_EQ(clip.textColour, 0xFFFFFFFFu);
        EXPECT_EQ(clip.textSize, 0.07);
        EXPECT_TRUE(clip.bold);
    }
    const CreateClip screen = createStudio::textScreen(project);
    EXPECT_EQ(screen.kind, ClipKind::text);
    EXPECT_TRUE(screen.file.isEmpty());
    EXPECT_TRUE(screen.text.isEmpty());
    // Three media clips and one text screen have each used up one id.
    EXPECT_EQ(project.ids, 4);
}

TEST(CreateStudioEdits, InsertGoesAfterTheSelectedClipOrLast) {
    // The new clip's start becomes the play head. After "a" that is 3; at the end it is 3 + 2 + 3
    // = 8. A selected id that is not in the strip counts as no selection, so the clip goes last.
    const struct {
        std::optional<QString> selected;
        QStringList order;
        double playHead;
    } cases[] = {
        {std::nullopt, {"a", "b", "c", "n"}, 8},
        {QStringLiteral("a"), {"a", "n", "b", "c"}, 3},
        {QStringLiteral("c"), {"a", "b", "c", "n"}, 8},
        {QStringLiteral("gone"), {"a", "b", "c", "n"}, 8},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.order.join(QLatin1Char(' ')).toStdString());
        CreateProject project = studioProject({stillClip("a"), movingClip("b", 0, 2), stillClip("c")});
        // The play head starts at 1, a value no row expects, so a play head that was not moved
        // would show up.
        CreateStudioPlace place{.playHead = 1, .selectedClipId = row.selected};
        createStudio::insert(project, place, stillClip("n"));
        EXPECT_EQ(clipIds(project), row.order);
        EXPECT_EQ(place.selectedClipId, QStringLiteral("n"));
        EXPECT_DOUBLE_EQ(place.playHead, row.playHead);
    }
}

TEST(CreateStudioEdits, ATextScreenLeftWithoutWordsGoesAgain) {
    // Spaces and line breaks alone count as no words.
    const struct {
        const char* words;
        bool dropped;
    } cases[] = {{"", true}, {"  \n ", true}, {"Hi", false}};
    for (const auto& row : cases) {
        CreateProject project = studioProject({stillClip("a"), stillClip("b")});
        // With "a" selected the text screen lands between "a" and "b". When it is dropped, the
        // selection goes to "b", the clip that moves into its position.
        CreateStudioPlace place{.selectedClipId = QStringLiteral("a")};
        createStudio::insert(project, place, wordsClip("t", QString::fromUtf8(row.words)));
        EXPECT_EQ(createStudio::dropIfWordless(project, place, QStringLiteral("t")), row.dropped);
        EXPECT_EQ(clipIds(project), row.dropped ? QStringList({"a", "b"}) : QStringList({"a", "t", "b"}));
        EXPECT_EQ(place.selectedClipId, row.dropped ? QStringLiteral("b") : QStringLiteral("t"));
    }
    // When the dropped screen was the only clip there is no neighbour left to select, so the
    // selection must end up empty and not keep the id of a clip that is gone.
    CreateProject lone = studioProject({});
    CreateStudioPlace place;
    createStudio::insert(lone, place, createStudio::textScreen(lone));
    EXPECT_TRUE(createStudio::dropIfWordless(lone, place, lone.clips.front().id));
    EXPECT_TRUE(lone.clips.empty());
    EXPECT_EQ(place.selectedClipId, std::nullopt);
}

TEST(CreateStudioEdits, OverlaysSpanTheClipUnderThePlayHead) {
    // The clips cover 0 to 3, 3 to 6 and 6 to 8.5, the video being 3.5 - 1 = 2.5 s long. A play
    // head exactly on a border, as at 6, belongs to the later clip, and one past the end, as at
    // 100, falls back to the last clip.
    const struct {
        double playHead;
        bool sticker;
        double start;
        double end;
    } cases[] = {
        {0, false, 0, 3}, {4, true, 3, 6}, {6, true, 6, 8.5}, {100, false, 6, 8.5},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.playHead);
        CreateProject project = studioProject({stillClip("a"), stillClip("b"), movingClip("v", 1, 3.5)});
        const std::optional<CreateOverlay> made = createStudio::addOverlay(project, row.playHead, row.sticker);
        ASSERT_TRUE(made);
        ASSERT_EQ(project.overlays.size(), 1u);
        // The result is a separate value equal to the stored overlay, so later changes have to be
        // made in project.overlays, as the next test does.
        EXPECT_EQ(project.overlays.front(), *made);
        EXPECT_EQ(made->start, row.start);
        EXPECT_EQ(made->end, row.end);
        EXPECT_EQ(made->sticker, row.sticker);
        EXPECT_EQ(made->text, row.sticker ? QStringLiteral("😂") : QString());
        EXPECT_EQ(made->size, row.sticker ? 0.12 : 0.045);
        EXPECT_EQ(made->y, row.sticker ? 0.45 : 0.25);
        EXPECT_EQ(made->x, 0.5);
        EXPECT_EQ(made->colour, 0xFFFFFFFFu);
        EXPECT_EQ(made->style, OverlayStyle::shadow);
    }
    CreateProject empty = studioProject({});
    // Without clips there is no span to take, so no overlay is made.
    EXPECT_EQ(createStudio::addOverlay(empty, 0, true), std::nullopt);
    EXPECT_TRUE(empty.overlays.empty());
}

TEST(CreateStudioEdits, OverlaysClosedWithoutWordsGoAgain) {
    CreateProject project = studioProject({stillClip("a")});
    const QString blank = createStudio::addOverlay(project, 0, false)->id;
    const QString sticker = createStudio::addOverlay(project, 0, true)->id;
    // Overlays are appended, so the front one is the blank made first. The sticker already has its
    // emoji as text and therefore survives the same call.
    project.overlays.front().text = QStringLiteral("  ");
    EXPECT_FALSE(createStudio::dropOverlayIfEmpty(project, sticker));
    EXPECT_TRUE(createStudio::dropOverlayIfEmpty(project, blank));
    ASSERT_EQ(project.overlays.size(), 1u);
    EXPECT_EQ(project.overlays.front().id, sticker);
    // removeOverlay does not look at the text: the sticker that dropOverlayIfEmpty kept goes here.
    createStudio::removeOverlay(project, sticker);
    EXPECT_TRUE(project.overlays.empty());
}

TEST(CreateStudioEdits, SplitKeepsThreeTenthsOnEachSide) {
    // A 3 s photo, a video trimmed from 2 s to 8 s and a 2 s text screen, back to back.
    const struct {
        // On the strip the photo covers 0 to 3, the video 3 to 9 and the text 9 to 11. A cut needs
        // 0.3 s on both sides within its clip: 2.75 leaves 0.25 s of the photo, 3.1 is 0.1 s into
        // the video, and 8.8 leaves 0.2 s of it. At 4.5 the cut is 1.5 s into the video, which is
        // 2 + 1.5 = 3.5 in its source.
        double playHead;
        CreateSplit result;
        std::vector<double> parts;  // the lengths of the clips afterwards
        double trimEnd;  // the video's, and its copy's trimStart
    } cases[] = {
        {0.2, CreateSplit::tooClose, {3, 6, 2}, 8},
        {0.3, CreateSplit::done, {0.5, 2.7, 6, 2}, 8},
        {1.0, CreateSplit::done, {1, 2, 6, 2}, 8},
        {2.75, CreateSplit::tooClose, {3, 6, 2}, 8},
        {3.1, CreateSplit::tooClose, {3, 6, 2}, 8},
        {4.5, CreateSplit::done, {3, 1.5, 4.5, 2}, 3.5},
        {8.8, CreateSplit::tooClose, {3, 6, 2}, 8},
        {10, CreateSplit::done, {3, 6, 1, 1}, 8},
        {11, CreateSplit::tooClose, {3, 6, 2}, 8},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.playHead);
        CreateProject project = studioProject({stillClip("p"), movingClip("v", 2, 8), wordsClip("t", QStringLiteral("Hi"), 2)});
        CreateStudioPlace place{.playHead = row.playHead, .selectedClipId = QStringLiteral("p")};
        // This copy is both the proof that a refused split changes nothing and the place to look
        // up the clip as it was before the cut.
        const CreateProject before = project;
        EXPECT_EQ(createStudio::split(project, place), row.result);
        std::vector<double> parts;
        for (const CreateClip& clip : project.clips) parts.push_back(clip.length());
        ASSERT_EQ(parts.size(), row.parts.size());
        for (size_t i = 0; i < parts.size(); ++i) EXPECT_NEAR(parts[i], row.parts[i], 1e-9) << i;
        if (row.result != CreateSplit::done) {
            EXPECT_EQ(project, before);
            EXPECT_EQ(place.selectedClipId, QStringLiteral("p"));
            continue;
        }
        // The lookup runs on the old project, so the index is that of the clip that was cut. The
        // second half sits right behind it, with a new id and the selection.
        const std::optional<CreateClipAt> at = before.clipAt(row.playHead);
        const CreateClip& second = project.clips[at->index + 1];
        EXPECT_EQ(place.selectedClipId, second.id);
        EXPECT_NE(second.id, at->clip->id);
        EXPECT_EQ(second.kind, at->clip->kind);
        EXPECT_EQ(second.file, at->clip->file);
        // The video is at index 1 unless the photo before it was cut, which pushes it to 2. If the
        // video itself was cut, its first half keeps the id "v".
        const CreateClip& video = project.clips[project.clips[1].id == QStringLiteral("v") ? 1 : 2];
        EXPECT_DOUBLE_EQ(video.trimEnd, row.trimEnd);
        // Only the row that cuts the video expects a trim end other than 8. The halves must meet
        // at the same source time, or footage would be lost or shown twice.
        if (row.trimEnd != 8) {
            EXPECT_DOUBLE_EQ(second.trimStart, row.trimEnd);
            EXPECT_DOUBLE_EQ(second.trimEnd, 8);
        }
        // A still piece counts as at least 0.5 s. Cutting the photo at 0.3 therefore gives 0.5 +
        // 2.7 = 3.2 s in place of 3, and the post grows by 0.2 s.
        EXPECT_DOUBLE_EQ(project.total(), before.total() + (row.playHead == 0.3 ? 0.2 : 0));
    }
    CreateProject empty = studioProject({});
    CreateStudioPlace place;
    EXPECT_EQ(createStudio::split(empty, place), CreateSplit::nothing);
}

TEST(CreateStudioEdits, CopyGoesRightAfterTheClip) {
    CreateProject project = studioProject({stillClip("a"), wordsClip("t", QStringLiteral("Hi")), stillClip("b")});
    // The selection is on another clip than the one copied, which shows that the id passed in
    // decides where the copy goes.
    CreateStudioPlace place{.selectedClipId = QStringLiteral("a")};
    ASSERT_TRUE(createStudio::duplicate(project, place, QStringLiteral("t")));
    ASSERT_EQ(project.clips.size(), 4u);
    const CreateClip& copy = project.clips[2];
    EXPECT_EQ(place.selectedClipId, copy.id);
    // Giving the copy the old id again makes it equal to the original, so the two differ in
    // nothing but the id.
    EXPECT_EQ(copy.copy(QStringLiteral("t")), project.clips[1]);
    EXPECT_FALSE(createStudio::duplicate(project, place, QStringLiteral("gone")));
    EXPECT_EQ(project.clips.size(), 4u);
}

TEST(CreateStudioEdits, DeleteSelectsTheNeighbourAndUndoPutsItBack) {
    // The selection goes to the clip that moves into the gap, or to the new last clip when the
    // last one was taken. Putting the clip back restores both its position and its selection.
    const struct {
        QStringList start;
        const char* taken;
        QStringList left;
        std::optional<QString> selected;
    } cases[] = {
        {{"a", "b", "c"}, "a", {"b", "c"}, QStringLiteral("b")},
        {{"a", "b", "c"}, "b", {"a", "c"}, QStringLiteral("c")},
        {{"a", "b", "c"}, "c", {"a", "b"}, QStringLiteral("b")},
        {{"a"}, "a", {}, std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.taken);
        std::vector<CreateClip> clips;
        for (const QString& id : row.start) clips.push_back(stillClip(id));
        CreateProject project = studioProject(clips);
        CreateStudioPlace place{.selectedClipId = QString::fromUtf8(row.taken)};
        const std::optional<CreateTakenClip> taken = createStudio::takeOut(project, place, QString::fromUtf8(row.taken));
        ASSERT_TRUE(taken);
        EXPECT_EQ(clipIds(project), row.left);
        EXPECT_EQ(place.selectedClipId, row.selected);
        createStudio::putBack(project, place, *taken);
        EXPECT_EQ(clipIds(project), row.start);
        EXPECT_EQ(place.selectedClipId, QString::fromUtf8(row.taken));
    }
    // The strip got shorter before Undo: the clip goes last.
    CreateProject project = studioProject({stillClip("a"), stillClip("b"), stillClip("c")});
    // "c" was taken from index 2, but after "a" has gone as well only "b" is left. The remembered
    // index lies past the end and must be limited to it.
    CreateStudioPlace place;
    const std::optional<CreateTakenClip> taken = createStudio::takeOut(project, place, QStringLiteral("c"));
    createStudio::takeOut(project, place, QStringLiteral("a"));
    createStudio::putBack(project, place, *taken);
    EXPECT_EQ(clipIds(project), QStringList({"b", "c"}));
    EXPECT_EQ(createStudio::takeOut(project, place, QStringLiteral("gone")), std::nullopt);
}

TEST(CreateStudioEdits, MoveCountsTheTargetAfterTakingTheClipOut) {
    // The target is an index in the strip without the moved clip: taking "a" from 0 leaves "b c",
    // and inserting at 2 gives "b c a". Targets out of range are limited to the ends, whereas a
    // source out of range, such as 3 of 3 clips, is refused.
    const struct {
        int from;
        int to;
        bool moved;
        QStringList order;
    } cases[] = {
        {0, 2, true, {"b", "c", "a"}}, {2, 0, true, {"c", "a", "b"}}, {1, 1, false, {"a", "b", "c"}},
        {0, 9, true, {"b", "c", "a"}}, {2, -1, true, {"c", "a", "b"}}, {3, 0, false, {"a", "b", "c"}},
    };
    for (const auto& row : cases) {
        CreateProject project = studioProject({stillClip("a"), stillClip("b"), stillClip("c")});
        EXPECT_EQ(createStudio::move(project, row.from, row.to), row.moved) << row.from << row.to;
        EXPECT_EQ(clipIds(project), row.order);
    }
}

TEST(CreateStudioEdits, AnEditedPhotoIsKeptByItsFirstBytes) {
    // Two rows start with the same bytes 89 50, but the four-byte one is still kept as jpg, so a
    // short array is not enough to be taken for a png. Whatever is not recognised, empty data
    // included, becomes jpg.
    const struct {
        QByteArray bytes;
        const char* extension;
    } cases[] = {
        {QByteArray::fromHex("89504e470d0a1a0a"), "png"},
        {QByteArray::fromHex("8950000000"), "png"},
        {QByteArray::fromHex("89504e47"), "jpg"},
        {QByteArray::fromHex("ffd8ffe000104a46"), "jpg"},
        {QByteArray(), "jpg"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(createStudio::keptExtension(row.bytes), QString::fromUtf8(row.extension)) << row.bytes.toHex().data();
}

TEST(CreateStudioEdits, TheCoverIsTheMomentAtThePlayHeadWithinTheClip) {
    // The cover time counts from the start of the named clip. "b" starts at 3, so 4.5 gives 1.5,
    // while 1 lies before it and gives 0, and 9 lies behind it and gives its full length of 3.
    const struct {
        double playHead;
        const char* clip;
        double coverAt;
    } cases[] = {{4.5, "b", 1.5}, {1, "b", 0}, {9, "b", 3}, {2, "a", 2}};
    for (const auto& row : cases) {
        CreateProject project = studioProject({stillClip("a"), stillClip("b")});
        // Choosing a cover leaves coverFirst as it was; clearing the cover also resets it.
        project.coverFirst = true;
        ASSERT_TRUE(createStudio::setCover(project, row.playHead, QString::fromUtf8(row.clip)));
        EXPECT_EQ(project.coverClip, QString::fromUtf8(row.clip));
        EXPECT_DOUBLE_EQ(project.coverAt, row.coverAt);
        EXPECT_TRUE(project.coverFirst);
        createStudio::clearCover(project);
        EXPECT_EQ(project.coverClip, std::nullopt);
        EXPECT_FALSE(project.coverFirst);
    }
    CreateProject project = studioProject({stillClip("a")});
    EXPECT_FALSE(createStudio::setCover(project, 0, QStringLiteral("gone")));
    EXPECT_EQ(project.coverClip, std::nullopt);
}

TEST(CreateStudioEdits, RenameTakesTrimmedWordsAndIgnoresBlanks) {
    // A name holds at most 60 characters: the 63 of the last row are cut to the first 60 and still
    // accepted, not refused.
    const QString sixty(60, QLatin1Char('n'));
    const struct {
        QString answer;
        bool taken;
        QString name;
    } cases[] = {
        {QStringLiteral("  Beach day "), true, QStringLiteral("Beach day")},
        {QStringLiteral("   "), false, QStringLiteral("Trip")},
        {QString(), false, QStringLiteral("Trip")},
        {sixty, true, sixty},
        {sixty + QStringLiteral("xyz"), true, sixty},
    };
    for (const auto& row : cases) {
        CreateProject project = studioProject({});
        EXPECT_EQ(createStudio::rename(project, row.answer), row.taken) << row.answer.toStdString();
        EXPECT_EQ(project.name, row.name);
    }
}

TEST(CreateStudioEdits, SettleTidiesAndKeepsThePlayHeadInThePost) {
    // The post is 3 s long, so the play head is kept between 0 and 3, and the end itself is
    // allowed.
    const struct {
        double playHead;
        double kept;
    } cases[] = {{-1, 0}, {2, 2}, {3, 3}, {7, 3}};
    for (const auto& row : cases) {
        CreateProject project = studioProject({stillClip("a")});
        // No clip has this id, so settle must clear the cover.
        project.coverClip = QStringLiteral("gone");
        CreateStudioPlace place{.playHead = row.playHead};
        createStudio::settle(project, place);
        EXPECT_EQ(place.playHead, row.kept);
        EXPECT_EQ(project.coverClip, std::nullopt);
    }
    // A selection can outlive its clip. Looking it up then gives null, which callers have to
    // expect.
    EXPECT_EQ(createStudio::selectedClip(studioProject({stillClip("a")}), {.selectedClipId = QStringLiteral("b")}), nullptr);
}

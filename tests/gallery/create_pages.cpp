// The create studio's on-screen frame: a photo on each frame shape with words in every overlay
// style, a sticker and a caption, and a text screen; the account line of drafts in each state,
// the room question and the conflict sheet.
#include "broadcast/src/ui/media_thumb.h"
#include "create/src/create_media_sources.h"
#include "create/src/ui/create_captions_page.h"
#include "create/src/ui/create_clip_sheets.h"
#include "create/src/ui/create_cloud_dialogs.h"
#include "create/src/ui/create_cloud_line.h"
#include "create/src/ui/create_frame_view.h"
#include "create/src/ui/create_hooks.h"
#include "create/src/ui/create_overlay_sheet.h"
#include "create/src/ui/create_publish.h"
#include "create/src/ui/create_sound_sheet.h"
#include "create/src/ui/create_studio_canvas_view.h"
#include "create/src/ui/create_studio_page.h"
#include "create/src/ui/create_studio_strip.h"
#include "create/src/ui/create_words_sheet.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

using namespace velto;

namespace {

// A landscape photo stand-in: sky over a field, so cropping and bars show.
QImage landscapePhoto() {
    // A new QImage holds undefined pixels, so the two fills have to cover it all: 600 rows of sky
    // and 360 of field make up the 960.
    QImage photo(1440, 960, QImage::Format_RGB32);
    QPainter canvas(&photo);
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0, QColor(0x4F, 0x8F, 0xD8));
    sky.setColorAt(1, QColor(0xCF, 0xE6, 0xF7));
    canvas.fillRect(QRect(0, 0, 1440, 600), sky);
    canvas.fillRect(QRect(0, 600, 1440, 360), QColor(0x5B, 0x8C, 0x3A));
    canvas.setBrush(QColor(0xFF, 0xD5, 0x4F));
    canvas.setPen(Qt::NoPen);
    // Off centre on purpose of the crop: the sun spans x 1010 to 1190. A centred square crop, x
    // 240 to 1200, would keep it whole, while a centred 9:16 crop, x 450 to 990, would lose it.
    canvas.drawEllipse(QPoint(1100, 220), 90, 90);
    return photo;
}

// The reader ignores the path and answers at once with the drawn photo, so a clip can name a file
// that does not exist. The object is static because the views are handed a reference to it.
CreateFrames& galleryFrames() {
    static CreateFrames frames([](const QString&) { return QtFuture::makeReadyFuture(CreatePictureRead{.picture = landscapePhoto()}); });
    return frames;
}

// One overlay for each words style, set 0.14 apart down the frame so they do not cover one
// another, then a sticker lower down and to the right.
std::vector<CreateOverlay> everyStyle() {
    // Sets only what the samples vary. Horizontal place, size and times stay at the defaults of
    // CreateOverlay.
    const auto words = [](QString id, QString text, OverlayStyle style, quint32 colour, double y) {
        return CreateOverlay{.id = id, .text = text, .colour = colour, .style = style, .y = y};
    };
    return {
        words(QStringLiteral("a"), QStringLiteral("Shadow words"), OverlayStyle::shadow, 0xFFFFFFFF, 0.14),
        words(QStringLiteral("b"), QStringLiteral("In a box"), OverlayStyle::box, 0xFFFFEB3B, 0.28),
        words(QStringLiteral("c"), QStringLiteral("Outlined"), OverlayStyle::outline, 0xFFFFEB3B, 0.42),
        CreateOverlay{.id = QStringLiteral("d"), .text = QStringLiteral("🌻"), .sticker = true, .style = OverlayStyle::box,
                      .size = CreateOverlay::stickerSize, .x = 0.75, .y = 0.62},
    };
}

gallery::Page photoFrame(CreateShape shape) {
    // The shape is captured by value because the builder runs long after this function has
    // returned.
    return {QStringLiteral("frame-") + nameOf(shape), [shape](QWidget* host) {
                auto* view = new CreateFrameView(galleryFrames(), host);
                view->setShape(shape);
                view->setClip(CreateClip{.id = QStringLiteral("p"), .kind = ClipKind::photo, .file = QStringLiteral("field.jpg")});
                view->setOverlays(everyStyle());
                // Starts at 0 s, so it covers the moment an untouched view stands at. The spaces
                // around the words are part of the sample and put the view's handling of padding
                // into the picture.
                view->setCaption(TimedWords(std::chrono::seconds(0), std::chrono::seconds(2),
                                            QStringLiteral("  We walked all the way to the top  ")));
                return view;
            },
            gallery::windowHeight, [](QWidget* page) {
                // The picture reaches the view through a future, so it may not be there when the
                // builder returns. Without this wait the frame could be shown before its photo.
                // The cast holds because the builder above made exactly this class.
                gallery::spinUntil([&] { return static_cast<CreateFrameView*>(page)->picture().has_value(); });
            }};
}

// A draft's name over its account line, once for every state the line shows.
QWidget* cloudLines(QWidget* host) {
    // The messages are written out here, not worked out from a real draft, so all the states can
    // stand side by side without an account. The last one is long enough to show how the line
    // deals with text that does not fit in one row.
    const std::vector<std::pair<QString, CreateCloudState>> drafts = {
        {QStringLiteral("Beach day"), {CreateCloudKind::saved, QStringLiteral("Saved to your account")}},
        {QStringLiteral("Draft 2"), {CreateCloudKind::pending, QStringLiteral("Saving to your account…")}},
        {QStringLiteral("Road trip"), {CreateCloudKind::uploading, QStringLiteral("Uploading 2 of 5…")}},
        {QStringLiteral("Birthday"), {CreateCloudKind::downloading, QStringLiteral("Downloading 1 of 3…")}},
        {QStringLiteral("Hike"), {CreateCloudKind::waiting, QStringLiteral("Waiting for a connection")}},
        {QStringLiteral("Concert"), {CreateCloudKind::remote, QStringLiteral("In your account: tap to download")}},
        {QStringLiteral("Garden"), {CreateCloudKind::conflict, QStringLiteral("Changed on another device: tap to choose")}},
        {QStringLiteral("Draft 7"), {CreateCloudKind::full, QStringLiteral("Not in your account: you can keep 5 drafts")}},
        {QStringLiteral("Long summer"),
         {CreateCloudKind::refused, QStringLiteral("The video in clip 4 of \"Long summer\" is too big to keep in your "
                                                   "account (the most is 60 MB). The draft stays on this device.")}},
    };
    auto* page = new QWidget(host);
    const Theme& theme = Theme::of(host);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(theme.metrics.padding.page);
    column->setSpacing(theme.metrics.spacing.s);
    for (const auto& [name, state] : drafts) {
        auto* title = new QLabel(name, page);
        theme.text.titleSmall.withColour(theme.scheme.onSurface).applyTo(title);
        column->addWidget(title);
        column->addWidget(new CreateCloudLine(state, page));
    }
    // Takes up the spare height, so the rows keep their natural size at the top instead of being
    // spread over the window.
    column->addStretch();
    return page;
}

// The project the sheets edit: a photo, a video and a text screen, 15 s in all, with words and
// a sticker over them.
CreateProject& sheetProject() {
    // Filled once, on the first call, and then shared by reference. What one sheet changes in it
    // is therefore seen by the sheets opened after it in the same run.
    static CreateProject project = [] {
        CreateProject made(QStringLiteral("gallery"), QStringLiteral("Coast"));
        // The pages pick clips by position: 0 is the photo, 1 the video and 2 the text screen, so
        // a new clip belongs at the end. The lengths are 4 s, 9 - 2.5 = 6.5 s after the cut, and
        // 4.5 s, together 15 s.
        made.clips = {
            CreateClip{.id = QStringLiteral("p"), .kind = ClipKind::photo, .file = QStringLiteral("field.jpg"), .seconds = 4},
            CreateClip{.id = QStringLiteral("v"), .kind = ClipKind::video, .file = QStringLiteral("waves.mp4"), .sourceLength = 12.4,
                       .trimStart = 2.5, .trimEnd = 9, .volume = 0.6, .filter = QStringLiteral("golden")},
            CreateClip{.id = QStringLiteral("t"), .kind = ClipKind::text, .seconds = 4.5,
                       .text = QStringLiteral("Three days on the coast"), .background = 0xFF1A237E, .textSize = 0.09},
        };
        // Also picked by position: 0 is the words, 1 the sticker. The words run from 1.5 to 6.2 s
        // and so cross the change from photo to video at 4 s.
        made.overlays = {
            CreateOverlay{.id = QStringLiteral("w"), .text = QStringLiteral("Day one"), .colour = 0xFFFDD835,
                          .style = OverlayStyle::box, .start = 1.5, .end = 6.2},
            CreateOverlay{.id = QStringLiteral("s"), .text = QStringLiteral("🌈"), .sticker = true,
                          .size = CreateOverlay::stickerSize},
        };
        return made;
    }();
    return project;
}

// The same post with its words, two links, captions, a song and two voice-overs.
CreateProject& fullProject() {
    static CreateProject project = [] {
        // A copy taken on the first call. Later changes to either project do not reach the other.
        CreateProject made = sheetProject();
        made.title = QStringLiteral("Three days on the coast");
        made.text = QStringLiteral("Wind, waves and far too much ice cream 🍦");
        // The second link has no label, so both kinds of row are shown.
        made.links = {CreateLink{.url = QStringLiteral("https://example.org/coast-walks"), .label = QStringLiteral("The walks we took")},
                      CreateLink{.url = QStringLiteral("https://maps.example.com/bay")}};
        // The first caption lies within the photo, 0 to 4 s, and the second within the video, 4 to
        // 10.5 s. The gap between them leaves a stretch without words.
        made.captions = {TimedWords(std::chrono::milliseconds(500), std::chrono::milliseconds(3500), QStringLiteral("We set off early")),
                         TimedWords(std::chrono::milliseconds(6000), std::chrono::milliseconds(9200), QStringLiteral("The tide came in fast"))};
        // From 12 s on, 172.2 s of the song are left, far more than the 15 s of the post, so it
        // covers the whole post without repeating.
        made.music = CreateMusic{.file = QStringLiteral("m1.mp3"), .name = QStringLiteral("Summer by the sea (acoustic version).mp3"),
                                 .length = 184.2, .from = 12, .volume = 0.8, .repeat = false};
        // The first voice-over ends at 1.5 + 4.2 = 5.7 s, before the second begins at 9.3 s, so
        // they do not overlap. The second ends at 11.9 s, past the change from video to text
        // screen at 10.5 s, and has a volume above 1.
        made.voices = {CreateVoice{.id = QStringLiteral("v1"), .file = QStringLiteral("m2.m4a"), .length = 4.2, .start = 1.5},
                       CreateVoice{.id = QStringLiteral("v2"), .file = QStringLiteral("m3.m4a"), .length = 2.6, .start = 9.3, .volume = 1.4}};
        return made;
    }();
    return project;
}

// Keeps the opener in the page's step and asks for sheetProject() only when that step runs. The
// sheet thus edits the shared project itself, not a copy made when the pages were registered.
gallery::Page clipSheet(QString name, std::function<QCoro::Task<>(QWidget* page, CreateProject& project)> open) {
    return {std::move(name), gallery::blankPage, gallery::windowHeight, [open](QWidget* page) { gallery::opening(open(page, sheetProject())); }};
}

// A draft folder holding the sample photo as the studio's clips name it.
QString studioFolder() {
    // Static, so the folder lasts as long as the program and all studio pages use the same one. It
    // is removed when the static is destroyed at exit.
    static QTemporaryDir folder;
    const QString photo = QDir(folder.path()).filePath(QStringLiteral("field.jpg"));
    // Written on the first call only. The name has to match the photo clip's file, and the format
    // is given outright because the suffix would otherwise choose it. If saving fails, a line goes
    // to stderr and the page is still built.
    if (!QFile::exists(photo) && !landscapePhoto().save(photo, "PNG")) std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(photo));
    return folder.path();
}

// The studio on the post with its layers, the given clip selected.
gallery::Page studio(QString name, CreateProject project, int selected = 0, QString tool = {}) {
    // The project is taken by value and copied again for every page built, so a studio can change
    // its post without touching the shared samples or another studio page.
    return {std::move(name),
            [project](QWidget* host) {
                // The strip's tiles as start-up draws them: the posts' small thumbnail.
                CreateHooks::hooks.thumbnail = [](const QString& path, bool isVideo, int size, QWidget* parent) -> QWidget* {
                    return new MediaThumb(createViewable(path, isVideo), size, false, parent);
                };
                // The thumbnail hook is set before this line, so it is in place for any tile made
                // during construction.
                auto* page = new CreateStudioPage(project, studioFolder(), std::nullopt);
                page->setParent(host);
                return page;
            },
            gallery::windowHeight, [selected, tool](QWidget* page) {
                auto* studio = static_cast<CreateStudioPage*>(page);
                // Clicks the tile as a member would, so the selection goes through the studio's
                // own handling. Position 0 is left alone, and a position past the last tile is
                // ignored.
                if (selected > 0 && selected < int(studio->strip()->tiles().size())) studio->strip()->tiles()[selected]->click();
                // Waits only when the first clip is kept and there is one. An empty draft has no
                // picture to wait for.
                if (selected == 0 && !studio->project().clips.empty())
                    gallery::spinUntil([&] { return studio->canvas()->frameView()->picture().has_value(); });
                if (tool.isEmpty()) return;
                // The tool as a member taps it; the post's own tools come last.
                QWidget* pressed = nullptr;
                // The search does not stop at the first match, so the last visible widget of that
                // name wins. A clip's tool of the same name found earlier is passed over.
                for (auto* button : studio->findChildren<QWidget*>())
                    if (button->accessibleName() == tool && button->isVisible()) pressed = button;
                // With no visible tool of that name the page is shown without its menu.
                if (!pressed) return;
                const QPointF middle = QRectF(pressed->rect()).center();
                // A press reports the left button as held and the release reports none, as with a
                // real mouse. Both carry the same middle point, so the release falls inside the
                // widget and counts as a tap.
                QMouseEvent press(QEvent::MouseButtonPress, middle, pressed->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QMouseEvent release(QEvent::MouseButtonRelease, middle, pressed->mapToGlobal(middle), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                // sendEvent delivers directly and returns once the event is handled, so the press
                // is dealt with before the release. Both events can therefore live on the stack.
                QApplication::sendEvent(pressed, &press);
                QApplication::sendEvent(pressed, &release);
            }};
}

// The making dialog over the studio, two clips in.
void makingOver(QWidget* page) {
    // Made once and kept by the static pointer, so the render outlives the dialog. Nothing here
    // starts it.
    static auto render = std::make_shared<CreateRender>(sheetProject(), studioFolder(), galleryFrames());
    // Set by hand before the dialog opens, so the dialog has a fixed state to show: 0.4 of the
    // way, with the third of five steps named.
    render->progress().setValue(CreateProgress{0.4, QStringLiteral("Making 3 of 5…")});
    openCreateMaking(page, render);
}

// The ready sheet on a made picture and a video, with what the pictures leave out.
void readyOver(QWidget* page, bool wordsOnly) {
    // For a post of words alone this stays empty, with no files and nothing left out, and the
    // sheet is opened on just that.
    CreateOutput output;
    if (!wordsOnly) {
        const QString made = QDir(studioFolder()).filePath(QStringLiteral("made_1.png"));
        if (!QFile::exists(made)) landscapePhoto().save(made, "PNG");
        // The picture is really written to the folder, while the video is only named; this
        // function makes no file for it.
        output.files = {made, QDir(studioFolder()).filePath(QStringLiteral("waves.mp4"))};
        // Worked out by the render's own rule from the project with captions, song and
        // voice-overs, the same one the ready page's studio shows. The list therefore follows that
        // rule if it changes.
        output.leftOut = CreateRender::leftOutOf(fullProject());
    }
    gallery::opening(askCreateReady(page, output));
}

// No clips at all, which is also what makes the studio's step skip its wait for a picture.
CreateProject emptyStudio() { return CreateProject(QStringLiteral("empty"), QStringLiteral("Draft 3")); }

}  // namespace

// The list is evaluated during static initialisation, and the studio entries copy their projects
// right then. Edits made later in a sheet do not reach them, whereas the sheet entries fetch the
// shared project when they open.
[[maybe_unused]] const bool createPages = gallery::addPages("create", {
    photoFrame(CreateShape::tall),
    photoFrame(CreateShape::portrait),
    photoFrame(CreateShape::square),
    photoFrame(CreateShape::wide),
    {"frame-text-screen", [](QWidget* host) {
         // A text clip needs no file, so this page has no step that waits for a picture. The frame
         // shape is left at the view's default.
         auto* view = new CreateFrameView(galleryFrames(), host);
         view->setClip(CreateClip{.id = QStringLiteral("t"), .kind = ClipKind::text,
                                  .text = QStringLiteral("Three days on the coast")});
         view->setOverlays({CreateOverlay{.id = QStringLiteral("s"), .text = QStringLiteral("⭐"), .sticker = true,
                                          .size = CreateOverlay::stickerSize, .x = 0.5, .y = 0.25}});
         return view;
     },
     gallery::windowHeight},
    {"cloud-lines", cloudLines, gallery::windowHeight},
    {"cloud-room-question", cloudLines, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(showCreateFull(page, {.openDrafts = [] {}, .limit = [] { return 5; }})); }},
    {"cloud-conflict-sheet", cloudLines, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(askCreateConflict(page, QStringLiteral("Garden"))); }},
    clipSheet("sheet-text-screen", [](QWidget* page, CreateProject& p) { return editTextScreen(page, p, p.clips[2], [] {}); }),
    clipSheet("sheet-overlay-words", [](QWidget* page, CreateProject& p) -> QCoro::Task<> {
        // Awaiting here drops what the editor returns, which gives the lambda the plain
        // QCoro::Task<> that clipSheet expects.
        co_await editOverlay(page, p, p.overlays[0], [] {});
    }),
    clipSheet("sheet-overlay-sticker", [](QWidget* page, CreateProject& p) -> QCoro::Task<> {
        co_await editOverlay(page, p, p.overlays[1], [] {});
    }),
    clipSheet("sheet-cut", [](QWidget* page, CreateProject& p) { return editClipCut(page, p, p.clips[1], [] {}); }),
    clipSheet("sheet-cut-unread", [](QWidget* page, CreateProject&) {
        // Static because the editor is handed references to the project and its clip and goes on
        // using them after this lambda has returned. The clip has no source length, unlike the
        // 12.4 s of the sample video.
        static CreateProject unread = [] {
            CreateProject made = sheetProject();
            made.clips = {CreateClip{.id = QStringLiteral("u"), .kind = ClipKind::video, .file = QStringLiteral("odd.mp4")}};
            return made;
        }();
        return editClipCut(page, unread, unread.clips[0], [] {});
    }),
    clipSheet("sheet-clip-photo", [](QWidget* page, CreateProject& p) { return editClipSettings(page, p, p.clips[0], [] {}); }),
    clipSheet("sheet-clip-video", [](QWidget* page, CreateProject& p) { return editClipSettings(page, p, p.clips[1], [] {}); }),
    clipSheet("sheet-filter", [](QWidget* page, CreateProject& p) { return pickClipFilter(page, p, p.clips[1], QString(), [] {}); }),
    {"sheet-words-and-links", gallery::blankPage, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(editWordsAndLinks(page, fullProject(), [] {})); }},
    {"captions-empty", gallery::blankPage, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(editCaptions(page, sheetProject(), QString(), [] {}, 2)); }},
    {"captions", gallery::blankPage, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(editCaptions(page, fullProject(), QString(), [] {}, 2)); }},
    {"sheet-sound-empty", gallery::blankPage, gallery::windowHeight, [](QWidget* page) {
         // A copy of its own, so sounds added in this sheet do not turn up in the shared project.
         // That project has neither song nor voice-overs, which gives the empty state.
         static CreateProject silent = sheetProject();
         gallery::opening(editCreateSound(page, silent, QString(), [] {}, 6.4));
     }},
    {"sheet-sound", gallery::blankPage, gallery::windowHeight, [](QWidget* page) {
         // The record page is not part of this picture; its button is.
         CreateSound::hooks.recordAudio = [](const QWidget*) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
         gallery::opening(editCreateSound(page, fullProject(), QString(), [] {}, 6.4));
     }},
    studio("studio-empty", emptyStudio()),
    studio("studio-photo", fullProject()),
    studio("studio-video", fullProject(), 1),
    studio("studio-text-screen", fullProject(), 2),
    {"studio-add-menu", studio("", sheetProject()).build, gallery::windowHeight, [](QWidget* page) {
         // With a picker and a camera the menu offers every way in; neither is opened here.
         CreateHooks::hooks.pickMedia = [](QWidget*) -> QCoro::Task<QStringList> { co_return QStringList(); };
         // Both hooks are set before the tap below, since the menu is put together when the tool
         // is pressed. Their answers, an empty list and no file, stand for a member who backs out.
         CreateHooks::hooks.camera = [](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
         // Builds a second page description only to borrow its step: wait for the picture, then
         // tap "Add". The step runs on the page that is already open, and the project given here
         // is not shown.
         studio("", sheetProject(), 0, QStringLiteral("Add")).then(page);
     }},
    studio("studio-cover-menu", sheetProject(), 0, QStringLiteral("Cover")),
    {"studio-playing", studio("", sheetProject()).build, gallery::windowHeight, [](QWidget* page) {
         auto* playing = static_cast<CreateStudioPage*>(page);
         // Within the photo, which lasts until 4 s, and shortly before the words come in at 1.5 s.
         // The place is set before play() so that playing starts from there.
         playing->setPlayHead(1.2);
         playing->preview().play();
         // Turning the event loop lets the preview run on while the photo comes in, so the play
         // head may have moved past 1.2 s by the time the page is shown.
         gallery::spinUntil([&] { return playing->canvas()->frameView()->picture().has_value(); });
     }},
    {"studio-making", studio("", sheetProject()).build, gallery::windowHeight, makingOver},
    {"studio-ready", studio("", fullProject()).build, gallery::windowHeight, [](QWidget* page) { readyOver(page, false); }},
    {"studio-ready-words-only", studio("", fullProject()).build, gallery::windowHeight,
     [](QWidget* page) { readyOver(page, true); }},
    studio("studio-shape-menu", sheetProject(), 0, QStringLiteral("Shape")),
});

/*
 * Runs the editor page for one draft, which holds the project together with its play head and
 * selected clip. An edit alters project_ in place and then calls changed(), which settles the
 * place, redraws the page from project_ and place_ and saves. Sheets, menus and pickers run as
 * tasks tied to the page, started through run(), which stops playback first. Code that waits in
 * between finds its clip or overlay again by id. Once a conflict with the account is resolved, the
 * page hands over to a new one and saves nothing more.
 */
#include "create/src/ui/create_studio_page.h"

#include "create/src/create_cloud.h"
#include "create/src/create_frames.h"
#include "create/src/create_helpers.h"
#include "create/src/create_json.h"
#include "create/src/create_studio_adding.h"
#include "create/src/create_studio_canvas.h"
#include "create/src/create_studio_rows.h"
#include "create/src/ui/create_captions_page.h"
#include "create/src/ui/create_clip_sheets.h"
#include "create/src/ui/create_cloud_dialogs.h"
#include "create/src/ui/create_hooks.h"
#include "create/src/ui/create_overlay_sheet.h"
#include "create/src/ui/create_scrolling_row.h"
#include "create/src/ui/create_sound_sheet.h"
#include "create/src/ui/create_studio_canvas_view.h"
#include "create/src/ui/create_studio_play_row.h"
#include "create/src/ui/create_studio_strip.h"
#include "create/src/ui/create_words_sheet.h"
#include "media/src/camera_media_exception.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_tool_button.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/velto_icons.h"

#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int chipsHeight = 48;
constexpr int chipIcon = 18;

// shape() uses the answered number as an index into createShapes, so that list has to keep the
// order of the enum's values.
QVariant shapeValue(CreateShape shape) { return QVariant(int(shape)); }

QString shapeIcon(CreateShape shape) {
    switch (shape) {
    case CreateShape::tall: return QStringLiteral("stay_current_portrait");
    case CreateShape::portrait: return QStringLiteral("crop_portrait");
    case CreateShape::square: return QStringLiteral("crop_square");
    case CreateShape::wide: return QStringLiteral("stay_current_landscape");
    }
    return {};
}

}  // namespace

// The cloud's way back to the page. It keeps a plain pointer, which holds because the page owns
// the host and takes it off the cloud in its destructor.
class CreateStudioPage::Host : public CreateCloudHost {
public:
    explicit Host(CreateStudioPage* page) : page_(page) {}
    QCoro::Task<> onConflict(QString id) override {
        // Only this page's draft is its to settle.
        if (id != page_->project_.id) co_return;
        try {
            auto settling = page_->conflict(std::move(id));
            co_await settling;
        } catch (const OwnerGone&) {
            // The page closed while it asked: the engine asks again later.
        }
    }
    void onTell(const QString& words, bool full) override { page_->tellCloud(words, full); }

private:
    CreateStudioPage* page_;
};

CreateStudioPage::CreateStudioPage(CreateProject project, QString folder, std::optional<QString> startAction, CreateDrafts& drafts,
                                   CreateCloud* cloud)
    : project_(std::move(project)), folder_(std::move(folder)), startAction_(std::move(startAction)), drafts_(drafts),
      frames_(&CreateFrames::shared()), cloud_(cloud) {
    setReadableWidth(false);
    setFillsHeight(true);
    // A draft opens with its first clip selected, so the clip tools show at once; an empty one
    // starts with no selection.
    if (!project_.clips.empty()) place_.selectedClipId = project_.clips.front().id;
    if (cloud_) {
        // Paired with closed() in the destructor, as addHost() is with removeHost().
        cloud_->opened(project_.id);
        host_ = std::make_unique<Host>(this);
        cloud_->addHost(host_.get());
    }
    buildBar();

    auto* column = bodyLayout();
    column->setSpacing(Theme::of(this).metrics.spacing.xs);
    canvas_ = new CreateStudioCanvas(body());
    connect(canvas_, &CreateStudioCanvas::addFirstTapped, this,
            [this] { run(QStringLiteral("create studio add"), [this] { return add(); }); });
    connect(canvas_, &CreateStudioCanvas::openAsked, this,
            [this](const QString& id) { run(QStringLiteral("create studio overlay"), [this, id] { return editOverlay(id); }); });
    // Arrives for every step of a drag, so it redraws just the canvas; the full redraw and the
    // save wait for moveEnded.
    connect(canvas_, &CreateStudioCanvas::overlayMoved, this, [this](const QString& id, QPointF distance) {
        preview_->stop();
        for (CreateOverlay& overlay : project_.overlays)
            if (overlay.id == id) createMoveOverlay(overlay, distance, canvas_->frameRect().size());
        canvas_->present(project_, folder_, place_.playHead);
    });
    connect(canvas_, &CreateStudioCanvas::moveEnded, this, [this] { changed(); });
    column->addWidget(canvas_, 1);
    canvas_->installEventFilter(this);
    // The input layer covers the frame and the canvas lies around it, so both are watched for the
    // Space key.
    canvas_->inputLayer()->installEventFilter(this);
    playRow_ = new CreateStudioPlayRow(body());
    connect(playRow_, &CreateStudioPlayRow::toggleTapped, this,
            [this] { preview_->playing() ? preview_->stop() : preview_->play(); });
    connect(playRow_, &CreateStudioPlayRow::moved, this, [this](double seconds) {
        preview_->stop();
        // Kept within the song of clips: with a total of 12 seconds, 15 becomes 12 and -1 becomes
        // 0.
        place_.playHead = std::clamp(seconds, 0.0, project_.total());
        // The selection follows the play head, so the clip tools act on the clip being seen. Where
        // no clip is found, the old selection stays.
        if (const auto at = project_.clipAt(place_.playHead)) place_.selectedClipId = at->clip->id;
        redraw();
    });
    column->addWidget(playRow_);
    // Has to be made after the canvas and the play row, which it is given, and before the redraw()
    // below, which asks it whether it is playing.
    preview_ = std::make_unique<CreateStudioPreview>(*this, project_, folder_, place_, *canvas_, *playRow_);
    strip_ = new CreateStudioStrip(body());
    connect(strip_, &CreateStudioStrip::selectTapped, this, [this](const QString& id) {
        preview_->stop();
        place_.selectedClipId = id;
        // Selecting a clip also moves the play head to its start, so the canvas shows the clip
        // that was tapped.
        if (const CreateClip* clip = clipById(id)) place_.playHead = project_.startOf(*clip);
        redraw();
    });
    connect(strip_, &CreateStudioStrip::moveAsked, this, [this](int from, int to) {
        if (!createStudio::move(project_, from, to)) return;
        // Redraws the strip, which is why the tiles are looked up only afterwards. A target past
        // the end means the last tile: with four tiles, 4 becomes 3.
        changed();
        // The keyboard stays on the moved clip.
        const auto& tiles = strip_->tiles();
        const int at = std::clamp(to, 0, int(tiles.size()) - 1);
        if (at >= 0) tiles[at]->setFocus(Qt::OtherFocusReason);
    });
    connect(strip_, &CreateStudioStrip::addTapped, this, [this] { run(QStringLiteral("create studio add"), [this] { return add(); }); });
    column->addWidget(strip_);
    chips_ = new CreateScrollingRow(body());
    chips_->setFixedHeight(chipsHeight);
    clipTools_ = new CreateScrollingRow(body());
    postTools_ = new CreateScrollingRow(body());
    for (QWidget* row : {chips_, clipTools_, postTools_}) column->addWidget(row);
    redraw();
}

CreateStudioPage::~CreateStudioPage() {
    if (cloud_) cloud_->removeHost(host_.get());
    // A replaced page leaves the folder alone: its successor works in the same folder, and this
    // page's outdated project can't tell which files that one needs.
    if (!replaced_) startTask(QStringLiteral("create studio"), drafts_.tidyFolder(project_, folder_));
    // Closing sends the draft to the account at once.
    if (cloud_) cloud_->closed(project_.id);
}

// Asks which version of the draft to keep, has the cloud resolve it, and moves the member to a new
// studio page holding the result. Closing the question, or getting no project back, leaves this
// page as it is.
QCoro::Task<> CreateStudioPage::conflict(QString id) {
    if (!cloud_) co_return;
    auto asking = guarded(this, askCreateConflict(this, project_.name));
    const std::optional<CreateConflictChoice> choice = co_await asking;
    if (!choice) co_return;
    std::optional<CreateProject> resolved;
    try {
        auto resolving = guarded(this, cloud_->resolve(id, *choice));
        resolved = co_await resolving;
    } catch (const CreateDraftRefused& refused) {
        // A refusal because the account is full is told apart by its words and gets the dialog
        // with a way to the drafts; other refusals are just shown as a notice.
        if (cloud_ && refused.words == cloud_->fullWords()) tellCloud(refused.words, true);
        else say(refused.words);
        co_return;
    }
    if (!resolved) co_return;
    auto reading = guarded(this, drafts_.open(resolved->id));
    std::optional<CreateProject> readBack = co_await reading;
    // The draft as stored is preferred; the project the cloud answered stands in when it can't be
    // opened.
    CreateProject next = readBack ? std::move(*readBack) : std::move(*resolved);
    // Set before any navigation, so that neither keep() nor the destructor works on with this
    // page's outdated project.
    replaced_ = true;
    preview_->stop();
    Navigator* navigator = Navigator::of(this);
    if (!navigator) co_return;
    // The builder takes copies of the project and the folder and nothing of this page, which may
    // be gone by the time it runs.
    auto route = PageRoute::of([next = std::move(next), folder = folder_, drafts = &drafts_, cloud = cloud_.data()] {
        return new CreateStudioPage(next, folder, std::nullopt, *drafts, cloud);
    }, {QStringLiteral("create studio"), {}});
    Route* mine = navigator->routeOf(this);
    // With another route on top, replaceTop() would remove that one, so this page's own route is
    // popped and the new studio opened instead.
    if (navigator->current() == mine) {
        navigator->replaceTop(std::move(route));
    } else {
        if (mine) navigator->popRoute(mine);
        navigator->open(std::move(route));
    }
}

// A hidden page stays quiet. Ordinary words become a notice, while a full account opens a dialog.
void CreateStudioPage::tellCloud(const QString& words, bool full) {
    if (!isVisible()) return;
    if (!full) {
        say(words);
        return;
    }
    startOwnedTask(this, QStringLiteral("create studio full"), [this, words]() -> QCoro::Task<> {
        // Opening the drafts means closing the studio here. The limit is read when the dialog asks
        // for it and is 0 if the cloud has gone by then.
        auto telling = guarded(this, showCreateFull(this, {.openDrafts = [this] { Navigator::close(this); },
                                                           .limit = [this] { return cloud_ ? int(cloud_->book().limit) : 0; },
                                                           .words = words}));
        co_await telling;
    });
}

// Moves the play head without touching the selection, unlike a move on the play row.
void CreateStudioPage::setPlayHead(double seconds) {
    place_.playHead = std::clamp(seconds, 0.0, project_.total());
    redraw();
}

// Playback doesn't run on while the page is out of sight.
void CreateStudioPage::hideEvent(QHideEvent* event) {
    preview_->stop();
    PageFrame::hideEvent(event);
}

bool CreateStudioPage::eventFilter(QObject* watched, QEvent* event) {
    // Space plays and pauses while the canvas itself has the keyboard (an overlay's button
    // takes Space as its own press).
    if (event->type() == QEvent::KeyPress && (watched == canvas_ || watched == canvas_->inputLayer())) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            // Answering true ends the key's journey here, so the watched widget doesn't get it as
            // well.
            preview_->playing() ? preview_->stop() : preview_->play();
            return true;
        }
    }
    return PageFrame::eventFilter(watched, event);
}

void CreateStudioPage::showEvent(QShowEvent* event) {
    PageFrame::showEvent(event);
    // A page can be shown many times, for example after being hidden, but its start action runs
    // once.
    if (started_) return;
    started_ = true;
    // The start action waits for the first frame, so its sheet or picker opens over the studio.
    if (startAction_) {
        // The timer is bound to the page, so it lapses if the page is deleted first; the
        // visibility check covers a page hidden in the meantime.
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) run(QStringLiteral("create studio start"), [this] { return addBy(*startAction_); });
        });
    }
}

// Stops playback, then starts work tied to the page's life. changed() saves through here too, so
// every finished edit also stops the preview.
void CreateStudioPage::run(const QString& area, std::function<QCoro::Task<>()> work) {
    preview_->stop();
    startOwnedTask(this, area, std::move(work));
}

// The pointer reaches into project_.clips and is null for an unknown id. fullEdit() therefore asks
// again after waiting instead of keeping the first one.
CreateClip* CreateStudioPage::clipById(const QString& clipId) {
    for (CreateClip& clip : project_.clips)
        if (clip.id == clipId) return &clip;
    return nullptr;
}

void CreateStudioPage::say(const QString& text) {
    if (isVisible()) NotificationBar::show(this, text);
}

// Runs once from the constructor and again from redraw() when the name has changed, each time with
// a new bar.
void CreateStudioPage::buildBar() {
    std::vector<QWidget*> actions{
        new BarAction(QStringLiteral("edit"), QStringLiteral("Rename"),
                      [this] { run(QStringLiteral("create studio rename"), [this] { return rename(); }); }),
        new BarAction(QStringLiteral("save"), QStringLiteral("Save"),
                      [this] { run(QStringLiteral("create studio save"), [this] { return keep(true); }); }),
    };
    std::function<void()> next;
    // Without a publish hook the callback stays empty, though the action is still put in the bar.
    if (CreateHooks::hooks.publish) next = [this] { run(QStringLiteral("create studio next"), [this] { return CreateHooks::hooks.publish(this); }); };
    actions.push_back(new BarAction(QStringLiteral("arrow_forward"), QStringLiteral("Next"), next));
    bar_ = new VeltoAppBar({.title = project_.name, .actions = actions}, this);
    setTitleBar(bar_);
}

void CreateStudioPage::markPublished() {
    // The time is part of the project, so it is saved like any other edit.
    project_.published = createJson::now();
    changed();
}

// The last step of every edit. Settling goes first because redraw() draws from the play head and
// selection, which may no longer fit the changed clips. The signal follows once the page is up to
// date, and the save runs as a task without holding up the caller.
void CreateStudioPage::changed() {
    createStudio::settle(project_, place_);
    redraw();
    emit projectChanges_->changed();
    run(QStringLiteral("create studio keep"), [this] { return keep(false); });
}

// Saves the project as it stands. Only the Save action asks for the notice, and it appears after
// the save has finished, so a save that throws never claims success.
QCoro::Task<> CreateStudioPage::keep(bool sayIt) {
    if (replaced_) co_return;
    auto saving = guarded(this, drafts_.save(project_, {.folder = folder_}));
    co_await saving;
    if (sayIt) say(QStringLiteral("Saved in Drafts."));
}

// Brings every part of the page in line with project_ and place_. Chips and tools are made anew
// each time, so they keep no state between calls.
void CreateStudioPage::redraw() {
    canvas_->present(project_, folder_, place_.playHead);
    playRow_->present(place_.playHead, project_.total(), preview_->playing(), !project_.clips.empty());
    strip_->present(project_.clips, folder_, place_.selectedClipId, adding_);

    const Theme& theme = Theme::of(this);
    std::vector<QWidget*> chips;
    for (const CreateChip& chip : createLayerChips(project_)) {
        auto* button = new QToolButton;
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(VeltoIcons::pixmap(chip.icon, chipIcon, theme.scheme.primary));
        button->setText(chip.text);
        button->setAccessibleName(chip.text);
        button->setAutoRaise(true);
        // The chip is captured by value, because the list it comes from is gone once redraw()
        // returns.
        connect(button, &QToolButton::clicked, this, [this, chip] {
            switch (chip.kind) {
            case CreateChipKind::overlay:
                for (const CreateOverlay& overlay : project_.overlays)
                    if (overlay.id == chip.overlayId) place_.playHead = overlay.start;
                redraw();
                run(QStringLiteral("create studio overlay"), [this, id = chip.overlayId] { return editOverlay(id); });
                break;
            case CreateChipKind::song:
            // The song and the voice-overs are edited in the same sheet.
            case CreateChipKind::voices: runTool(int(CreateTool::sound)); break;
            case CreateChipKind::captions: runTool(int(CreateTool::captions)); break;
            case CreateChipKind::words: runTool(int(CreateTool::words)); break;
            }
        });
        chips.push_back(button);
    }
    chips_->setVisible(!chips.empty());
    chips_->fill(chips);

    const CreateClip* selected = createStudio::selectedClip(project_, place_);
    std::vector<QWidget*> clipTools;
    if (selected) {
        // The tools depend on the kind of the selected clip; with none selected the row is empty
        // and hidden.
        for (const CreateToolRow& row : createClipTools(selected->kind))
            clipTools.push_back(new VeltoToolButton(row.icon, row.label, [this, tool = row.tool] { runTool(int(tool)); }));
    }
    clipTools_->setVisible(selected != nullptr);
    clipTools_->fill(clipTools);

    std::vector<QWidget*> postTools;
    for (const CreateToolRow& row : createPostTools(project_))
        postTools.push_back(new VeltoToolButton(row.icon, row.label, [this, tool = row.tool] { runTool(int(tool)); }));
    postTools_->fill(postTools);

    // Compared first, so the bar is rebuilt after a rename and not on every redraw.
    if (bar_ && bar_->title() != project_.name) buildBar();
}

// Leads each tool to its sheet or action. Tools that open something go through run(), while split,
// clip cover, copy and remove act at once and call changed() themselves when something changed.
void CreateStudioPage::runTool(int which) {
    const auto tool = CreateTool(which);
    const std::function<void()> onChanged = [this] { changed(); };
    // Copied now, so the work keeps to the clip that was selected when the tool was tapped, even
    // if the selection moves on.
    const QString selected = place_.selectedClipId.value_or(QString());
    // Sheets edit the clip in place; it stays in the strip while they are open.
    const auto onClip = [this, selected](auto open) {
        // If the clip is no longer in the project, nothing opens.
        if (CreateClip* clip = clipById(selected)) run(QStringLiteral("create studio sheet"), [open, clip] { return open(*clip); });
    };
    switch (tool) {
    case CreateTool::text: run(QStringLiteral("create studio text"), [this] { return addOverlay(false); }); return;
    case CreateTool::sticker: run(QStringLiteral("create studio sticker"), [this] { return addOverlay(true); }); return;
    case CreateTool::sound:
        // This sheet is also given the drafts store, through which its song and recordings come
        // in.
        run(QStringLiteral("create studio sound"),
            [this, onChanged] { return editCreateSound(this, project_, folder_, onChanged, place_.playHead, drafts_); });
        return;
    case CreateTool::captions:
        run(QStringLiteral("create studio captions"),
            [this, onChanged] { return editCaptions(this, project_, folder_, onChanged, place_.playHead); });
        return;
    case CreateTool::words:
        run(QStringLiteral("create studio words"), [this, onChanged] { return editWordsAndLinks(this, project_, onChanged); });
        return;
    case CreateTool::shape: run(QStringLiteral("create studio shape"), [this] { return shape(); }); return;
    case CreateTool::cover: run(QStringLiteral("create studio cover"), [this] { return cover(); }); return;
    case CreateTool::clipWords:
        onClip([this, onChanged](CreateClip& clip) { return editTextScreen(this, project_, clip, onChanged); });
        return;
    case CreateTool::cut: onClip([this, onChanged](CreateClip& clip) { return editClipCut(this, project_, clip, onChanged); }); return;
    case CreateTool::settings:
        onClip([this, onChanged](CreateClip& clip) { return editClipSettings(this, project_, clip, onChanged); });
        return;
    case CreateTool::filter:
        onClip([this, onChanged](CreateClip& clip) { return pickClipFilter(this, project_, clip, folder_, onChanged); });
        return;
    case CreateTool::split: split(); return;
    case CreateTool::fullEdit: run(QStringLiteral("create studio full edit"), [this, selected] { return fullEdit(selected); }); return;
    case CreateTool::clipCover: setCover(selected); return;
    case CreateTool::copy: duplicate(selected); return;
    case CreateTool::remove: remove(selected); return;
    }
}

QCoro::Task<> CreateStudioPage::add() {
    // One add at a time: while files come in, the canvas may still offer the first clip.
    if (adding_) co_return;
    std::vector<VeltoMenuItem> items;
    // Photos and the camera are offered only where their hooks are set; a text screen needs none,
    // so the menu is never empty.
    if (CreateHooks::hooks.pickMedia)
        items.push_back({.icon = QStringLiteral("photo_library"), .title = QStringLiteral("Photos and videos"), .value = QStringLiteral("pick")});
    if (CreateHooks::hooks.camera)
        items.push_back({.icon = QStringLiteral("photo_camera"), .title = QStringLiteral("Camera"), .value = QStringLiteral("camera")});
    items.push_back({.icon = QStringLiteral("text_fields"), .title = QStringLiteral("Text screen"),
                     .subtitle = QStringLiteral("Words on a colour"), .value = QStringLiteral("text")});
    auto asking = guarded(this, showVeltoMenuSheet<QString>(this, {.items = items, .title = QStringLiteral("Add")}));
    const std::optional<QString> chosen = co_await asking;
    if (!chosen) co_return;
    auto adding = guarded(this, addBy(*chosen));
    co_await adding;
}

// Carries out one way of adding, chosen in the menu or passed as the page's start action. As the
// start action skips the menu, the hooks are checked again here, and an action that fits none of
// the cases does nothing.
QCoro::Task<> CreateStudioPage::addBy(QString action) {
    if (action == QStringLiteral("pick") && CreateHooks::hooks.pickMedia) {
        auto picking = guarded(this, CreateHooks::hooks.pickMedia(this));
        const QStringList paths = co_await picking;
        auto adding = guarded(this, addFiles(paths));
        co_await adding;
    } else if (action == QStringLiteral("camera") && CreateHooks::hooks.camera) {
        auto taking = guarded(this, CreateHooks::hooks.camera(this));
        const std::optional<QString> path = co_await taking;
        // No path means no picture was taken, so the project stays as it was.
        if (!path) co_return;
        auto adding = guarded(this, addFiles({*path}));
        co_await adding;
    } else if (action == QStringLiteral("text")) {
        auto adding = guarded(this, addTextScreen());
        co_await adding;
    }
}

// Brings the chosen files into the draft's folder and puts a clip in the project for each one
// reported back. An empty choice ends before anything is redrawn.
QCoro::Task<> CreateStudioPage::addFiles(QStringList paths) {
    if (paths.isEmpty()) co_return;
    // Set for as long as files come in: add() refuses a second round and the strip is told through
    // redraw().
    adding_ = true;
    redraw();
    // Runs during the wait and is tied to the page. It only inserts the clip; the redraw and save
    // come once, after the last file.
    auto bringing = guarded(this, createBringInFiles(drafts_, folder_, paths, guardedCallback(this, [this](ClipKind kind, const QString& file, double length) {
        createStudio::insert(project_, place_, createStudio::mediaClip(project_, kind, file, length));
    })));
    const CreateAdded added = co_await bringing;
    // Cleared before changed(), whose redraw would otherwise still show files coming in.
    adding_ = false;
    if (const std::optional<QString> message = added.message()) say(*message);
    changed();
}

// The screen joins the project before its sheet opens, because the sheet edits the clip in place.
// If it still has no words when the sheet closes, it is taken out again and that is saved too.
QCoro::Task<> CreateStudioPage::addTextScreen() {
    CreateClip screen = createStudio::textScreen(project_);
    // Taken before the clip is moved into the project, after which screen can no longer be relied
    // on.
    const QString id = screen.id;
    createStudio::insert(project_, place_, std::move(screen));
    changed();
    if (CreateClip* clip = clipById(id)) {
        auto editing = guarded(this, editTextScreen(this, project_, *clip, [this] { changed(); }));
        co_await editing;
    }
    if (createStudio::dropIfWordless(project_, place_, id)) changed();
}

// Works like addTextScreen(): the overlay is added and shown first, then edited, and dropped if it
// is left empty.
QCoro::Task<> CreateStudioPage::addOverlay(bool sticker) {
    const std::optional<CreateOverlay> made = createStudio::addOverlay(project_, place_.playHead, sticker);
    // There is no overlay without a clip at hand, so the member is told what to do first.
    if (!made) {
        say(QStringLiteral("Add a clip first."));
        co_return;
    }
    changed();
    auto editing = guarded(this, editOverlay(made->id));
    co_await editing;
    if (createStudio::dropOverlayIfEmpty(project_, made->id)) changed();
}

// Opens the sheet for one overlay and acts on how it ended: kept, removed by the member, or
// already gone from the project. An unknown id opens nothing.
QCoro::Task<> CreateStudioPage::editOverlay(QString overlayId) {
    CreateOverlay* overlay = nullptr;
    for (CreateOverlay& each : project_.overlays)
        if (each.id == overlayId) overlay = &each;
    if (!overlay) co_return;
    // The namespace is spelled out because this method has the same name and would otherwise be
    // found first.
    auto editing = guarded(this, velto::editOverlay(this, project_, *overlay, [this] { changed(); }));
    const bool kept = co_await editing;
    // Checked before the answer is looked at, since an overlay that is already gone needs no
    // removal or save.
    if (std::none_of(project_.overlays.begin(), project_.overlays.end(),
                     [&](const CreateOverlay& each) { return each.id == overlayId; })) {
        // The sheet closed by itself, its overlay gone: the member goes on from the layers.
        const QList<QToolButton*> layers = chips_->findChildren<QToolButton*>();
        const auto shown = std::find_if(layers.begin(), layers.end(), [](QToolButton* b) { return b->isVisibleTo(b->window()); });
        // Focus goes to the first visible chip, so keyboard users aren't left without a place;
        // with no chips it stays where it is.
        if (shown != layers.end()) (*shown)->setFocus(Qt::OtherFocusReason);
        co_return;
    }
    // An answer of false means the overlay is to be removed, which happens here and not in the
    // sheet.
    if (kept) co_return;
    createStudio::removeOverlay(project_, overlayId);
    changed();
}

// Only a play head too close to a clip's edge is explained. A split that was done is saved, and
// other results pass in silence.
void CreateStudioPage::split() {
    const CreateSplit result = createStudio::split(project_, place_);
    if (result == CreateSplit::tooClose) say(QStringLiteral("Move the play head into the clip to split it there."));
    if (result == CreateSplit::done) changed();
}

void CreateStudioPage::duplicate(const QString& clipId) {
    if (createStudio::duplicate(project_, place_, clipId)) changed();
}

// Takes the clip out and saves at once; the notice then offers to undo it. On a hidden page the
// clip still goes, but without that offer.
void CreateStudioPage::remove(const QString& clipId) {
    const std::optional<CreateTakenClip> taken = createStudio::takeOut(project_, place_, clipId);
    if (!taken) return;
    changed();
    if (!isVisible()) return;
    NotificationBar::show(this, QStringLiteral("Clip taken out."),
                          {.action = BannerAction{QStringLiteral("Undo"), guardedCallback(this, [this, taken = *taken] {
                                                      // The undo holds its own copy of what was taken out,
                                                      // so it doesn't depend on the project still knowing
                                                      // the clip, and it is saved like any edit.
                                                      createStudio::putBack(project_, place_, taken);
                                                      changed();
                                                  })}});
}

// Sends a photo clip's bytes to the photo editor and points the clip at the file the result is
// kept in. Other kinds of clip, or a missing editor, end it quietly; a cancelled edit changes
// nothing.
QCoro::Task<> CreateStudioPage::fullEdit(QString clipId) {
    const CreateClip* clip = clipById(clipId);
    if (!clip || clip->kind != ClipKind::photo || !CreateHooks::hooks.editPhoto) co_return;
    try {
        QFile file(createPath(folder_, clip->file));
        // Thrown to reach the handler below, so an unreadable file is reported in the same way as
        // a failed edit.
        if (!file.open(QIODevice::ReadOnly)) throw CameraMediaException(QStringLiteral("%1 could not be read.").arg(clip->file));
        auto editing = guarded(this, CreateHooks::hooks.editPhoto(this, file.readAll()));
        const std::optional<QByteArray> edited = co_await editing;
        if (!edited) co_return;
        auto keeping = guarded(this, drafts_.keepBytes(folder_, *edited, createStudio::keptExtension(*edited)));
        const QString kept = co_await keeping;
        // The clip may have been taken out while the editor was open, so it is looked up again and
        // skipped if it is gone.
        if (CreateClip* still = clipById(clipId)) still->file = kept;
        changed();
    } catch (const std::exception&) {
        say(QStringLiteral("Could not edit it: ") + errorText(std::current_exception()));
    }
}

// Makes the moment at the play head in this clip the draft's cover; the notice appears only when
// that was accepted.
void CreateStudioPage::setCover(const QString& clipId) {
    if (!createStudio::setCover(project_, place_.playHead, clipId)) return;
    changed();
    say(QStringLiteral("Cover chosen."));
}

QCoro::Task<> CreateStudioPage::cover() {
    std::vector<VeltoMenuItem> items{{
        .icon = project_.coverFirst ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"),
        .title = QStringLiteral("Open on the cover"),
        .subtitle = QStringLiteral("Held for one second at the start"),
        .value = QStringLiteral("first"),
        .enabled = false,
    }};
    // Offered only while a cover is chosen, as there is nothing to clear otherwise.
    if (project_.coverClip)
        items.push_back({.icon = QStringLiteral("close"), .title = QStringLiteral("No cover"), .value = QStringLiteral("none")});
    auto asking = guarded(this, showVeltoMenuSheet<QString>(
                                    this, {.items = items,
                                           .title = QStringLiteral("Cover"),
                                           .explain = QStringLiteral("The draft's picture. Choose a clip and move the play head to the "
                                                                     "moment, then \"Cover\" under it.")}));
    const std::optional<QString> chosen = co_await asking;
    // A closed sheet answers nothing, which also differs from "none", so the cover is cleared only
    // on the explicit choice.
    if (chosen != QStringLiteral("none")) co_return;
    createStudio::clearCover(project_);
    changed();
}

QCoro::Task<> CreateStudioPage::shape() {
    std::vector<VeltoMenuItem> items;
    for (CreateShape each : createShapes) {
        items.push_back({.icon = shapeIcon(each),
                         .title = pickerRow(each),
                         .subtitle = each == project_.shape ? QStringLiteral("Chosen") : QString(),
                         .value = shapeValue(each)});
    }
    auto asking = guarded(this, showVeltoMenuSheet<int>(this, {.items = items, .title = QStringLiteral("Shape")}));
    const std::optional<int> chosen = co_await asking;
    // Covers a closed menu as well as a number outside the list, so the index below stays in
    // range.
    if (!chosen || *chosen < 0 || *chosen >= int(createShapes.size())) co_return;
    project_.shape = createShapes[*chosen];
    changed();
}

QCoro::Task<> CreateStudioPage::rename() {
    auto asking = guarded(this, askText(this, QStringLiteral("Rename"),
                                        {.label = QStringLiteral("Draft name"), .initial = project_.name, .maxLength = createStudio::nameLimit}));
    const std::optional<QString> answer = co_await asking;
    // A closed dialog and a name that rename() turns down both end here without a save. An
    // accepted name reaches the bar through changed().
    if (!answer || !createStudio::rename(project_, *answer)) co_return;
    changed();
}

// Opens the studio on the navigator around the given widget and waits for the push to complete;
// without a navigator it returns at once. The drafts store is passed on by reference and has to
// outlive the page.
QCoro::Task<> openCreateStudio(const QWidget* context, CreateProject project, QString folder, CreateDrafts& drafts,
                               std::optional<QString> startAction, CreateCloud* cloud) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return;
    auto pushing = navigator->push(PageRoute::of(
        [project = std::move(project), folder, &drafts, startAction, cloud] {
            return new CreateStudioPage(project, folder, startAction, drafts, cloud);
        },
        {QStringLiteral("create studio"), {}}));
    co_await pushing;
}

}  // namespace velto

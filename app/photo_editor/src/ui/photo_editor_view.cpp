/*
 * Runs the photo editing screen: it decodes the given bytes, keeps a full-size photo plus a
 * smaller copy for display, and records edits as whole documents in a history. Opening a
 * sub-editor starts a second history, the session, which Done folds into the main one as a single
 * step and Cancel throws away. Edits still in progress live in dragged_, shown but not recorded;
 * change() records a document and refresh() then brings buttons, controls and canvas in line.
 * Tuning runs as a separate pass that redraws the canvas when it ends. Output is rendered from the
 * full-size photo by renderOutput().
 */
#include "photo_editor/src/ui/photo_editor_view.h"

#include "media/src/picture_decoding.h"
#include "photo_editor/src/photo_output.h"
#include "photo_editor/src/photo_tune.h"
#include "photo_editor/src/ui/editor_button.h"
#include "photo_editor/src/ui/photo_canvas.h"
#include "photo_editor/src/ui/photo_editor_controls.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/app_theme.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineF>
#include <QPainter>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <qcoro/qcorofuture.h>

namespace velto {

namespace {

// The longer side of the screen's copy of the photo.
constexpr int screenSide = 1600;

QString toolIcon(EditorTool tool) {
    switch (tool) {
        case EditorTool::text: return QStringLiteral("title");
        case EditorTool::cropRotate: return QStringLiteral("crop_rotate");
        case EditorTool::paint: return QStringLiteral("edit");
        case EditorTool::tune: return QStringLiteral("tune");
        default: return {};
    }
}

// The same four tools that toolIcon() has icons for and open() acts on; a new tool must be added
// in all three places.
bool builtIn(EditorTool tool) {
    return tool == EditorTool::text || tool == EditorTool::cropRotate || tool == EditorTool::paint ||
           tool == EditorTool::tune;
}

}  // namespace

// The history starts with an empty document, because the start document depends on the photo's
// size; load() puts the real one in its place.
PhotoEditorView::PhotoEditorView(QByteArray bytes, PhotoEditorConfigs configs, PhotoEditorHost& host,
                                 QWidget* parent)
    : QWidget(parent),
      configs_(std::move(configs)),
      host_(host),
      history_(PhotoDocument{}, configs_.historyLimit),
      tuning_([this] { return tunePass(); }),
      pointer_(*this) {
    setObjectName(QStringLiteral("photoEditor"));
    // The editor's own dark style, whatever the app's look.
    Theme::provide(this, AppTheme::dark());
    // A plain QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#photoEditor { background: %1; } QLabel { color: %2; }")
                      .arg(FixedRoles::media.background.name(), FixedRoles::media.ink.name()));
    QVBoxLayout* column = flushColumn(this);
    column->addWidget(topBar());
    canvas_ = new PhotoCanvas(this);
    connect(canvas_, &PhotoCanvas::pressed, this, [this](QPointF at) { pointer_.press(at); });
    connect(canvas_, &PhotoCanvas::moved, this, [this](QPointF at) { pointer_.move(at); });
    connect(canvas_, &PhotoCanvas::released, this, [this](QPointF at) { pointer_.release(at); });
    connect(canvas_, &PhotoCanvas::cancelled, this, [this] { pointer_.cancel(); });
    // This position is in widget coordinates, while press, move and release get theirs in photo
    // pixels.
    connect(canvas_, &PhotoCanvas::zoomed, this, [this](double factor, QPointF at) { pointer_.zoomBy(factor, at); });
    canvas_->setOverlay(
        [this](QPainter& painter, const QTransform& toWidget) { pointer_.paintOverlay(painter, toWidget); });
    column->addWidget(canvas_, 1);
    buildBottom();
    column->addWidget(bottom_);

    buildBusy();

    addShortcuts();
    // Keys reach keyPressEvent() and the shortcuts only while the editor or one of its children
    // has the focus.
    setFocusPolicy(Qt::StrongFocus);

    // Needs the top bar, the canvas and the bottom bars to exist, as it sets all of them.
    setScreen(Screen::loading);
    startOwnedTask(this, QStringLiteral("photo editor"), [this, bytes = std::move(bytes)] { return load(bytes); });
}

PhotoEditorView::~PhotoEditorView() = default;

// The bottom bar of each screen, one at a time.
void PhotoEditorView::buildBottom() {
    bottom_ = new QStackedWidget(this);
    bottom_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    ownMain_ = ownMainBar();
    bottom_->addWidget(ownMain_);
    paintControls_ = new PaintControls(configs_.paint, bottom_);
    connect(paintControls_, &PaintControls::changed, this, [this] { canvas_->update(); });
    bottom_->addWidget(paintControls_);
    cropControls_ = new CropControls(configs_, bottom_);
    connectCrop();
    bottom_->addWidget(cropControls_);
    tuneControls_ = new TuneControls(configs_, bottom_);
    // While the dial moves, the value goes only into the preview, so a whole drag leaves no steps
    // behind.
    connect(tuneControls_, &TuneControls::changing, this, [this](TuneKind kind, double value) {
        PhotoDocument next = document();
        next.tune[size_t(kind)] = value;
        dragged_ = std::move(next);
        refresh();
    });
    // The final value drops the preview and becomes one step, built from the recorded document
    // rather than from dragged_.
    connect(tuneControls_, &TuneControls::settled, this, [this](TuneKind kind, double value) {
        PhotoDocument next = document();
        next.tune[size_t(kind)] = value;
        dragged_.reset();
        change(std::move(next));
    });
    bottom_->addWidget(tuneControls_);
    transformBar_ = new QLabel(configs_.texts.rotateScale, bottom_);
    static_cast<QLabel*>(transformBar_)->setAlignment(Qt::AlignCenter);
    transformBar_->setMinimumHeight(56);
    bottom_->addWidget(transformBar_);
}

// The crop screen's buttons and dials, each a step of the history.
void PhotoEditorView::connectCrop() {
    connect(cropControls_, &CropControls::rotateAsked, this, [this] {
        PhotoDocument next = document();
        next.geometry.turns = (next.geometry.turns + 1) % 4;
        // The frame turns with the picture: to the left, or to the right in the mirror.
        const QRectF c = next.geometry.crop;
        // The crop is in fractions of the turned picture, so a quarter turn swaps its sides. A
        // crop of x 0.1, y 0.2, width 0.5, height 0.3 becomes x 0.2, y 0.4, width 0.3, height 0.5;
        // in the mirror it becomes x 0.5, y 0.1 with the same new sides.
        next.geometry.crop = next.geometry.flipped ? QRectF(1 - c.y() - c.height(), c.x(), c.height(), c.width())
                                                   : QRectF(c.y(), 1 - c.x() - c.width(), c.height(), c.width());
        change(std::move(next));
    });
    connect(cropControls_, &CropControls::flipAsked, this, [this] {
        PhotoDocument next = document();
        next.geometry.flipped = !next.geometry.flipped;
        const QRectF c = next.geometry.crop;
        // Mirrors the frame along with the picture: x 0.1 with width 0.5 becomes x 0.4.
        next.geometry.crop = QRectF(1 - c.x() - c.width(), c.y(), c.width(), c.height());
        change(std::move(next));
    });
    connect(cropControls_, &CropControls::resetAsked, this, [this] {
        PhotoDocument next = document();
        // Layers and tune stay; only turn, flip, tilt, ratio and crop go back, and that is itself
        // a step that can be undone.
        next.geometry = startDocument().geometry;
        change(std::move(next));
    });
    connect(cropControls_, &CropControls::tiltMoved, this, [this](double degrees) {
        PhotoDocument next = document();
        next.geometry.tilt = std::clamp(degrees, configs_.tiltMin, configs_.tiltMax);
        change(std::move(next));
    });
    connect(cropControls_, &CropControls::ratioPicked, this, [this](int index) {
        if (index < 0 || index >= int(configs_.ratios.size())) return;
        PhotoDocument next = document();
        next.geometry.ratio = index;
        const AspectRatio& ratio = configs_.ratios[size_t(index)];
        const QSizeF picture = base_.size();
        // A fixed ratio gets a new centred frame and the original ratio the whole picture; a ratio
        // with neither leaves the frame where it is.
        if (ratio.ratio) next.geometry.crop = photoRender::centredCrop(picture, next.geometry, *ratio.ratio);
        else if (ratio.original) next.geometry.crop = QRectF(0, 0, 1, 1);
        change(std::move(next));
    });
}

// The cover sits in no layout, so that it can lie over everything else; showBusy() and
// resizeEvent() give it its size.
void PhotoEditorView::buildBusy() {
    busy_ = new QWidget(this);
    busy_->setObjectName(QStringLiteral("photoEditorBusy"));
    busy_->setAttribute(Qt::WA_StyledBackground);
    busy_->setStyleSheet(
        QStringLiteral("#photoEditorBusy { background: %1; }").arg(FixedRoles::media.controlsBackdrop.name(QColor::HexArgb)));
    auto* busyColumn = new QVBoxLayout(busy_);
    busyColumn->addStretch();
    busyColumn->addWidget(new BusySpinner(40, 4, FixedRoles::media.ink, busy_), 0, Qt::AlignHCenter);
    busyText_ = new QLabel(busy_);
    busyText_->setAlignment(Qt::AlignCenter);
    busyColumn->addWidget(busyText_);
    busyColumn->addStretch();
}

void PhotoEditorView::addShortcuts() {
    auto* undoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this, [this] { undo(); });
    auto* redoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this, [this] { redo(); });
    auto* redoKeyY = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), this, [this] { redo(); });
    // The default context would take these keys anywhere in the window; this one takes them only
    // while the focus is inside the editor.
    for (QShortcut* key : {undoKey, redoKey, redoKeyY}) key->setContext(Qt::WidgetWithChildrenShortcut);
}

// While a sub-editor is open this is the session's document, so callers read and build on the
// right one without asking which is active.
const PhotoDocument& PhotoEditorView::document() const { return session_ ? session_->current() : history_.current(); }

QWidget* PhotoEditorView::topBar() {
    auto* bar = new QWidget(this);
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    const int edge = Theme::of(this).metrics.spacing.xs;
    row->setContentsMargins(edge, 0, edge, 0);
    cancel_ = new EditorButton(QStringLiteral("close"), configs_.texts.cancel, [this] { cancel(); }, bar);
    row->addWidget(cancel_);
    title_ = new QLabel(bar);
    title_->setAlignment(Qt::AlignCenter);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    row->addWidget(title_, 1);
    undo_ = new EditorButton(QStringLiteral("undo"), configs_.texts.undo, [this] { undo(); }, bar);
    redo_ = new EditorButton(QStringLiteral("redo"), configs_.texts.redo, [this] { redo(); }, bar);
    done_ = new EditorButton(QStringLiteral("done"), configs_.texts.done, [this] { done(); }, bar);
    row->addWidget(undo_);
    row->addWidget(redo_);
    row->addWidget(done_);
    return bar;
}

QWidget* PhotoEditorView::ownMainBar() {
    auto* bar = new QWidget(this);
    bar->setMinimumHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->addStretch();
    for (EditorTool tool : configs_.mainTools) {
        // A tool the editor can't open itself gets no button here.
        if (!builtIn(tool)) continue;
        row->addWidget(new EditorButton(toolIcon(tool), configs_.labelOf(tool), [this, tool] { open(tool); }, bar));
    }
    row->addStretch();
    return bar;
}

// The editor's own bar is kept for later when another takes its place, but a replaced outside bar
// is deleted. Passing the bar already in use changes nothing.
void PhotoEditorView::setMainBar(QWidget* bar) {
    QWidget* wanted = bar ? bar : ownMain_;
    if (mainBar_ && mainBar_ != ownMain_ && mainBar_ != wanted) {
        bottom_->removeWidget(mainBar_);
        mainBar_->deleteLater();
    }
    if (bottom_->indexOf(wanted) < 0) bottom_->insertWidget(0, wanted);
    mainBar_ = wanted;
    // In a sub-editor the visible bar is left alone; setScreen() picks up mainBar_ on the way
    // back.
    if (screen_ == Screen::main || screen_ == Screen::loading) bottom_->setCurrentWidget(mainBar_);
}

// Bytes over the size limit are never decoded and end up on the same path as a failed decoding:
// the host is told, and the editor stays on its loading screen.
QCoro::Task<> PhotoEditorView::load(QByteArray bytes) {
    showBusy(configs_.texts.initialising);
    std::optional<QImage> decoded;
    if (bytes.size() <= maxPictureFileBytes) {
        auto decoding = guarded(this, decodePicture(std::move(bytes), PictureBound{}));
        decoded = co_await decoding;
    }
    if (!decoded || decoded->isNull()) {
        host_.unreadable();
        co_return;
    }
    takeBase(std::move(*decoded));
    // Comes after takeBase(), since a centred crop needs the photo's size. It replaces the empty
    // document instead of adding a step, so undo can't lead back to it.
    history_.replaceCurrent(startDocument());
    hideBusy();
    setScreen(Screen::main);
    emit opened();
}

// The picture must not be null, as its width is divided by below; both callers check that first.
void PhotoEditorView::takeBase(QImage picture) {
    base_ = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int longer = std::max(base_.width(), base_.height());
    // A photo of 4000 by 3000 gets 1600 / 4000 = 0.4 and a copy of 1600 by 1200; a photo within
    // the limit is never enlarged.
    screenScale_ = longer > screenSide ? double(screenSide) / longer : 1.0;
    screenBase_ = screenScale_ < 1 ? base_.scaled(base_.size() * screenScale_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                   : base_;
    // The copy's sides are whole pixels, so the real scale differs a little from the one asked
    // for: 1001 by 3000 gives a width of 534 and a scale of 0.5335 rather than 0.5333. Layers are
    // placed by this value.
    screenScale_ = double(screenBase_.width()) / base_.width();
    // The new copy carries no tune yet. Resetting tunedFor_ lets the next refresh() notice a
    // document that has one and ask for a pass.
    screenTuned_ = screenBase_;
    tunedFor_ = TuneValues{};
}

// A start ratio outside the list is still stored, but sets no crop.
PhotoDocument PhotoEditorView::startDocument() const {
    PhotoDocument start;
    start.geometry.ratio = configs_.startRatio;
    if (configs_.startRatio >= 0 && configs_.startRatio < int(configs_.ratios.size())) {
        const AspectRatio& ratio = configs_.ratios[size_t(configs_.startRatio)];
        if (ratio.ratio) start.geometry.crop = photoRender::centredCrop(base_.size(), start.geometry, *ratio.ratio);
    }
    return start;
}

// Document and history are left as they are: layers keep their places in photo pixels, so they
// line up only with a photo of the same size. A failed decoding leaves the old photo in place.
QCoro::Task<> PhotoEditorView::replaceBackground(QByteArray bytes) {
    showBusy(configs_.texts.updating);
    auto decoding = guarded(this, decodePicture(std::move(bytes), PictureBound{}));
    std::optional<QImage> decoded = co_await decoding;
    hideBusy();
    if (!decoded || decoded->isNull()) co_return;
    takeBase(std::move(*decoded));
    refresh();
}

// screen_ is set first because refresh() and the redraw it starts read it.
void PhotoEditorView::setScreen(Screen screen) {
    screen_ = screen;
    switch (screen) {
        case Screen::loading:
        case Screen::main: bottom_->setCurrentWidget(mainBar_ ? mainBar_ : ownMain_); title_->clear(); break;
        case Screen::paint: bottom_->setCurrentWidget(paintControls_); title_->setText(configs_.paint.title); break;
        case Screen::cropRotate:
            bottom_->setCurrentWidget(cropControls_);
            title_->setText(configs_.texts.cropRotate);
            break;
        case Screen::tune: bottom_->setCurrentWidget(tuneControls_); title_->setText(configs_.texts.tune); break;
        case Screen::layerTransform:
            bottom_->setCurrentWidget(transformBar_);
            title_->setText(configs_.texts.rotateScale);
            break;
    }
    // Only painting has zoom and pan; every other screen starts with the whole view.
    if (screen != Screen::paint) canvas_->setView(1, {});
    const bool ready = screen != Screen::loading;
    // Undo and redo are switched on here only roughly; refresh() below then sets them by the
    // history's steps, so it has to come after.
    for (EditorButton* button : {undo_, redo_, done_}) button->setEnabled(ready);
    refresh();
    emit screenChanged();
}

// Works from the main screen only, so a running session is never replaced by another. Text has no
// screen of its own: the host asks for it.
void PhotoEditorView::open(EditorTool tool) {
    if (screen_ != Screen::main) return;
    switch (tool) {
        case EditorTool::text: startOwnedTask(this, QStringLiteral("photo text"), [this] { return addText(); }); return;
        case EditorTool::paint: startSession(); setScreen(Screen::paint); return;
        case EditorTool::cropRotate: startSession(); setScreen(Screen::cropRotate); return;
        case EditorTool::tune: startSession(); setScreen(Screen::tune); return;
        default: return;
    }
}

// The session begins with the main history's current document and counts its own steps, so undo
// inside a sub-editor can't reach earlier work.
void PhotoEditorView::startSession() { session_.emplace(history_.current(), configs_.historyLimit); }

// However many steps the session had, the main history gets just its last document. The push comes
// before the reset, which destroys that document, and the session is gone before setScreen() so
// that the refresh shows the main history.
void PhotoEditorView::endSession(bool keep) {
    if (keep && session_) history_.push(session_->current());
    session_.reset();
    dragged_.reset();
    pointer_.leaveScreen();
    setScreen(Screen::main);
}

// The document is taken by value on purpose: callers pass *dragged_, which the first line
// destroys.
void PhotoEditorView::change(PhotoDocument next) {
    dragged_.reset();
    (session_ ? *session_ : history_).push(std::move(next));
    refresh();
}

// Steps through the session while one is open, otherwise through the main history; while loading
// there is only the empty document.
void PhotoEditorView::undo() {
    if (screen_ == Screen::loading) return;
    (session_ ? *session_ : history_).undo();
    refresh();
}

void PhotoEditorView::redo() {
    if (screen_ == Screen::loading) return;
    (session_ ? *session_ : history_).redo();
    refresh();
}

// On the main screen, or while loading, this leaves the editor; in a sub-editor it drops the
// session.
void PhotoEditorView::cancel() {
    if (screen_ == Screen::main || screen_ == Screen::loading) {
        startOwnedTask(this, QStringLiteral("photo editor"), [this] { return closeAsking(); });
        return;
    }
    endSession(false);
}

void PhotoEditorView::done() {
    if (screen_ == Screen::loading) return;
    if (screen_ == Screen::main) {
        startOwnedTask(this, QStringLiteral("photo editor"), [this] { return finish(); });
        return;
    }
    endSession(true);
}

void PhotoEditorView::refresh() {
    const PhotoHistory& steps = session_ ? *session_ : history_;
    if (screen_ != Screen::loading) {
        undo_->setEnabled(steps.canUndo());
        redo_->setEnabled(steps.canRedo());
    }
    if (screen_ == Screen::cropRotate) cropControls_->show(document().geometry);
    // During a drag the dial already has the newest value, and writing the recorded one back would
    // pull it from under the pointer.
    if (screen_ == Screen::tune && !dragged_) tuneControls_->show(document().tune);
    // The redraw below doesn't wait for this pass: the canvas shows the earlier tune until
    // tunePass() redraws it.
    if (shownDocument().tune != tunedFor_) tuning_.request(QStringLiteral("photo tune"));
    redrawCanvas();
    emit historyChanged();
}

// The values are copied before the wait, since the document may change meanwhile. tunedFor_ then
// names what was really computed, not what is wanted by now.
QCoro::Task<> PhotoEditorView::tunePass() {
    const TuneValues values = shownDocument().tune;
    auto tuning = guarded(this, tuned(screenBase_, values));
    QImage result = co_await tuning;
    screenTuned_ = std::move(result);
    tunedFor_ = values;
    redrawCanvas();
}

void PhotoEditorView::redrawCanvas() {
    if (base_.isNull()) return;
    PhotoDocument shown = shownDocument();
    // While cropping the whole picture is shown, and the pointer's overlay draws the real frame on
    // it.
    if (screen_ == Screen::cropRotate) shown.geometry.crop = QRectF(0, 0, 1, 1);
    const QSizeF picture = base_.size();
    const QRectF crop = photoRender::cropRect(picture, shown.geometry);
    // Applied from left to right: turn the photo, move the crop's corner to the origin, then
    // shrink. With the crop starting at 400 and a scale of 0.4, a turned x of 1400 lands at 400.
    const QTransform photoToShown = photoRender::turning(picture, shown.geometry) *
                                    QTransform::fromTranslate(-crop.left(), -crop.top()) *
                                    QTransform::fromScale(screenScale_, screenScale_);
    canvas_->setPicture(photoRender::render(screenTuned_, picture, shown, configs_.paint), photoToShown);
}

QCoro::Task<> PhotoEditorView::addText() {
    auto asking = guarded(this, host_.askText(std::nullopt));
    std::optional<TextLayer> answer = co_await asking;
    // The screen may have changed while the host was asking, and text is added on the main screen
    // only.
    if (!answer || answer->text.isEmpty() || screen_ != Screen::main) co_return;
    const QSizeF picture = base_.size();
    const PhotoGeometry& geometry = document().geometry;
    const QRectF crop = photoRender::cropRect(picture, geometry);
    // The crop lies in the turned picture while layers are kept in photo pixels, so its centre is
    // mapped back.
    answer->centre = photoRender::turning(picture, geometry).inverted().map(crop.center());
    // A ninth of the crop's shorter side, but at least 12: a crop of 1600 by 900 gives 100, one 90
    // high gives 12.
    answer->pixelSize = std::max(12.0, std::min(crop.width(), crop.height()) / 9);
    // Upright in the turned picture.
    answer->rotation = 90.0 * geometry.turns - geometry.tilt;
    PhotoDocument next = document();
    next.add(*answer);
    change(std::move(next));
}

QCoro::Task<> PhotoEditorView::editText(int id) {
    const Layer* layer = document().layer(id);
    if (!layer) co_return;
    // A copy, because the layer pointer may not outlive the wait below. The id must be that of a
    // text layer, as std::get throws for any other kind.
    const TextLayer existing = std::get<TextLayer>(layer->content);
    auto asking = guarded(this, host_.askText(existing));
    std::optional<TextLayer> answer = co_await asking;
    // The layer can be gone by the time the answer comes, for instance by an undo.
    if (!answer || screen_ != Screen::main || !document().layer(id)) co_return;
    PhotoDocument next = document();
    if (answer->text.isEmpty()) {
        next.remove(id);
    } else {
        // Only the words and their look come from the answer; place, turn and size stay as they
        // were.
        answer->centre = existing.centre;
        answer->rotation = existing.rotation;
        answer->scale = existing.scale;
        answer->pixelSize = existing.pixelSize;
        next.replace(id, *answer);
    }
    change(std::move(next));
}

QCoro::Task<> PhotoEditorView::layerMenu(int id) {
    ShowMenuSheet menu;
    menu.items = {{.icon = QStringLiteral("delete"), .title = configs_.texts.remove, .value = 0},
                  {.icon = QStringLiteral("edit"), .title = configs_.texts.edit, .value = 1},
                  {.icon = QStringLiteral("crop_rotate"), .title = configs_.texts.rotateScale, .value = 2}};
    auto asking = guarded(this, showVeltoMenuSheet<int>(this, std::move(menu)));
    const std::optional<int> picked = co_await asking;
    if (!picked || screen_ != Screen::main || !document().layer(id)) co_return;
    if (*picked == 0) {
        PhotoDocument next = document();
        next.remove(id);
        change(std::move(next));
    } else if (*picked == 1) {
        auto editing = guarded(this, editText(id));
        co_await editing;
    } else {
        startSession();
        // The layer is named before the screen changes, since the transform screen's outline and
        // drags work on it.
        pointer_.transform(id);
        setScreen(Screen::layerTransform);
    }
}

// Asks only when there is a step to lose; an untouched photo closes at once. The editor doesn't
// close itself but leaves that to the host.
QCoro::Task<> PhotoEditorView::closeAsking() {
    if (history_.canUndo() || session_) {
        auto asking = guarded(this, veltoConfirm(this, configs_.texts.closeTitle,
                                                 {.words = configs_.texts.closeWords,
                                                  .cancelLabel = configs_.texts.closeCancel,
                                                  .confirmLabel = configs_.texts.closeOk}));
        const bool sure = co_await asking;
        if (!sure) co_return;
    }
    host_.closed(true);
}

// Takes the main history's document, so steps of an open sub-editor are not in the result.
QCoro::Task<QByteArray> PhotoEditorView::renderOutput() {
    const PhotoDocument doc = history_.current();
    const QImage base = base_;
    const PaintEditorConfigs paint = configs_.paint;
    const EditorOutput output = configs_.output;
    // The worker gets its own copies and no pointer to the editor, so later edits or the editor's
    // end can't disturb it.
    QFuture<QByteArray> work =
        QtConcurrent::run([doc, base, paint, output] { return renderPhotoOutput(base, doc, paint, output); });
    co_return co_await work;
}

QCoro::Task<> PhotoEditorView::finish() {
    showBusy(configs_.texts.applying);
    auto rendering = guarded(this, renderOutput());
    const QByteArray bytes = co_await rendering;
    hideBusy();
    // No bytes means the rendering failed: the editor stays open with all its steps.
    if (bytes.isEmpty()) co_return;
    // The photo is handed over before the host hears of the closing, after which nothing here
    // touches the editor.
    host_.completed(bytes);
    host_.closed(true);
}

void PhotoEditorView::showBusy(const QString& text) {
    busyText_->setText(text);
    busy_->setGeometry(rect());
    busy_->show();
    busy_->raise();
}

void PhotoEditorView::hideBusy() { busy_->hide(); }

void PhotoEditorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    busy_->setGeometry(rect());
}

// Escape and Enter act only in sub-editors. On the main screen they go on to QWidget, so Enter
// can't finish the photo by accident.
void PhotoEditorView::keyPressEvent(QKeyEvent* event) {
    const bool sub = screen_ != Screen::main && screen_ != Screen::loading;
    if (sub && event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    if (sub && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        done();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace velto

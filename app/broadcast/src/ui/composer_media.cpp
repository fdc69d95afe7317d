/*
 * Keeps two pieces of state for the composer, the list of picked files and whether an edited
 * post's old files stay, and builds widgets that show them. The widgets are snapshots: they are
 * made from the state at the time of the call and do not follow it. Changes to either piece end in
 * changed(), after which the owner has to build the rows again. The camera, the library and the
 * full-size viewer run as tasks owned by this object, and what the first two return comes in
 * through add().
 */
#include "broadcast/src/ui/composer_media.h"

#include "broadcast/src/services/broadcast_helpers.h"
#include "broadcast/src/ui/broadcast_hooks.h"
#include "broadcast/src/ui/composer_pieces.h"
#include "broadcast/src/ui/media_thumb.h"
#include "media/src/ui/media_viewer_page.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

namespace velto {

namespace {

constexpr int kAttachmentThumb = 76;
// Eight more than the thumbnail's side: pickedStrip puts the thumbnail at y = 84 - 76 = 8, which
// lets the badge at y = 0 stand out above its top edge.
constexpr int kStripHeight = 84;
constexpr int kKeptShown = 4;
// Names the dynamic property that carries a thumbnail's index in picked_. It also marks the
// widgets whose clicks eventFilter handles.
const char* const kPickedAt = "pickedAt";

}  // namespace

// keepOld_ reads the member editing_, since the parameter has been moved from by then. This relies
// on editing_ being declared before keepOld_ in the class. The flag starts true only for an edited
// post that has files.
ComposerMedia::ComposerMedia(std::optional<Broadcast> editing, Broadcasts& service, QWidget* sheet)
    : QObject(sheet), editing_(std::move(editing)), service_(service), sheet_(sheet),
      keepOld_(editing_ && !editing_->items.isEmpty()) {}

QStringList ComposerMedia::pickedPaths() const {
    QStringList paths;
    for (const PickedMedia& file : picked_) paths.append(file.path);
    return paths;
}

void ComposerMedia::add(const QStringList& paths) {
    // The result is the whole new list, not just the additions, so it replaces picked_. changed()
    // is emitted even when no file was taken, and the note about files left out follows it.
    const FilesAdded added = addPickedFiles(picked_, paths);
    picked_ = added.files;
    emit changed();
    if (!added.note.isEmpty()) emit noted(added.note);
}

bool ComposerMedia::eventFilter(QObject* watched, QEvent* event) {
    // The property is set only on the thumbnails of pickedStrip, so events of other watched
    // objects fall through to the base class.
    if (event->type() == QEvent::MouseButtonRelease && watched->property(kPickedAt).isValid()) {
        std::vector<ViewableMedia> items;
        // The viewer gets all picked files in the order of picked_, so the index stored on the
        // thumbnail is also its start position. That index is right only while picked_ is as it
        // was when the strip was built, one more reason to rebuild after changed(). The task holds
        // its own copy of the list, which later removals do not touch.
        for (const PickedMedia& file : picked_) items.push_back(file.viewable());
        const int at = watched->property(kPickedAt).toInt();
        startOwnedTask(this, QStringLiteral("post composer"), [this, items, at]() -> QCoro::Task<> {
            auto viewing = guarded(this, MediaViewerPage::open(sheet_, items, {.controls = false, .start = at}));
            co_await viewing;
        });
        // Returning true consumes the release, so the thumbnail itself does not receive it.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Call this only when a post is being edited, because editing_ is dereferenced without a check.
QWidget* ComposerMedia::keptRow(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    QHBoxLayout* line = flushRow(row, theme.metrics.spacing.s);
    const QList<ViewableMedia> kept = viewablesOf(*editing_, service_);
    // Shows at most four thumbnails: a post with seven files gets four, while the words beside
    // them speak for all seven.
    for (int i = 0; i < kept.size() && i < kKeptShown; ++i) line->addWidget(new MediaThumb(kept[i], kAttachmentThumb, false, row));
    const QString words = picked_.isEmpty() ? QStringLiteral("Its ") + editing_->summary().toLower() + QStringLiteral(" stay")
                                            : QStringLiteral("Replaced by the new ones");
    auto* label = composerSmallLine(words, row);
    label->setWordWrap(true);
    line->addWidget(label, 1);
    QToolButton* out = composerIconButton(QStringLiteral("close"), QStringLiteral("Take them out"), row);
    // Only the flag changes here, and keepsOld() reports it from then on. Nothing in this class
    // sets it back to true, so taking the files out is final for this composer.
    connect(out, &QToolButton::clicked, this, [this] {
        keepOld_ = false;
        emit changed();
    });
    line->addWidget(out);
    return row;
}

QWidget* ComposerMedia::pickedStrip(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    // Made without a parent because scroll->setWidget() below takes ownership of it.
    auto* strip = new QWidget;
    QHBoxLayout* line = flushRow(strip, theme.metrics.spacing.s);
    for (int i = 0; i < picked_.size(); ++i) {
        const PickedMedia& file = picked_[i];
        auto* tile = new QWidget(strip);
        tile->setFixedSize(kAttachmentThumb, kStripHeight);
        auto* thumb = new MediaThumb(file.viewable(), kAttachmentThumb, false, tile);
        thumb->move(0, kStripHeight - kAttachmentThumb);
        thumb->setAccessibleName(QStringLiteral("Open"));
        thumb->setCursor(Qt::PointingHandCursor);
        thumb->installEventFilter(this);
        thumb->setProperty(kPickedAt, i);
        auto* remove = new RemoveBadge(theme.metrics.spacing.xl, tile);
        remove->move(kAttachmentThumb - remove->width() + theme.metrics.spacing.xs, 0);
        // The path is copied into the handler because `file` refers into picked_, which the
        // handler changes. Matching by path rather than by index also keeps the handler right if
        // the list has shifted, and removes duplicates of the same path together.
        connect(remove, &QAbstractButton::clicked, this, [this, path = file.path] {
            picked_.removeIf([&](const PickedMedia& picked) { return picked.path == path; });
            emit changed();
        });
        line->addWidget(tile);
    }
    // The scroll area stretches the strip to its own width when there are few tiles; this takes up
    // the spare room so that they stay at the left.
    line->addStretch();
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(kStripHeight + theme.metrics.spacing.s);
    // The height is fixed and the vertical bar is off, so the strip scrolls sideways only.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(strip);
    return scroll;
}

QWidget* ComposerMedia::buttons(QWidget* parent, bool offerPalette) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    auto* flow = new FlowLayout(row, theme.metrics.spacing.s, theme.metrics.spacing.s);
    // At the limit the camera and library buttons stay visible but disabled, so the row keeps its
    // shape.
    const bool full = picked_.size() >= ComposerLimits::files;
    const auto button = [&](const QString& label, const QString& icon) {
        auto* made = new VeltoButton(VeltoButton::Kind::outlined, label, icon, row);
        made->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        flow->addWidget(made);
        return made;
    };
    // A palette is offered only while no file is picked.
    if (offerPalette && picked_.isEmpty())
        connect(button(QStringLiteral("Share palette"), QStringLiteral("palette")), &QPushButton::clicked, this,
                &ComposerMedia::paletteAsked);
    // A button appears only if its hook is set, so a platform without a camera or a library simply
    // has no such button.
    if (BroadcastHooks::hooks.camera) {
        VeltoButton* camera = button(QStringLiteral("Camera"), QStringLiteral("add_a_photo"));
        camera->setEnabled(!full);
        connect(camera, &QPushButton::clicked, this, [this] { takeFrom(true); });
    }
    if (BroadcastHooks::hooks.library) {
        VeltoButton* library = button(QStringLiteral("Photos and videos"), QStringLiteral("photo_library"));
        library->setEnabled(!full);
        connect(library, &QPushButton::clicked, this, [this] { takeFrom(false); });
    }
    if (!picked_.isEmpty()) flow->addWidget(composerSmallLine(pickedLine(picked_), row));
    return row;
}

void ComposerMedia::takeFrom(bool camera) {
    startOwnedTask(this, QStringLiteral("post composer"), [this, camera]() -> QCoro::Task<> {
        QStringList paths;
        if (camera) {
            // An empty hook cannot be called, so it is tested again here, when the task runs, and
            // not only when the button was made.
            if (!BroadcastHooks::hooks.camera) co_return;
            auto capturing = guarded(this, BroadcastHooks::hooks.camera(sheet_));
            const std::optional<QString> path = co_await capturing;
            if (path) paths.append(*path);
        } else {
            if (!BroadcastHooks::hooks.library) co_return;
            auto picking = guarded(this, BroadcastHooks::hooks.library(sheet_));
            paths = co_await picking;
        }
        // Nothing captured or picked ends quietly. Without this test add() would emit changed()
        // for an unchanged list.
        if (!paths.isEmpty()) add(paths);
    });
}

}  // namespace velto

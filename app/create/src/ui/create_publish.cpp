/*
 * Carries a studio project from editing to posted, with the dialogs and sheets on the way.
 * publishCreateStudio drives it: it checks the project, renders it in makeCreatePost behind a
 * dialog, shows the result through askCreateReady, then hands over to the audience picker and the
 * sender. A step runs only if the one before gave a usable answer and the studio is still shown.
 * The CreateRender is shared between the coroutine and the dialog, which reads its progress and
 * can stop it. A project without clips skips the render and goes on as words only.
 */
#include "create/src/ui/create_publish.h"

#include "create/src/create_frames.h"
#include "create/src/create_json.h"
#include "create/src/create_media_sources.h"
#include "create/src/ui/create_hooks.h"
#include "create/src/ui/create_posting.h"
#include "create/src/ui/create_studio_page.h"
#include "media/src/camera_media_exception.h"
#include "media/src/media_names.h"
#include "media/src/ui/media_viewer_page.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/friendly_error.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/nav_history.h"
#include "ui/src/velto_icons.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace velto {

namespace {

constexpr int barHeight = 8;
constexpr int thumbSize = 76;
// Keep this at least thumbSize: the strip's vertical scroll bar is off, so a taller tile would be
// cut with no way to reach the rest.
constexpr int thumbRowHeight = 84;
constexpr int thumbCorner = 8;
constexpr double filmGlyph = 32;
constexpr int ringWidth = 2;

bool isVideoFile(const QString& path) { return mimeFor(path).startsWith(QLatin1String("video/")); }

// One made picture or video, small; a tap opens the viewer on it.
class ReadyThumb : public QWidget {
public:
    ReadyThumb(const QString& path, bool video, int position, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), video_(video), onTap_(std::move(onTap)) {
        setFixedSize(thumbSize, thumbSize);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName((video ? QStringLiteral("Video %1") : QStringLiteral("Picture %1")).arg(position));
        KitAccessible::markButton(this);
        // The shared thumbnail where start-up gave one, inside the focus ring; the tile keeps
        // its taps, keys and name.
        if (CreateHooks::hooks.thumbnail) {
            // The hook may also return null for a file, and then the tile falls through to its own
            // drawing. The child is 76 - 2 * 2 = 72 wide and sits at 2,2, which leaves the margin
            // where paintEvent draws the focus ring.
            if (QWidget* thumb = CreateHooks::hooks.thumbnail(path, video, thumbSize - 2 * ringWidth, this)) {
                // Without this the child would take the mouse events, and the tap could miss this
                // tile's handler.
                thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
                thumb->setFocusPolicy(Qt::NoFocus);
                thumb->setGeometry(ringWidth, ringWidth, thumbSize - 2 * ringWidth, thumbSize - 2 * ringWidth);
                return;
            }
        }
        if (!video) {
            QImageReader reader(path);
            // The size is asked for before decoding so that a large picture can be scaled while it
            // is read. A 3000 by 2000 file is read as 228 by 152, which covers twice the 76 tile
            // in both directions. A format that cannot tell its size is decoded whole.
            const QSize full = reader.size();
            if (full.isValid()) reader.setScaledSize(full.scaled(thumbSize * 2, thumbSize * 2, Qt::KeepAspectRatioByExpanding));
            picture_ = reader.read();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(rect()), thumbCorner, thumbCorner);
        painter.setClipPath(rounded);
        painter.fillRect(rect(), theme.scheme.surfaceContainerHighest.value_or(theme.scheme.outline));
        if (!picture_.isNull()) {
            // Fills the tile and centres the overflow: a 228 by 152 picture becomes 114 by 76,
            // drawn from x = (76 - 114) / 2 = -19, and the clip path cuts 19 from each side.
            const QSize shown = picture_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
            painter.drawImage(target, picture_);
        } else {
            const QRectF glyph(width() / 2.0 - filmGlyph / 2, height() / 2.0 - filmGlyph / 2, filmGlyph, filmGlyph);
            VeltoIcons::paint(painter, glyph, video_ ? QStringLiteral("movie") : QStringLiteral("image"), theme.mutedText());
        }
        if (hasFocus()) {
            // The rounded clip would shave the ring at the corners, so it is switched off first.
            // The pen is 2 wide on a rectangle inset by 1, which keeps the whole stroke inside the
            // widget.
            painter.setClipping(false);
            painter.setPen(QPen(theme.scheme.primary, ringWidth));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), thumbCorner, thumbCorner);
        }
    }
    void mouseReleaseEvent(QMouseEvent*) override { onTap_(); }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) onTap_();
        else QWidget::keyPressEvent(event);
    }

private:
    bool video_;
    std::function<void()> onTap_;
    // Null for a video, for a file that could not be read and when the shared thumbnail is used;
    // paintEvent then draws a glyph instead.
    QImage picture_;
};

QString countWords(const CreateOutput& output) {
    // Tested before the file count, so a video gets its own sentence and the count below is worded
    // for pictures: one file gives "1 item", three give "3 items".
    if (output.isVideo) return QStringLiteral("One video. Tap it to watch.");
    if (output.files.isEmpty()) return QStringLiteral("Your title, words and links.");
    const qsizetype n = output.files.size();
    return QStringLiteral("%1 %2. Tap one to look.").arg(n).arg(n == 1 ? QStringLiteral("item") : QStringLiteral("items"));
}

// Text made of spaces alone counts as wordless, because it is trimmed first. One such screen among
// many is enough for true; a project without clips gives false.
bool wordlessTextScreen(const CreateProject& project) {
    return std::any_of(project.clips.begin(), project.clips.end(),
                       [](const CreateClip& clip) { return clip.kind == ClipKind::text && clip.text.trimmed().isEmpty(); });
}

// A media failure carries the sentence the member reads; anything else gets the kit's.
QString failureSentence(std::exception_ptr failure) {
    try {
        // Rethrowing is how the stored exception gets its type back for the handlers below. The
        // pointer must not be null, which the caller makes sure of by testing it first.
        std::rethrow_exception(failure);
    } catch (const CameraMediaException& media) {
        return media.message();
    } catch (...) {
        return friendlyError(std::current_exception());
    }
}

}  // namespace

CreateMakingContent::CreateMakingContent(ValueNotifier<std::optional<CreateProgress>>& progress, QWidget* parent)
    : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    words_ = new QLabel(this);
    words_->setWordWrap(true);
    theme.text.titleMedium.withColour(s.onSurface).applyTo(words_);
    column->addWidget(words_);
    column->addSpacing(theme.metrics.spacing.l);
    bar_ = new LinearProgress(std::nullopt, this);
    bar_->setBarHeight(barHeight);
    column->addWidget(bar_);
    column->addSpacing(theme.metrics.spacing.m);
    auto* note = new QLabel(QStringLiteral("Made as pictures here."), this);
    note->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(note);
    column->addWidget(note);
    // The notifier reports changes only, so the value it already holds is shown once by hand;
    // otherwise the label would stay blank until the next step.
    present(progress.value());
    // Using this widget as the context ends the connection with it, so a render that goes on after
    // the dialog has closed does not call into a deleted widget.
    connect(&progress, &Listenable::changed, this, [this, source = &progress] { present(source->value()); });
}

QString CreateMakingContent::words() const { return words_->text(); }

void CreateMakingContent::present(const std::optional<CreateProgress>& progress) {
    const QString words = progress ? progress->words : QStringLiteral("Getting ready…");
    words_->setText(words);
    words_->setAccessibleName(words);
    // No progress yet means no value for the bar, which is different from a fraction of 0.
    bar_->setValue(progress ? std::optional<double>(progress->fraction) : std::nullopt);
    // Screen readers hear each step.
    QAccessibleEvent told(words_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&told);
}

CreateReadySheet::CreateReadySheet(CreateOutput output, QWidget* parent) : QWidget(parent), output_(std::move(output)) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* column = new QVBoxLayout(this);
    const int edge = theme.metrics.spacing.xl;
    column->setContentsMargins(edge, edge, edge, edge);
    column->setSpacing(theme.metrics.spacing.m);
    auto* title = new QLabel(output_.files.isEmpty() ? QStringLiteral("Words only") : QStringLiteral("Ready"), this);
    theme.text.titleLarge.withColour(s.onSurface).applyTo(title);
    column->addWidget(title);
    if (!output_.files.isEmpty()) {
        auto* scroller = new QScrollArea(this);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setFixedHeight(thumbRowHeight);
        scroller->setWidgetResizable(true);
        auto* strip = new QWidget(scroller);
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(theme.metrics.spacing.s);
        // The loop index is captured by value and serves as the position in output_.files, so the
        // tiles and that list must keep the same order. The spoken position starts at 1: index 0
        // is "Picture 1" or "Video 1".
        for (int i = 0; i < output_.files.size(); ++i) {
            const QString& path = output_.files[i];
            row->addWidget(new ReadyThumb(path, isVideoFile(path), i + 1, [this, i] { look(i); }, strip), 0, Qt::AlignVCenter);
        }
        // The resizable scroll area stretches the strip to its full width; this takes up the spare
        // room so that a few tiles stay together at the leading edge.
        row->addStretch(1);
        scroller->setWidget(strip);
        // This has to come after setWidget, which turns on background filling for the widget it is
        // given. Set earlier, the strip would paint its own background over the sheet's.
        scroller->viewport()->setAutoFillBackground(false);
        strip->setAutoFillBackground(false);
        column->addWidget(scroller);
    }
    auto* counts = new QLabel(countWords(output_), this);
    counts->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(counts);
    column->addWidget(counts);
    if (!output_.leftOut.isEmpty()) {
        auto* missing = new QLabel(QStringLiteral("Not in it here: ") + output_.leftOut.join(QStringLiteral(", ")) +
                                       QStringLiteral(". Make it on your phone for those."),
                                   this);
        missing->setWordWrap(true);
        theme.text.bodySmall.withColour(s.error).applyTo(missing);
        column->addWidget(missing);
    }
    auto* send = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Send to…"), QStringLiteral("send"), this);
    // The value closed with is the sheet's answer: true here, false from the other button.
    // publishCreateStudio goes on for true alone.
    connect(send, &QPushButton::clicked, this, [this] { Navigator::close(this, QVariant(true)); });
    column->addWidget(send);
    auto* keep = new VeltoDialogButton(DialogAction{QStringLiteral("Keep editing"), DialogButtonKind::text,
                                                    [this](QWidget*) { Navigator::close(this, QVariant(false)); }},
                                       this);
    column->addWidget(keep);
}

void CreateReadySheet::look(int index) {
    std::vector<ViewableMedia> items;
    // The viewer gets the whole list in tile order, not just the tapped file, so the tile's index
    // is also the right starting place.
    for (const QString& path : output_.files) items.push_back(createViewable(path, isVideoFile(path)));
    startOwnedTask(this, QStringLiteral("create ready"), [this, items = std::move(items), index]() -> QCoro::Task<> {
        auto viewing = guarded(this, MediaViewerPage::open(this, items, {.controls = false, .start = index}));
        co_await viewing;
    });
}

QCoro::Task<std::optional<bool>> askCreateReady(QWidget* context, CreateOutput output) {
    // The builder keeps its own copy of the output and copies it again into the sheet, so it does
    // not depend on this coroutine's parameter after the move.
    SheetBuilder builder = [output = std::move(output)](QWidget* parent) -> QWidget* { return new CreateReadySheet(output, parent); };
    auto asking = veltoSheet<bool>(context, std::move(builder));
    co_return co_await asking;
}

// Returns the opened route so that the caller can take it down, or null when no navigator is
// found; the render can then still run, only without a dialog. The content and the Stop action
// both hold the shared render, which keeps the progress notifier alive for as long as they may use
// it.
Route* openCreateMaking(const QWidget* context, std::shared_ptr<CreateRender> render) {
    Navigator* navigator = NavHistory::navigator();
    if (!navigator) navigator = Navigator::of(context);
    if (!navigator) return nullptr;
    VeltoDialogParts parts{
        .content = [render](QWidget* parent) -> QWidget* { return new CreateMakingContent(render->progress(), parent); },
        .actions = {DialogAction{QStringLiteral("Stop"), DialogButtonKind::filled, [render](QWidget*) { render->stop(); }}},
        .dismissible = false};
    auto route = veltoDialogRoute(std::move(parts), navigator);
    route->setRefusesBack(true);
    return navigator->open(std::move(route));
}

// Gives the made files, or none after a failure. The project and folder are this coroutine's own
// copies, but drafts and frames are references used across the waits, so they must outlive it.
QCoro::Task<std::optional<CreateOutput>> makeCreatePost(QWidget* context, CreateProject project, QString folder,
                                                        CreateDrafts& drafts, CreateFrames& frames) {
    auto render = std::make_shared<CreateRender>(project, folder, frames);
    StillShown shown(context);
    QPointer<Route> dialog = openCreateMaking(context, render);
    std::optional<CreateOutput> output;
    // The failure is kept instead of handled in the catch, so success and failure share the one
    // place below that closes the dialog.
    std::exception_ptr failure;
    try {
        auto making = render->run();
        output = co_await making;
        // The folder is tidied only after a render that did not throw. It sits in the same try, so
        // a failure here also clears the output and is reported like a failed render.
        auto tidying = drafts.tidyFolder(project, folder);
        co_await tidying;
    } catch (...) {
        failure = std::current_exception();
        output.reset();
    }
    // The QPointer is null if no dialog was opened or it has gone since. Popping this exact route
    // leaves alone anything opened above it.
    if (dialog) {
        if (Navigator* navigator = dialog->navigator()) navigator->popRoute(dialog);
    }
    // A member who pressed Stop expects the end, so an exception that follows it shows no banner.
    if (failure && !render->isStopped() && shown)
        NotificationBar::show(context, QStringLiteral("Could not make it: ") + failureSentence(failure));
    co_return output;
}

QCoro::Task<> publishCreateStudio(CreateStudioPage* studio) {
    // The preview is stopped before any check, so it stays stopped even when the project is turned
    // back.
    studio->preview().stop();
    // A copy, so what is rendered and sent stays the same through all the waits below, even if the
    // studio's project changes meanwhile.
    const CreateProject project = studio->project();
    if (project.isEmpty()) {
        studio->tell(QStringLiteral("Add a clip, or some words, first."));
        co_return;
    }
    if (wordlessTextScreen(project)) {
        studio->tell(QStringLiteral("A text screen has no words yet."));
        co_return;
    }
    StillShown shown(studio);
    CreateOutput output;
    // Without clips the output keeps its empty file list, and the ready sheet then says "Words
    // only".
    if (!project.clips.empty()) {
        auto making = makeCreatePost(studio, project, studio->folder(), studio->drafts(), studio->frames());
        const std::optional<CreateOutput> made = co_await making;
        // The studio may be deleted during a wait, so its raw pointer is not touched again until
        // shown has been checked.
        if (!made || !shown) co_return;
        output = *made;
    }
    auto asking = askCreateReady(studio, output);
    const std::optional<bool> ready = co_await asking;
    // Compared with true because there are three answers: send, keep editing, and none when the
    // sheet closed without one. The last two both lead back to the studio.
    if (ready != true || !shown) co_return;
    auto picking = pickCreateAudience(studio);
    const std::optional<CreateAudience> audience = co_await picking;
    if (!audience || !shown) co_return;
    auto sending = sendCreatePost(studio, project, output, *audience);
    const bool posted = co_await sending;
    // Partial success counts: a post that reached the Feed but failed as messages still marks the
    // project published.
    if (posted && shown) studio->markPublished();
}

}  // namespace velto

/*
 * Shows a list of pictures and videos one at a time, with a title bar above and a floating bar of
 * actions in the lower right corner. The pager asks page() for the widget of an index and reports
 * turns, which move at_; showItem() then refreshes the title and rebuilds the buttons for that
 * item. An item that still needs its picture file shows a spinner while resolve() fetches it,
 * replaces the entry in items_ and has the pager rebuild that page. Share, copy and save go
 * through run(), which lets one action work at a time and turns its exceptions into a
 * notification.
 */
#include "media/src/ui/media_viewer_page.h"

#include "media/src/camera_media_exception.h"
#include "media/src/media_saving.h"
#include "media/src/picture_shrink.h"
#include "media/src/ui/inline_video.h"
#include "media/src/ui/media_top_bar.h"
#include "media/src/ui/pager_arrows.h"
#include "media/src/ui/picture_view.h"
#include "media/src/ui/save_file_to_device.h"
#include "media/src/ui/zoom_picture.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"

#include <QFile>
#include <QHBoxLayout>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace velto {

namespace {

const QString couldNotDo = QStringLiteral("Could not do that: ");
const QString copied = QStringLiteral("Copied: paste it anywhere.");
const QString couldNotCopy = QStringLiteral("Could not copy it.");
const QString shareDoing = QStringLiteral("share");

// Bytes in memory win over the path. Throws when there is neither or the file cannot be opened;
// callers leave the exception to run(), which shows it. An empty file gives an empty array, not an
// exception.
QByteArray bytesOf(const ViewableMedia& item) {
    if (item.bytes) return *item.bytes;
    if (!item.path || item.path->isEmpty()) throw std::runtime_error("the picture has no file");
    QFile file(*item.path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("could not read %1: %2").arg(*item.path, file.errorString()).toStdString());
    return file.readAll();
}

QToolButton* controlButton(const QString& icon, const QString& label, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const MediaSurface& media = FixedRoles::media;
    auto* button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(QIcon(VeltoIcons::pixmap(icon, 24, media.ink)));
    button->setIconSize(QSize(24, 24));
    button->setText(label);
    button->setAccessibleName(label);
    button->setCursor(Qt::PointingHandCursor);
    // The first arg() call fills %1 to %3 with the colours, the next two fill %4 and %5 with the
    // padding. HexArgb keeps the alpha of the colours, which a plain name() would drop.
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; font-size: 12px; border: none; border-radius: 10px; padding: %4px %5px; }"
                       "QToolButton:hover, QToolButton:focus { background: %2; }"
                       "QToolButton:disabled { color: %3; }")
            .arg(media.ink.name(QColor::HexArgb), media.highlight.name(QColor::HexArgb), media.disabledInk.name(QColor::HexArgb))
            .arg(theme.metrics.spacing.xs)
            .arg(theme.metrics.spacing.s));
    return button;
}

}  // namespace

// Without a navigator or with an empty list nothing opens. The route's builder owns the list, so
// it does not depend on the caller's arguments when the page is built.
QCoro::Task<> MediaViewerPage::open(const QWidget* context, std::vector<ViewableMedia> items, Options options) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator || items.empty()) co_return;
    auto route = PageRoute::of([items = std::move(items), options] { return new MediaViewerPage(items, options); });
    co_await navigator->push(std::move(route));
}

// The start index is worked out from items_, not from the parameter, which has been moved from by
// then. The pager needs both items_ and at_ ready.
MediaViewerPage::MediaViewerPage(std::vector<ViewableMedia> items, Options options, QWidget* parent)
    : DarkMediaPage(parent), items_(std::move(items)), options_(options), at_(viewerStart(options.start, int(items_.size()))) {
    bar_ = new MediaTopBar(this, this);
    column()->addWidget(bar_);
    pager_ = new PagerArrows(int(items_.size()), at_, [this](int index, QWidget* host) { return page(index, host); }, this);
    column()->addWidget(pager_, 1);
    // The lock belongs to the zoom of the page just left. Without this reset a turn made by arrow
    // key from a zoomed picture would leave dragging locked on the next one.
    connect(pager_, &PagerArrows::pageChanged, this, [this](int index) {
        at_ = index;
        zoomed_ = false;
        pager_->setDragLocked(false);
        showItem();
    });
    controlBar_ = new QWidget(this);
    controlBar_->setObjectName(QStringLiteral("viewerControls"));
    controlBar_->setAttribute(Qt::WA_StyledBackground);
    controlBar_->setStyleSheet(QStringLiteral("#viewerControls { background: %1; border-radius: 16px; }")
                                   .arg(FixedRoles::media.controlsBackdrop.name(QColor::HexArgb)));
    // The layout attaches itself to the bar; buildControls() gets it back through layout().
    new QHBoxLayout(controlBar_);

    auto* left = new QShortcut(QKeySequence(Qt::Key_Left), this);
    connect(left, &QShortcut::activated, this, [this] { pager_->animateTo(at_ - 1); });
    auto* right = new QShortcut(QKeySequence(Qt::Key_Right), this);
    connect(right, &QShortcut::activated, this, [this] { pager_->animateTo(at_ + 1); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &MediaViewerPage::close);
    // Comes last because it uses the title bar and the control bar made above.
    showItem();
}

// Builds one of three widgets: a spinner while the picture file is needed, a player for a video,
// or else a zoomable picture. After a fetch the pager is told to rebuild the index, which brings
// the control back here with the new item.
QWidget* MediaViewerPage::page(int index, QWidget* parent) {
    const ViewableMedia& item = items_[size_t(index)];
    if (item.needsPictureFile()) {
        resolve(index);
        auto* waiting = new QWidget(parent);
        auto* layout = new QVBoxLayout(waiting);
        layout->addWidget(new BusySpinner(36, 3, FixedRoles::media.ink, waiting), 0, Qt::AlignCenter);
        return waiting;
    }
    if (item.isVideo) {
        auto* holder = new QWidget(parent);
        QVBoxLayout* layout = flushColumn(holder);
        // autoplay and preload keep their default of false, so a video does not load just because
        // its page is shown; it waits for a tap.
        InlineVideo::Setup setup;
        setup.load = [item]() -> QCoro::Task<std::optional<QString>> {
            // A local copy: co_return of the captured one would move it away.
            std::optional<QString> path = item.path;
            if (!path && item.videoFile) path = co_await item.videoFile();
            co_return path;
        };
        // The host can still be tiny when the page is built, so the size has a floor: a width of 0
        // gives 160, a width of 1080 stays 1080.
        setup.width = std::max(160, parent->width());
        setup.maxHeight = std::max(240, parent->height());
        setup.labelColour = FixedRoles::media.ink;
        setup.captions = item.captions;
        auto* video = new InlineVideo(setup, holder);
        video->setObjectName(QStringLiteral("video%1").arg(index));
        layout->addWidget(video, 0, Qt::AlignCenter);
        return holder;
    }
    // While the picture is zoomed, a drag has to move the picture instead of turning the page.
    // Repeated reports of the same state are dropped.
    return new ZoomPicture([item](QWidget* zoom) { return viewableImage(item, {}, zoom); }, [this](bool zoomed) {
        if (zoomed == zoomed_) return;
        zoomed_ = zoomed;
        pager_->setDragLocked(zoomed);
    }, mostZoom, parent);
}

// Starts the fetch for an index at most once: the index goes into resolving_ before the task
// starts and is not taken out here, so a rebuild during or after the fetch does not ask again.
void MediaViewerPage::resolve(int index) {
    const ViewableMedia item = items_[size_t(index)];
    if (!item.needsPictureFile() || resolving_.count(index)) return;
    resolving_.insert(index);
    startOwnedTask(this, QStringLiteral("viewer picture"), [this, index, item]() -> QCoro::Task<> {
        std::optional<QString> answer;
        try {
            auto fetching = guarded(this, item.pictureFile());
            answer = co_await fetching;
        } catch (const std::exception&) {
        }
        // After a failed fetch the answer is nullopt, and read() gets that too, so the page is
        // rebuilt either way.
        items_[size_t(index)] = item.read(answer);
        pager_->rebuild(index);
        // The title and the buttons belong to at_; a neighbour that finishes loading must not
        // touch them.
        if (index == at_) showItem();
    });
}

void MediaViewerPage::showItem() {
    if (items_.empty()) return;  // built straight with nothing to show: an empty black page
    const ViewableMedia& item = items_[size_t(at_)];
    const ViewerTitle title = viewerTitle(at_, int(items_.size()), item.name);
    bar_->setTitle(title.spoken, title.name, title.counter);
    buildControls();
}

void MediaViewerPage::buildControls() {
    QLayout* row = controlBar_->layout();
    while (QLayoutItem* old = row->takeAt(0)) {
        // The change may come from a press inside the bar.
        old->widget()->hide();
        old->widget()->deleteLater();
        // Deleting the layout item does not delete its widget, which is why the widget has its own
        // deleteLater() above.
        delete old;
    }
    // Holds pointers to the buttons just given up, so it must be emptied before updateBusy() walks
    // it again.
    busyControls_.clear();
    // The handlers below capture this copy, so a press acts on the item its button was built for
    // even if items_ changes meanwhile.
    const ViewableMedia item = items_[size_t(at_)];
    const std::vector<ViewerControl> controls = viewerControlsOf(item, options_.controls);
    for (ViewerControl control : controls) {
        QToolButton* button = nullptr;
        switch (control) {
        case ViewerControl::share:
            button = controlButton(QStringLiteral("share"), QStringLiteral("Share"), controlBar_);
            connect(button, &QToolButton::clicked, this, [this, item] {
                run([this, item] { return item.isVideo ? shareVideo(item) : share(item); });
            });
            busyControls_.push_back(button);
            break;
        case ViewerControl::copy:
            button = controlButton(QStringLiteral("content_copy"), QStringLiteral("Copy"), controlBar_);
            connect(button, &QToolButton::clicked, this, [this, item] { run([this, item] { return copy(item); }); });
            busyControls_.push_back(button);
            break;
        case ViewerControl::save:
            button = controlButton(QStringLiteral("save_alt"), QStringLiteral("Save"), controlBar_);
            connect(button, &QToolButton::clicked, this, [this, item] { run([this, item] { return save(item); }); });
            busyControls_.push_back(button);
            break;
        // Not added to busyControls_, so it stays usable while another action runs.
        case ViewerControl::edit:
            button = controlButton(QStringLiteral("edit"), QStringLiteral("Edit"), controlBar_);
            connect(button, &QToolButton::clicked, this, [this, item] { edit(item); });
            break;
        case ViewerControl::ok: {
            auto* ok = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("OK"), QStringLiteral("check"), controlBar_);
            connect(ok, &QPushButton::clicked, this, &MediaViewerPage::close);
            row->addWidget(ok);
            ok->show();
            // This case has already added its own button; going on would add the null one below.
            continue;
        }
        }
        row->addWidget(button);
        // A layout leaves hidden widgets out of its size, so the button must be shown before
        // placeControlBar() measures the bar.
        button->show();
    }
    controlBar_->setVisible(!controls.empty());
    // New buttons start enabled. If the page was turned during a running action, they have to be
    // disabled here.
    updateBusy();
    placeControlBar();
}

void MediaViewerPage::updateBusy() {
    for (QToolButton* button : busyControls_) button->setEnabled(!busy_);
}

void MediaViewerPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControlBar();
}

// The bar is in no layout, so it is placed by hand after each resize and rebuild. With a margin of
// 16, a page of 400 by 800 and a bar of 200 by 60 it lands at 184, 724; its width is capped at
// 368. raise() keeps it above the pager.
void MediaViewerPage::placeControlBar() {
    const int margin = Theme::of(this).metrics.spacing.l;
    controlBar_->adjustSize();
    const QSize size = controlBar_->sizeHint().boundedTo(QSize(width() - 2 * margin, height()));
    controlBar_->setGeometry(width() - margin - size.width(), height() - margin - size.height(), size.width(),
                             size.height());
    controlBar_->raise();
}

// A request made while another runs is dropped, not queued. busy_ is set before the task starts,
// so a second press cannot slip in between.
void MediaViewerPage::run(std::function<QCoro::Task<>()> action) {
    if (busy_) return;
    busy_ = true;
    updateBusy();
    startOwnedTask(this, QStringLiteral("viewer action"), [this, action]() -> QCoro::Task<> {
        try {
            auto running = guarded(this, action());
            co_await running;
        } catch (const CameraMediaException& failure) {
            // Already a sentence for the member.
            NotificationBar::show(this, couldNotDo + failure.message());
        } catch (const std::exception&) {
            NotificationBar::show(this, couldNotDo + friendlyError(std::current_exception()));
        }
        // Reached after success and after a caught exception alike, so the buttons come back in
        // both cases.
        busy_ = false;
        updateBusy();
    });
}

// The item is taken by value, as in the other actions: a coroutine keeps its own copy of such a
// parameter across co_await, while a reference could outlive its target. No answer means no
// notification.
QCoro::Task<> MediaViewerPage::save(ViewableMedia item) {
    FileToSave file{item.path.value_or(QString()), item.bytes};
    std::optional<QString> answer =
        co_await saveFileToDevice(file, SaveKind::picture, item.mimeOrGuess(), item.name);
    if (answer) NotificationBar::show(this, *answer);
}

// A refused write gives the fixed text; an exception from bytesOf() goes to run() and gets its
// message instead.
QCoro::Task<> MediaViewerPage::copy(ViewableMedia item) {
    const bool done = co_await ImageClipboard::write(bytesOf(item));
    NotificationBar::show(this, done ? copied : couldNotCopy);
}

// With only a path the file is shared directly, without reading it into memory. With neither bytes
// nor a path, bytesOf() throws.
QCoro::Task<> MediaViewerPage::share(ViewableMedia item) {
    if (!item.bytes && item.path && !item.path->isEmpty()) {
        co_await shareFile(*item.path, item.mimeOrGuess());
        co_return;
    }
    const QByteArray bytes = bytesOf(item);
    co_await shareOutside(bytes, item.mimeOrGuess(), item.name);
}

QCoro::Task<> MediaViewerPage::shareVideo(ViewableMedia item) {
    std::optional<QString> path = co_await videoFile(item, shareDoing);
    if (!path) co_return;
    co_await shareFile(*path, item.mime);
}

// Gives the file to share, or nullopt to stop without a message. A known path is used as it is,
// and videoFile is asked only when there is none. The answer of burnCaptions is read three ways:
// nullopt stops the share, an empty string means the file found before, and any other string is
// the path to use instead.
QCoro::Task<std::optional<QString>> MediaViewerPage::videoFile(ViewableMedia item, QString doing) {
    std::optional<QString> path = item.path;
    if (!path && item.videoFile) {
        auto fetching = guarded(this, item.videoFile());
        path = co_await fetching;
    }
    if (!path || path->isEmpty()) co_return std::nullopt;
    if (!hooks.burnCaptions) co_return path;
    std::optional<QString> burnt =
        co_await guarded(this, hooks.burnCaptions(this, *path, item.captions.value_or(QList<TimedWords>()), doing));
    if (!burnt) co_return std::nullopt;
    if (burnt->isEmpty()) co_return path;
    co_return burnt;
}

// onEdit is copied out first because item lives in the handler of a button on this page. After
// close() the call then needs neither the page nor the button.
void MediaViewerPage::edit(const ViewableMedia& item) {
    std::function<void()> onEdit = item.onEdit;
    close();
    if (onEdit) onEdit();
}

void MediaViewerPage::close() { Navigator::close(this); }

PictureViewerPage::PictureViewerPage(QString name, QString path, std::optional<QByteArray> bytes,
                                     std::optional<QString> mime, QWidget* parent)
    : MediaViewerPage(
          [&] {
              // Runs at once, before the base class is built, so capturing the parameters by
              // reference is fine. Only one source is filled in: given bytes win, even an empty
              // array, and the path is then left out.
              ViewableMedia item;
              if (bytes) {
                  item.bytes = bytes;
              } else {
                  item.path = path;
              }
              item.name = name;
              item.mime = mime;
              return std::vector<ViewableMedia>{item};
          }(),
          {}, parent) {}

}  // namespace velto

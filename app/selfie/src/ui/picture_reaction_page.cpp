/*
 * Shows pictures and videos in a pager while a camera records, and leaves with the recorded bytes
 * or with nothing. Control runs from the constructor through start() and runStart() into
 * recording, and from close() through runClose() to the Navigator; the time limit stops the
 * recording but leaves the page open. state_ decides what stands above the bottom row, and
 * redraw() builds that area anew only when state_ changed, while redrawRow() makes a new row on
 * each call. closing_ is set once and checked after awaits, so that a late result does not redraw
 * a page that is leaving.
 */
#include "selfie/src/ui/picture_reaction_page.h"

#include "camera/src/ui/capture_parts.h"
#include "chat_ui/src/extensions/selfie_camera.h"
#include "chat_ui/src/lines/small_chat_views.h"
#include "media/src/ui/inline_video.h"
#include "media/src/ui/pager_arrows.h"
#include "media/src/ui/zoom_picture.h"
#include "platform/src/app_folders.h"
#include "selfie/src/no_capture.h"
#include "selfie/src/ui/selfie_video_page.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/recording_indicators.h"
#include "ui/src/friendly_error.h"
#include "ui/src/overlays/velto_selfie_frame.h"
#include "ui/src/velto_icons.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>


namespace velto {

namespace {

constexpr std::chrono::seconds kReactionLimit{60};
constexpr int kReactionPanelWidth = 48;
constexpr int kReactionPanelHeight = 170;
constexpr int kReactionPanelIcon = 22;
constexpr int kReactionSliderSteps = 100;  // slider units per whole scale step
constexpr int kReactionArrowSide = 52;
constexpr int kReactionArrowColumn = 56;
constexpr int kReactionSliderHandle = 16;
constexpr int kReactionArrowIcon = 24;
constexpr int kReactionArrowShadow = 6;
constexpr double kReactionPanelShade = 0.45;
constexpr double kReactionIconInk = 0.87;
constexpr double kReactionDisabledDisc = 0.24;
constexpr double kReactionDisabledIcon = 0.38;

QColor reactionAlpha(QColor colour, double alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

// The picture across the view's width, centred down it.
class ReactionWidthPicture : public QWidget {
public:
    ReactionWidthPicture(QImage picture, QWidget* parent) : QWidget(parent), picture_(std::move(picture)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // Bytes that do not decode give a null image: nothing is painted, and the division below
        // never meets a zero width.
        if (picture_.isNull() || picture_.width() == 0) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The height follows from the width: a 400 by 300 picture in a view 800 wide and 1000 high
        // is drawn 600 high from y = 200. A picture taller than the view gets a negative y and
        // loses equal strips at top and bottom.
        const double high = double(width()) * picture_.height() / picture_.width();
        painter.drawImage(QRectF(0, (height() - high) / 2, width(), high), picture_);
    }

private:
    QImage picture_;
};

QLabel* arrowWords(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    Theme::of(parent).text.bodySmall.withWeight(QFont::Bold).withSize(12).withColour(FixedRoles::media.ink).applyTo(label);
    auto* shadow = new QGraphicsDropShadowEffect(label);
    shadow->setBlurRadius(kReactionArrowShadow);
    shadow->setOffset(0, 0);
    shadow->setColor(FixedRoles::media.background);
    label->setGraphicsEffect(shadow);
    return label;
}

}  // namespace

ReactionPicture::ReactionPicture(const QByteArray& bytes, std::function<void(bool)> onZoomed, QWidget* parent)
    : QWidget(parent) {
    const QImage picture = QImage::fromData(bytes);
    // The builder holds its own QImage, which shares the pixels, so it does not depend on this
    // constructor's local.
    zoom_ = new ZoomPicture([picture](QWidget* inside) { return new ReactionWidthPicture(picture, inside); }, std::move(onZoomed), mostZoom, this);
    zoom_->setAccessibleName(QStringLiteral("Picture"));
    // Events bound for zoom_ pass through eventFilter() first, which is how the label and the
    // slider learn of a new scale.
    zoom_->installEventFilter(this);
    auto* layers = new QGridLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(zoom_, 0, 0);

    const Theme& theme = Theme::of(this);
    auto* panel = new QWidget(this);
    panel->setObjectName("reactionZoomPanel");
    panel->setFixedSize(kReactionPanelWidth, kReactionPanelHeight);
    panel->setAttribute(Qt::WA_StyledBackground);
    // The object name in the selector keeps the shade off the label, slider and icon inside. Half
    // the width as radius rounds the panel's ends fully.
    panel->setStyleSheet(QStringLiteral("#reactionZoomPanel { background: %1; border-radius: %2px; }")
                             .arg(reactionAlpha(FixedRoles::media.background, kReactionPanelShade).name(QColor::HexArgb))
                             .arg(kReactionPanelWidth / 2));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, theme.metrics.spacing.s, 0, theme.metrics.spacing.s);
    column->setSpacing(theme.metrics.spacing.xs);
    scaleLabel_ = new QLabel(panel);
    scaleLabel_->setAlignment(Qt::AlignCenter);
    theme.text.bodySmall.withWeight(QFont::Bold).withSize(12).withColour(FixedRoles::media.ink).applyTo(scaleLabel_);
    column->addWidget(scaleLabel_);
    slider_ = new QSlider(Qt::Vertical, panel);
    // A slider holds whole numbers, so the scale is stored in hundredths: the range is 100 to 500,
    // and 250 stands for 2.5 times.
    slider_->setRange(kReactionSliderSteps, int(mostZoom * kReactionSliderSteps));
    slider_->setAccessibleName(QStringLiteral("Zoom"));
    // Upwards from 1 at the bottom: the part below the handle is the filled one.
    slider_->setStyleSheet(QStringLiteral("QSlider::groove:vertical { background: %1; width: %3px; border-radius: %4px; }"
                                          "QSlider::add-page:vertical { background: %2; border-radius: %4px; }"
                                          "QSlider::handle:vertical { background: %2; height: %3px; border-radius: %4px; }")
                               .arg(reactionAlpha(FixedRoles::media.ink, kReactionDisabledIcon).name(QColor::HexArgb),
                                    FixedRoles::media.ink.name(QColor::HexArgb))
                               .arg(kReactionSliderHandle)
                               .arg(kReactionSliderHandle / 2));
    // Takes the slider's moves to the view. The opposite way, follow() sets the value with signals
    // blocked, so the two do not drive each other in a circle.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (!slider_->signalsBlocked()) zoomTo(double(value) / kReactionSliderSteps);
    });
    column->addWidget(slider_, 1, Qt::AlignHCenter);
    column->addWidget(new VeltoIcon(QStringLiteral("zoom_in"), kReactionPanelIcon, FixedRoles::media.ink, panel), 0, Qt::AlignHCenter);
    // The panel shares the grid's single cell with the picture and lies above it as the later
    // sibling. The alignment keeps the room at its own size in the corner, so the rest of the
    // picture still gets the pointer.
    auto* room = new QWidget(this);
    auto* roomLayout = new QVBoxLayout(room);
    roomLayout->setContentsMargins(0, 0, theme.metrics.spacing.xs, theme.metrics.spacing.m);
    roomLayout->addStretch(1);
    roomLayout->addWidget(panel, 0, Qt::AlignRight);
    room->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    layers->addWidget(room, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    follow();
}

// Measures how long the transformed unit vectors are, so a rotation does not disturb the result:
// at twice the size and turned by 90 degrees m11 is 0 and m12 is 2 or -2, and the length is still
// 2. The longer axis counts.
double ReactionPicture::scale() const {
    const QTransform& t = zoom_->transformation();
    return std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

// Turns a wanted scale into a factor relative to the present one: at scale 2, a wish for 3 gives
// 1.5, and a wish for 9 is held at 5 and gives 2.5. A current scale of zero would make the
// division meaningless, so it ends the call.
void ReactionPicture::zoomTo(double wanted) {
    const double current = scale();
    if (current <= 0) return;
    const double target = std::clamp(wanted, 1.0, mostZoom);
    zoom_->zoomBy(target / current, QRectF(zoom_->rect()).center());
    follow();
}

QString ReactionPicture::scaleText() const { return QString::number(scale(), 'f', 1) + QStringLiteral("×"); }

bool ReactionPicture::eventFilter(QObject* watched, QEvent* event) {
    // The wheel, a pinch and a drag change the transformation inside the view: follow once it did.
    if (watched == zoom_) {
        switch (event->type()) {
        case QEvent::Wheel:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::MouseButtonRelease:
        case QEvent::Resize:
            // The filter runs before zoom_ has handled the event, so a direct call would still
            // read the old scale. The queued one runs after it.
            QMetaObject::invokeMethod(this, &ReactionPicture::follow, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    // The event goes on to zoom_; answering true here would swallow it and the picture would no
    // longer move.
    return QWidget::eventFilter(watched, event);
}

void ReactionPicture::follow() {
    scaleLabel_->setText(scaleText());
    // Without the blocker setValue() would call zoomTo() with a rounded scale: 2.346 becomes 235
    // on the slider and would pull the picture to 2.35.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(int(std::lround(std::clamp(scale(), 1.0, mostZoom) * kReactionSliderSteps)));
}

PictureReactionPage::PictureReactionPage(std::vector<ReactionMedia> media, QWidget* parent)
    : QWidget(parent), media_(std::move(media)), camera_(reactionCamera(this)) {
    setObjectName("pictureReactionPage");
    onMediaBackground(this);
    // The page itself must be able to hold the focus, or Escape and the back key would not reach
    // keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    // Paired with the release in the destructor, so the hold lasts exactly as long as the page
    // object.
    NoCapture::hold();
    const Theme& theme = Theme::of(this);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, theme.metrics.spacing.m);
    column_->setSpacing(theme.metrics.spacing.m);
    // drawnState_ is still empty, so this builds the starting notice. start() then finds state_
    // already at starting and only begins the camera's work.
    redraw();
    start();
}

PictureReactionPage::~PictureReactionPage() {
    limit_.cancel();
    // Covers a page destroyed before the reaction was ended. The task is started without the page
    // as its owner, because the page is going away.
    if (!ended_) startTask(QStringLiteral("picture reaction"), dropReactionCamera(camera_, recording_));
    for (const QString& file : std::as_const(files_)) QFile::remove(file);
    NoCapture::release();
}

void PictureReactionPage::start() {
    if (closing_) return;
    // True when the camera notice asks for another try: the starting notice takes its place before
    // the camera is asked again.
    if (state_ == CameraState::off) {
        state_ = CameraState::starting;
        redraw();
    }
    startOwnedTask(this, QStringLiteral("picture reaction"), [this] { return runStart(); });
}

QCoro::Task<> PictureReactionPage::runStart() {
    // attempt() gives a failure back as a value, so a camera that does not start leads to the
    // notice below and not to an exception.
    auto starting = attempt([&] { return guarded(this, camera_->startVideo()); });
    if (const Attempt<> started = co_await starting; !started) {
        debugLine(QStringLiteral("picture reaction: ") + friendlyError(started.failure()));
        // A page already closing keeps the area it has; only one that stays offers another try.
        if (!closing_) {
            state_ = CameraState::off;
            redraw();
        }
        co_return;
    }
    // Closed while the camera was starting: recording_ stays false and no limit is set, and the
    // rest is left to runClose().
    if (closing_) co_return;
    recording_ = true;
    state_ = CameraState::on;
    // Set only after the start succeeded, so the time the camera needs to open does not count
    // towards the 60 seconds.
    limit_ = Timer::singleShot(kReactionLimit, [this] {
        startOwnedTask(this, QStringLiteral("picture reaction"), [this] { return limitReached(); });
    }, this);
    redraw();
}

// Stops the camera at the limit but leaves the page open, so the member can go on looking. The
// bytes wait in kept_ until close(), and only the row is redrawn, which leaves the pager and its
// players alone.
QCoro::Task<> PictureReactionPage::limitReached() {
    if (!recording_ || closing_) co_return;
    auto stopping = guarded(this, camera_->stopVideo());
    std::optional<QByteArray> bytes = co_await stopping;
    if (closing_) co_return;
    kept_ = std::move(bytes);
    recording_ = false;
    redrawRow();
}

// STOP, the notice's Close and the keys all end here. closing_ lets just the first call through,
// so runClose() is started once, and cancelling the limit keeps limitReached() from being started
// while the reaction is being ended.
void PictureReactionPage::close() {
    if (closing_) return;
    closing_ = true;
    limit_.cancel();
    startOwnedTask(this, QStringLiteral("picture reaction"), [this] { return runClose(); });
}

QCoro::Task<> PictureReactionPage::runClose() {
    // kept_ goes along because the time limit may have stopped the recording already, with the
    // bytes waiting there.
    auto ending = endReaction(this, *camera_, recording_, ended_, kept_, QStringLiteral("picture reaction"));
    const std::optional<QByteArray> reaction = co_await ending;
    if (reaction) {
        Navigator::close(this, QVariant::fromValue(SelfieReaction{*reaction, reactionName()}));
    } else {
        // Nothing was recorded, so the page closes without a value and show() yields none.
        Navigator::close(this);
    }
}

// Writes a video's bytes to a temporary file, since the player loads from a path. No folder, an
// index outside the items or a failed write yields nothing.
QCoro::Task<std::optional<QString>> PictureReactionPage::videoOf(int index) {
    const QString folder = AppFolders::temporary();
    if (folder.isEmpty() || index < 0 || index >= int(media_.size())) co_return std::nullopt;
    // The microseconds and the index keep the names apart, also when an item is rebuilt and loads
    // again: the third item's file ends in _2.mp4.
    const QString path =
        QDir(folder).filePath(QStringLiteral("reaction_media_%1_%2.mp4").arg(Clock::nowUtc().micros()).arg(index));
    if (!AppFolders::createNewFile(path)) co_return std::nullopt;
    // Noted before the writing starts, so the destructor also removes a file that a failure left
    // half written.
    files_ << path;
    QFile file(path);
    const QByteArray& bytes = media_[size_t(index)].bytes;
    // A short write counts as a failure. The flush hands Qt's buffer to the system before the path
    // is given out, because the player may read while this object is still open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) co_return std::nullopt;
    co_return path;
}

// Only asks the pager to move; index_ changes when pageChanged arrives. With three items and
// index_ at 2, a step of +1 is held at 2. Outside the recording state there is no pager and
// nothing happens.
void PictureReactionPage::go(int step) {
    if (!pager_) return;
    pager_->animateTo(std::clamp(index_ + step, 0, int(media_.size()) - 1));
}

// A player's size is fixed when it is made: one made before the pager had its size is made
// again at the pager's.
void PictureReactionPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Queued, so that pages are rebuilt after the resize has been handled and not in the middle of
    // it. By then the pager may be gone, hence the check.
    QMetaObject::invokeMethod(this, [this] {
        if (!pager_) return;
        for (auto& [at, sized] : sizedFor_) {
            if (sized != pager_->size() && pager_->page(at)) pager_->rebuild(at);
        }
    }, Qt::QueuedConnection);
}

void PictureReactionPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || Navigator::isBackKey(event)) {
        // Leaves through close(), so the reaction is ended first. The return keeps the key from
        // travelling on to a parent.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Makes the widget for one item on the pager's request. A video gets a holder that centres it and
// a fixed size taken from the parent; a picture gets its own zoom view.
QWidget* PictureReactionPage::item(int index, QWidget* parent) {
    const ReactionMedia& media = media_[size_t(index)];
    if (media.isVideo) {
        InlineVideo::Setup setup;
        setup.load = [this, index]() { return videoOf(index); };
        setup.labelColour = FixedRoles::media.ink;
        // Before the first layout the parent may have no size yet, so the player gets at least one
        // pixel each way. sizedFor_ keeps the parent's true size, which lets resizeEvent() notice
        // the difference and rebuild.
        setup.width = std::max(1, parent->width());
        setup.maxHeight = std::max(1, parent->height());
        sizedFor_[index] = parent->size();
        setup.loop = true;
        setup.autoplay = true;
        auto* holder = new QWidget(parent);
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* video = new InlineVideo(setup, holder);
        video->setObjectName(QStringLiteral("reaction-video%1").arg(index));
        layout->addWidget(video, 0, Qt::AlignCenter);
        return holder;
    }
    return new ReactionPicture(media.bytes, [this, index](bool zoomed) {
        // Drops repeated reports and those from an item that is not the current one, which must
        // not lock the pager for the one in view.
        if (zoomed == zoomed_ || index != index_) return;
        zoomed_ = zoomed;
        // pager_ is null outside the recording state and until the PagerArrows constructor has
        // returned.
        if (pager_) pager_->setDragLocked(zoomed);
    }, parent);
}

// The area is made anew only when the camera state changes, so the pager keeps its place and its
// players when the button's words change.
void PictureReactionPage::redraw() {
    if (drawnState_ != state_) {
        drawnState_ = state_;
        QWidget* area = nullptr;
        // Cleared before the old area goes, since that area may be the pager itself, and go() and
        // resizeEvent() must not reach it any more.
        pager_ = nullptr;
        if (state_ == CameraState::starting) {
            area = reactionCameraStarting(this);
        } else if (state_ == CameraState::off) {
            area = reactionCameraNeeded([this] { start(); }, [this] { close(); }, this);
        } else {
            // The sizes belong to the previous pager's pages.
            sizedFor_.clear();
            pager_ = new PagerArrows(int(media_.size()), index_, [this](int at, QWidget* parent) { return item(at, parent); }, this);
            // The bottom row has its own controls, and without focus on the pager the keys stay
            // with the page.
            pager_->setArrowsShown(false);
            pager_->setFocusPolicy(Qt::NoFocus);
            connect(pager_, &PagerArrows::pageChanged, this, [this](int at) {
                // index_ must be set before redrawRow(), which derives the captions and the
                // enabled controls from it. The new item counts as not zoomed, so the lock is
                // lifted.
                index_ = at;
                zoomed_ = false;
                pager_->setDragLocked(false);
                redrawRow();
            });
            area = pager_;
        }
        if (area_) {
            column_->removeWidget(area_);
            area_->hide();
            // Deleted later because a click on a button inside this very area can lead here
            // through start().
            area_->deleteLater();
        }
        area_ = area;
        column_->insertWidget(0, area_, 1);
    }
    redrawRow();
}

// Builds one control, with step -1 or +1. On the first item of three, step -1 gives target -1, so
// the button is disabled and has no words below; step +1 gives target 1 and the words "View 2 of
// 3".
QWidget* PictureReactionPage::arrow(int step) {
    const Theme& theme = Theme::of(this);
    const int count = int(media_.size());
    const int target = index_ + step;
    const bool enabled = target >= 0 && target < count;
    auto* control = new QWidget;
    // Narrow columns: their words wrap, and STOP between them keeps its caption whole.
    control->setFixedWidth(kReactionArrowColumn);
    QVBoxLayout* column = flushColumn(control, theme.metrics.spacing.xs);
    QLabel* where = arrowWords(control);
    where->setText(QStringLiteral("%1 of %2").arg(index_ + 1).arg(count));
    column->addWidget(where);
    auto* button = new QToolButton(control);
    const QString name = step > 0 ? QStringLiteral("Next") : QStringLiteral("Previous");
    button->setObjectName(step > 0 ? "reactionNext" : "reactionPrevious");
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setFixedSize(kReactionArrowSide, kReactionArrowSide);
    button->setEnabled(enabled);
    button->setCursor(Qt::PointingHandCursor);
    // Enabled, the icon has the background's colour on a disc of ink; disabled, both are faint
    // ink.
    const QColor ink = enabled ? reactionAlpha(FixedRoles::media.background, kReactionIconInk) : reactionAlpha(FixedRoles::media.ink, kReactionDisabledIcon);
    button->setIcon(QIcon(VeltoIcons::pixmap(step > 0 ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"), kReactionArrowIcon, ink)));
    button->setIconSize(QSize(kReactionArrowIcon, kReactionArrowIcon));
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }")
                              .arg((enabled ? FixedRoles::media.ink : reactionAlpha(FixedRoles::media.ink, kReactionDisabledDisc)).name(QColor::HexArgb))
                              .arg(kReactionArrowSide / 2));
    if (enabled) {
        auto* raised = new QGraphicsDropShadowEffect(button);
        raised->setBlurRadius(kReactionArrowShadow);
        raised->setOffset(0, 1);
        raised->setColor(reactionAlpha(FixedRoles::media.background, kReactionPanelShade));
        button->setGraphicsEffect(raised);
    }
    connect(button, &QToolButton::clicked, this, [this, step] { go(step); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    QLabel* view = arrowWords(control);
    view->setObjectName(step > 0 ? "reactionNextWords" : "reactionPreviousWords");
    if (enabled) view->setText(QStringLiteral("View %1 of %2").arg(target + 1).arg(count));
    // Room for two lines either way, so both controls stand level when one has no words.
    view->setMinimumHeight(2 * view->fontMetrics().height());
    view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(view);
    return control;
}

void PictureReactionPage::redrawRow() {
    const Theme& theme = Theme::of(this);
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs, 0);
    layout->setSpacing(theme.metrics.spacing.xs);
    // Under the camera notice nothing records and no item shows: its own Close is the way out.
    if (state_ != CameraState::off) {
        // A single item has nowhere to go, so STOP stands alone.
        const bool several = media_.size() > 1;
        if (several) layout->addWidget(arrow(-1), 0, Qt::AlignBottom);
        // True once the limit has stopped the recording and bytes were kept; the button then gets
        // false in place of true.
        const bool recorded = !recording_ && kept_.has_value();
        layout->addWidget(new ReactionStopButton(!recorded, [this] { close(); }, std::nullopt, row), 1);
        if (several) layout->addWidget(arrow(+1), 0, Qt::AlignBottom);
    }
    if (row_) {
        column_->replaceWidget(row_, row);
        row_->hide();
        // A click on one of this row's own buttons may be what led here, so the old row lives on
        // until control is back in the event loop.
        row_->deleteLater();
    } else {
        column_->addWidget(row);
    }
    row_ = row;
}

// Without items there is nothing to react to, so no page opens. The route's builder keeps the
// media and copies it into the page it makes.
QCoro::Task<std::optional<SelfieReaction>> PictureReactionPage::show(QWidget* context, std::vector<ReactionMedia> media) {
    if (media.empty()) co_return std::nullopt;
    auto showing = showReactionPage(
        context, QStringLiteral("picture reaction"), [media = std::move(media)] { return new PictureReactionPage(media); },
        [](QWidget* page) { static_cast<PictureReactionPage*>(page)->close(); });
    co_return co_await showing;
}

}  // namespace velto

/*
 * Plays a received selfie video only while the front camera records the viewer, and hands that
 * recording back as the route's result. The constructor leads through startReaction to runStart; a
 * successful start sets state_ to on, and redraw then builds the player, which fetches its file
 * through load. STOP, "Close", Escape and a back attempt meet in close, whose runClose gets the
 * reaction from endReaction and passes it to Navigator::close, where showReactionPage is waiting
 * for it. Widgets follow state_, recording_ and kept_ only through redraw, so a change that should
 * show needs a call to it.
 */
#include "selfie/src/ui/selfie_video_page.h"

#include "camera/src/ui/camera_colours.h"
#include "camera/src/ui/capture_parts.h"
#include "chat_ui/src/extensions/selfie_camera.h"
#include "chat_ui/src/lines/small_chat_views.h"
#include "media/src/ui/inline_video.h"
#include "platform/src/app_folders.h"
#include "selfie/src/live_selfie_camera.h"
#include "selfie/src/no_capture.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/recording_indicators.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/friendly_error.h"
#include "ui/src/overlays/velto_selfie_frame.h"
#include "ui/src/velto_icons.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>


namespace velto {

namespace {

constexpr int kStartingSpinner = 36;
constexpr double kStartingStroke = 3;
constexpr int kCrossedCamera = 56;
constexpr int kCloseWidth = 120;
constexpr int kTryWidth = 140;
constexpr int kButtonHeight = 48;

}  // namespace

// The page is the context of the connection, so a camera that outlives it inside
// dropReactionCamera no longer reaches the captured page pointer.
std::shared_ptr<SelfieCamera> reactionCamera(QWidget* page) {
    auto camera = std::make_shared<LiveSelfieCamera>(true);
    QObject::connect(camera.get(), &LiveSelfieCamera::stoppedEarly, page,
                     [page](const QString& sentence) { NotificationBar::show(page, sentence); });
    return camera;
}

// The camera comes by value: the coroutine frame keeps a share of it across both waits, even when
// the page that opened it is already destroyed. The bytes that stopVideo answers are dropped.
QCoro::Task<> dropReactionCamera(std::shared_ptr<SelfieCamera> camera, bool recording) {
    try {
        if (recording) {
            auto stopping = camera->stopVideo();
            co_await stopping;
        }
        auto closing = camera->close();
        co_await closing;
    } catch (const std::exception& failure) {
        debugLine(QStringLiteral("selfie reaction: ") + QString::fromUtf8(failure.what()));
    }
}

// Both flags are references to the page's own members, so that the page's destructor can tell how
// far the ending had come if the page goes during one of the waits. The caller has to keep the
// camera alive, since only a reference is held here.
QCoro::Task<std::optional<QByteArray>> endReaction(const QObject* page, SelfieCamera& camera, bool& recording,
                                                   bool& ended, std::optional<QByteArray> kept, QString what) {
    // With no recording under way the kept bytes are the answer, as when the time limit has
    // already stopped the camera. Otherwise the answer of stopVideo replaces them, even when it is
    // none.
    std::optional<QByteArray> reaction = std::move(kept);
    if (recording) {
        // Cleared before the wait: a page destroyed while the stop is pending then passes false to
        // dropReactionCamera, which closes the camera without stopping it a second time.
        recording = false;
        auto stopping = guarded(page, camera.stopVideo());
        reaction = co_await stopping;
    }
    // Set before the wait for close, so that a page destroyed meanwhile does not start another
    // close from its destructor.
    ended = true;
    try {
        auto closing = guarded(page, camera.close());
        co_await closing;
    } catch (const std::exception& failure) {
        debugLine(what + QStringLiteral(": ") + QString::fromUtf8(failure.what()));
    }
    co_return reaction;
}

QWidget* reactionCameraStarting(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* notice = new QWidget(parent);
    notice->setObjectName("reactionCameraStarting");
    auto* column = new QVBoxLayout(notice);
    column->setSpacing(theme.metrics.spacing.m);
    column->addStretch(1);
    column->addWidget(new BusySpinner(kStartingSpinner, kStartingStroke, FixedRoles::media.ink, notice), 0, Qt::AlignHCenter);
    column->addWidget(centredWords(QStringLiteral("Starting your camera…"), theme.text.bodyLarge.withColour(faintMediaInk()), notice));
    column->addStretch(1);
    return notice;
}

// Both callbacks are moved into the click connections and live as long as their buttons. The
// scroll area keeps the text and buttons reachable when the window is too low for them.
QWidget* reactionCameraNeeded(std::function<void()> tryAgain, std::function<void()> close, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName("reactionCameraNeeded");
    scroll->setFrameShape(QFrame::NoFrame);
    // The notice grows to the height of the viewport, which gives the stretches above and below
    // the content room to centre it.
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    auto* notice = new QWidget;
    auto* column = new QVBoxLayout(notice);
    const int margin = theme.metrics.spacing.l;
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new VeltoIcon(QStringLiteral("videocam_off"), kCrossedCamera, FixedRoles::media.ink, notice), 0,
                      Qt::AlignHCenter);
    column->addSpacing(theme.metrics.spacing.m);
    column->addWidget(centredWords(QStringLiteral("Turn on your camera to see this"),
                            theme.text.titleLarge.withWeight(QFont::Bold).withColour(FixedRoles::media.ink), notice));
    column->addSpacing(theme.metrics.spacing.m);
    column->addWidget(centredWords(QStringLiteral("This is a video reaction: your camera records you while you watch, and your "
                                           "reaction is sent back. Allow the camera for Velto One in your phone's settings, "
                                           "then tap Try again."),
                            theme.text.titleMedium.withColour(faintMediaInk()), notice));
    column->addSpacing(theme.metrics.spacing.l);
    auto* row = new QHBoxLayout;
    row->setSpacing(theme.metrics.spacing.m);
    row->addStretch(1);
    auto* closing = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Close"), {}, notice);
    closing->setMinimumSize(kCloseWidth, kButtonHeight);
    // Appended to the button's existing style sheet, since setting the new rule alone would
    // discard what VeltoButton had put there.
    closing->setStyleSheet(closing->styleSheet() + QStringLiteral("QPushButton{color:%1;border:1px solid %2;}")
                                                       .arg(FixedRoles::media.ink.name(QColor::HexArgb),
                                                            QColor::fromRgba(cameraColours::mutedInk).name(QColor::HexArgb)));
    QObject::connect(closing, &QPushButton::clicked, notice, [close = std::move(close)] { close(); });
    row->addWidget(closing);
    auto* again = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Try again"), QStringLiteral("refresh"), notice);
    again->setMinimumSize(kTryWidth, kButtonHeight);
    QObject::connect(again, &QPushButton::clicked, notice, [tryAgain = std::move(tryAgain)] { tryAgain(); });
    row->addWidget(again);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    scroll->setWidget(notice);
    return scroll;
}

QString reactionName() { return QStringLiteral("selfie-video-%1.mp4").arg(Clock::nowUtc().millis()); }

SelfieVideoPage::SelfieVideoPage(QByteArray video, QWidget* parent) : QWidget(parent), video_(std::move(video)) {
    setObjectName("selfieVideoPage");
    onMediaBackground(this);
    setFocusPolicy(Qt::StrongFocus);
    // Held for the whole life of the page; the destructor has the matching release.
    NoCapture::hold();
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, Theme::of(this).metrics.spacing.m);
    column_->setSpacing(Theme::of(this).metrics.spacing.m);
    // The note enters the column first, but redraw inserts the media at index 0 and adds the stop
    // button at the end, so the order on screen is media, note, button.
    note_ = new DataSaverNote(faintMediaInk(), this);
    column_->addWidget(note_, 0, Qt::AlignHCenter);
    // Draws the starting notice and makes the first stop button. The startReaction call below does
    // not redraw while state_ is still starting.
    redraw();
    startReaction();
}

// A page that goes without a finished close still has a camera to give back. That is left to a
// task the page does not own, because the page cannot wait for it here. The player's file is
// removed too; an empty path means none was created.
SelfieVideoPage::~SelfieVideoPage() {
    limit_.cancel();
    if (camera_ && !ended_) startTask(QStringLiteral("selfie reaction"), dropReactionCamera(camera_, recording_));
    if (!file_.isEmpty()) QFile::remove(file_);
    NoCapture::release();
}

// A set camera_ means a start is under way or has succeeded, so a second call does nothing. After
// a failure runStart clears it, which is what lets "Try again" through; state_ is off then and
// goes back to starting here.
void SelfieVideoPage::startReaction() {
    if (camera_ || closing_) return;
    if (state_ == CameraState::off) {
        state_ = CameraState::starting;
        redraw();
    }
    camera_ = reactionCamera(this);
    startOwnedTask(this, QStringLiteral("selfie reaction"), [this, camera = camera_] { return runStart(camera); });
}

// Takes its own share of the camera, because camera_ may be cleared or the page closed while the
// start is pending. Comparing the two after the wait tells whether this start still belongs to the
// page.
QCoro::Task<> SelfieVideoPage::runStart(std::shared_ptr<SelfieCamera> camera) {
    auto starting = attempt([&] { return guarded(this, camera->startVideo()); });
    if (const Attempt<> started = co_await starting; !started) {
        debugLine(QStringLiteral("selfie reaction: ") + friendlyError(started.failure()));
        if (camera_ == camera) camera_.reset();
        startTask(QStringLiteral("selfie reaction"), dropReactionCamera(camera, false));
        // A closing page keeps what it shows: runClose is already ending it, and the camera notice
        // would only flash up.
        if (!closing_) {
            state_ = CameraState::off;
            redraw();
        }
        co_return;
    }
    // When the page is closing, recording_ stays false and the camera is left to runClose, which
    // closes it through endReaction.
    if (closing_ || camera_ != camera) co_return;
    recording_ = true;
    state_ = CameraState::on;
    // The time runs from the successful start, so a camera that takes 3 seconds to open still
    // leaves the full 60 seconds for the reaction.
    limit_ = Timer::singleShot(limit, [this] {
        startOwnedTask(this, QStringLiteral("selfie reaction"), [this] { return limitReached(); });
    }, this);
    redraw();
}

// Stops the recording but leaves state_ on and the camera open: the video plays on, and the bytes
// wait in kept_ until close takes them.
QCoro::Task<> SelfieVideoPage::limitReached() {
    if (!camera_ || !recording_ || closing_) co_return;
    auto stopping = guarded(this, camera_->stopVideo());
    std::optional<QByteArray> bytes = co_await stopping;
    // A close that came during the wait decides the result itself, so kept_ and the button are
    // left alone.
    if (closing_) co_return;
    kept_ = std::move(bytes);
    recording_ = false;
    redraw();
}

// closing_ is never cleared again, so a second press or an Escape after STOP cannot end the
// reaction twice.
void SelfieVideoPage::close() {
    if (closing_) return;
    closing_ = true;
    startOwnedTask(this, QStringLiteral("selfie reaction"), [this] { return runClose(); });
}

QCoro::Task<> SelfieVideoPage::runClose() {
    limit_.cancel();
    std::optional<QByteArray> reaction;
    // The local share keeps the camera alive while endReaction works on a reference to it. After a
    // failed start camera_ is empty and the page closes with no value.
    if (std::shared_ptr<SelfieCamera> camera = camera_) {
        auto ending = endReaction(this, *camera, recording_, ended_, kept_, QStringLiteral("selfie reaction"));
        reaction = co_await ending;
    }
    if (reaction) {
        Navigator::close(this, QVariant::fromValue(SelfieReaction{*reaction, reactionName()}));
    } else {
        Navigator::close(this);
    }
}

QCoro::Task<std::optional<QString>> SelfieVideoPage::load() {
    // A copy: handing the member itself to co_return would move the path out of it.
    if (!file_.isEmpty() && QFile::exists(file_)) co_return std::optional<QString>(file_);
    const QString folder = AppFolders::temporary();
    if (folder.isEmpty()) co_return std::nullopt;
    const QString path = QDir(folder).filePath(QStringLiteral("selfie_video_%1.mp4").arg(Clock::nowUtc().micros()));
    if (!AppFolders::createNewFile(path)) co_return std::nullopt;
    // Stored before the bytes are written, so the destructor also removes a file whose writing did
    // not finish.
    file_ = path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(video_) != video_.size() || !file.flush()) co_return std::nullopt;
    co_return path;
}

// The player's size is fixed when it is made: one made before the page had its size is made
// again at the page's.
void SelfieVideoPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (state_ == CameraState::on && sizedFor_ != size()) {
        // Forgetting the drawn state makes redraw build a new player although state_ is unchanged.
        // redraw records the new size in sizedFor_, so a further event with the same size does
        // nothing.
        drawnState_.reset();
        redraw();
    }
}

void SelfieVideoPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || Navigator::isBackKey(event)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The media area is made anew only when the camera state changes, so the video keeps playing
// when the button's words change.
void SelfieVideoPage::redraw() {
    if (drawnState_ != state_) {
        drawnState_ = state_;
        QWidget* media = nullptr;
        if (state_ == CameraState::starting) {
            media = reactionCameraStarting(this);
        } else if (state_ == CameraState::off) {
            media = reactionCameraNeeded([this] { startReaction(); }, [this] { close(); }, this);
        } else {
            InlineVideo::Setup setup;
            setup.load = [this]() { return load(); };
            setup.labelColour = FixedRoles::media.ink;
            sizedFor_ = size();
            setup.width = std::max(1, width());
            // Needs stop_ to exist: the constructor's redraw made it while state_ was starting,
            // before the player can be built. On a page 800 high with hints of 60 and 40 the
            // player gets 700; on one only 90 high the difference is negative and 1 is used.
            setup.maxHeight = std::max(1, height() - stop_->sizeHint().height() - note_->sizeHint().height());
            setup.loop = true;
            setup.autoplay = true;
            media = new InlineVideo(setup, this);
        }
        if (media_) {
            column_->removeWidget(media_);
            // Hidden at once because the deletion waits for the event loop. It has to wait: "Try
            // again" reaches this point from inside the click of a button that belongs to the old
            // media widget.
            media_->hide();
            media_->deleteLater();
        }
        media_ = media;
        // The player is centred at its own size, while the two notices get no alignment and fill
        // the whole cell.
        column_->insertWidget(0, media_, 1, state_ == CameraState::on ? Qt::AlignCenter : Qt::Alignment());
    }
    // True once the limit has stopped the camera and bytes were kept. If that stop answered none,
    // kept_ stays empty and the button keeps its first words.
    const bool recorded = !recording_ && kept_.has_value();
    // A STOP made anew would lose a press still held on the old one (a window settling its size
    // redraws the page), so it is made again only when its words change.
    if (!stop_ || stopRecorded_ != recorded) {
        auto* stop = new ReactionStopButton(!recorded, [this] { close(); }, std::nullopt, this);
        if (stop_) {
            column_->replaceWidget(stop_, stop);
            stop_->hide();
            stop_->deleteLater();
        } else {
            column_->addWidget(stop);
        }
        stop_ = stop;
        stopRecorded_ = recorded;
    }
    // Under the camera notice nothing records: its own Close is the way out.
    stop_->setVisible(state_ != CameraState::off);
}

QCoro::Task<std::optional<SelfieReaction>> showReactionPage(QWidget* context, QString routeName,
                                                            std::function<QWidget*()> makePage,
                                                            std::function<void(QWidget* page)> leave) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return std::nullopt;
    // Shared by the page builder and the back action. The QPointer turns null when the page is
    // destroyed, so a late back attempt calls nothing.
    auto made = std::make_shared<QPointer<QWidget>>();
    auto route = PageRoute::of(
        [makePage = std::move(makePage), made] {
            return RouteRegistry::wrap([makePage, made](QWidget* parent) -> QWidget* {
                QWidget* page = makePage();
                *made = page;
                return new VeltoSelfieFrame(page, std::nullopt, std::nullopt, parent);
            });
        },
        RouteSettings{std::move(routeName), {}});
    route->setFullScreen(true);
    // Leaving by a back key or gesture ends the reaction as STOP does, never straight away.
    route->setBackAction([made, leave = std::move(leave)] {
        if (*made) leave(*made);
    });
    auto pushing = navigator->push<SelfieReaction>(std::move(route));
    co_return co_await pushing;
}

// The builder copies the video for each page instead of moving it, because the route may build its
// page more than once. The cast in the back action holds because that builder makes nothing but a
// SelfieVideoPage.
QCoro::Task<std::optional<SelfieReaction>> SelfieVideoPage::show(QWidget* context, QByteArray video) {
    return showReactionPage(
        context, QStringLiteral("selfie video reaction"), [video = std::move(video)] { return new SelfieVideoPage(video); },
        [](QWidget* page) { static_cast<SelfieVideoPage*>(page)->close(); });
}

}  // namespace velto

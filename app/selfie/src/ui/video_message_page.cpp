/*
 * Takes a video note from the first count to the member's answer, with step_ saying which stage is
 * on screen. countDown starts the ticker and the opening of the camera together; tick waits for
 * that opening and calls start. STOP, the time limit and an attempt to leave while recording meet
 * in stop, which leads through stopRecording to ask; the answer begins another count or closes the
 * route, whose result record awaits. Camera work runs in coroutines, so page state is tested again
 * after waits. runOpen answers for a new camera until it is ready, and the page from then on.
 */
#include "selfie/src/ui/video_message_page.h"

#include "camera/src/camera_port.h"
#include "camera/src/ui/camera_colours.h"
#include "camera/src/ui/camera_preview.h"
#include "camera/src/ui/capture_parts.h"
#include "chat_ui/src/lines/small_chat_views.h"
#include "media/src/ui/inline_video.h"
#include "platform/src/app_folders.h"
#include "selfie/src/no_capture.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/recording_indicators.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/friendly_error.h"
#include "ui/src/overlays/velto_selfie_frame.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace velto {

namespace {

// How long stopRecording waits for the recording to be stopped and read. The reading is a task of
// its own, so this bounds the member's wait, not the reading.
constexpr std::chrono::seconds kStopLimit{6};
constexpr qint64 kBudgetBytes = 45'000'000;

// Stops a recording the page no longer wants, then releases the camera.
QCoro::Task<> stopAndRelease(int id, bool recording) {
    // Both arguments are values, because the destructor starts this task and the page is gone
    // while it runs. The recording has to be stopped to learn its path, whole or cut short, and
    // only then can its file be deleted.
    if (recording) {
        try {
            auto stopping = CameraPort::instance().stopVideoRecording(id);
            const QString path = co_await stopping;
            QFile::remove(path);
        } catch (const RecordingCutShort& cut) {
            QFile::remove(cut.path());
        } catch (const std::exception&) {
        }
    }
    // Reached on each path above: a stop that failed leaves no path to delete, but the camera
    // still has to be disposed.
    auto disposing = disposeQuietly(id, QStringLiteral("video message"));
    co_await disposing;
}

// A recording's bytes, and the camera's sentence when it stopped early and kept only these.
struct Recorded {
    QByteArray bytes;
    std::optional<QString> cutShort;
};

// The component's recording: read, then deleted.
QCoro::Task<Recorded> stopAndRead(int id) {
    // Fails when the stop fails for another reason than being cut short, or when the file cannot
    // be opened; stopRecording then has no bytes to offer.
    Recorded recorded;
    QString path;
    try {
        auto stopping = CameraPort::instance().stopVideoRecording(id);
        path = co_await stopping;
    } catch (const RecordingCutShort& cut) {
        // What was written before the recording stopped plays: it is the note.
        path = cut.path();
        recorded.cutShort = QString::fromUtf8(cut.what());
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("The recording could not be read.");
    recorded.bytes = file.readAll();
    file.close();
    // The bytes are in memory by now and the path is not passed on, so this is the last place that
    // can delete the file.
    QFile::remove(path);
    co_return recorded;
}

// Hands a task's result or its exception to a completion. stopRecording can thus give up after
// kStopLimit while stopAndRead runs on and deletes its file. The shared pointer keeps the
// completion alive for whichever of the two ends last.
QCoro::Task<> relayInto(QCoro::Task<Recorded> task, std::shared_ptr<Completion<Recorded>> done) {
    try {
        Recorded recorded = co_await task;
        done->complete(std::move(recorded));
    } catch (...) {
        done->fail(std::current_exception());
    }
}

// The page's buttons lie on black: an outlined one is white with a white border, the lit replay
// toggle amber with black ink.
VeltoButton* onBlack(VeltoButton* button, const QColor& ink, const QColor& side, int border, std::optional<QColor> fill = {}) {
    // The rule is appended to the button's own style sheet: of two equally specific rules the
    // later one wins, so these colours apply and the rest of the style stays. The button is
    // returned so that a call can wrap its construction.
    button->setStyleSheet(button->styleSheet() + QStringLiteral("QPushButton{color:%1;border:%2px solid %3;%4}")
                                                     .arg(ink.name(QColor::HexArgb))
                                                     .arg(border)
                                                     .arg(side.name(QColor::HexArgb),
                                                          fill ? QStringLiteral("background:%1;").arg(fill->name()) : QString()));
    return button;
}

QColor whiteBorder() { return QColor::fromRgba(cameraColours::mutedInk); }

}  // namespace

// High needs (1,500,000 + 96,000) / 8 * 60 = 11,970,000 bytes a minute, which gives 3.76 and is
// cut to 3. Standard gives 9.04, so 9; saver gives 18.07, which the clamp lowers to 10. Cutting
// and not rounding keeps the result within the budget.
int VideoMessagePage::limitMinutes(VideoQuality::Value quality) {
    const double bytesAMinute = (VideoQuality::videoBitRate(quality) + VideoQuality::audioBitRate(quality)) / 8.0 * 60;
    return std::clamp(int(kBudgetBytes / bytesAMinute), 1, 10);
}

// step_ is initialised from the member answered_, which works because the class declares answered_
// before step_. The first screen is drawn here, but no count runs until showEvent.
VideoMessagePage::VideoMessagePage(std::optional<QByteArray> answered, std::optional<QList<TimedWords>> captions,
                                   QWidget* parent)
    : QWidget(parent),
      answered_(std::move(answered)),
      captions_(std::move(captions)),
      step_(answered_ ? Step::watching : Step::counting) {
    setObjectName("videoMessagePage");
    onMediaBackground(this);
    setFocusPolicy(Qt::StrongFocus);
    // Held once for each page and given back once at the end of the destructor.
    NoCapture::hold();
    screens_ = new QStackedLayout(this);
    redraw();
}

// Gives back what the page holds. A camera still being opened is not among it: cameraId_ is empty
// then, and runOpen disposes the camera itself when it finds the page gone.
VideoMessagePage::~VideoMessagePage() {
    RecordingNow::set(this, false);
    countTicker_.cancel();
    recordingTicker_.cancel();
    limit_.cancel();
    // A destructor cannot wait, so the release runs as a separate task. recording_ tells it
    // whether a file must be stopped and deleted first.
    if (cameraId_) startTask(QStringLiteral("video message"), stopAndRelease(*cameraId_, recording_));
    // framed_ is set together with cameraOpened in runOpen, so the frame hears of a closed camera
    // only if this page reported an open one.
    if (framed_) VeltoSelfieFrame::cameraClosed();
    if (!received_.isEmpty() && !QFile::remove(received_))
        debugLine(QStringLiteral("video message: the received note could not be deleted"));
    NoCapture::release();
}

void VideoMessagePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget can be shown more than once; the back action and the first count belong to the
    // first show alone.
    if (opened_) return;
    opened_ = true;
    // A back key or gesture stops a recording (and asks) as Escape does, else leaves.
    if (Navigator* navigator = Navigator::of(this)) {
        // Looked up here and not in the constructor, because record builds the page without a
        // parent and it is placed under the navigator later. The QPointer makes a back action that
        // comes after the page's deletion do nothing.
        if (Route* route = navigator->routeOf(this)) {
            route->setBackAction([page = QPointer<VideoMessagePage>(this)] {
                if (page) page->leave();
            });
        }
    }
    if (step_ == Step::counting) countDown();
}

void VideoMessagePage::keyPressEvent(QKeyEvent* event) {
    // Returning without calling QWidget keeps the key here; QWidget would ignore it and so pass it
    // to the parent.
    if (event->key() == Qt::Key_Escape || Navigator::isBackKey(event)) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

// countDown and tick both ask for the camera during one count. The first call starts runOpen, a
// call made meanwhile waits on the same completion, and once cameraId_ is set the answer is true
// at once. A failed opening arrives as false and not as an exception.
QCoro::Task<bool> VideoMessagePage::openCamera() {
    if (cameraId_) co_return true;
    std::shared_ptr<Completion<bool>> opening = opening_;
    if (!opening) {
        // Stored before runOpen starts, since runOpen resets opening_ on failure. The local copy
        // keeps the completion for the wait below even then.
        opening = opening_ = std::make_shared<Completion<bool>>();
        startTask(QStringLiteral("video message"), runOpen(opening));
    }
    auto waiting = opening->wait();
    co_return co_await waiting;
}

QCoro::Task<> VideoMessagePage::runOpen(std::shared_ptr<Completion<bool>> opening) {
    // Awaited unguarded, so that a camera made for a page that went away is still released.
    QPointer<VideoMessagePage> alive(this);
    // Filled as soon as the camera exists, so that a failure in a later step can still dispose it.
    std::optional<int> made;
    try {
        CameraPort& port = CameraPort::instance();
        auto listing = port.availableCameras();
        const QList<CameraDevice> cameras = co_await listing;
        // The page may have gone during the wait, so alive is tested before a member is used.
        // Throwing leads to the clean-up that the real failures share.
        if (!alive) throw std::runtime_error("The page was closed.");
        if (cameras.isEmpty()) throw std::runtime_error("No camera on this device.");
        const CameraDevice chosen = frontCamera(cameras);
        const VideoQuality::Value quality = VideoQuality::current().value();
        made = port.createCamera(chosen, MediaSettings{VideoQuality::preset(quality), true, VideoQuality::frameRate(quality),
                                                       VideoQuality::videoBitRate(quality),
                                                       VideoQuality::audioBitRate(quality)});
        const int id = *made;
        auto starting = initializeCamera(id);
        const QSize size = co_await starting;
        if (!alive) throw std::runtime_error("The page was closed.");
        // From this line the page owns the camera and its destructor releases it; before it, the
        // catch block does.
        cameraId_ = id;
        previewSize_ = size;
        framed_ = true;
        VeltoSelfieFrame::cameraOpened();
        redraw();
        opening->complete(true);
    } catch (...) {
        // Disposed unless a living page has taken it over. If the page closed during
        // initializeCamera, made is set and alive is null, so the camera goes. The && also keeps
        // cameraId_ from being read on a deleted page.
        if (made && !(alive && cameraId_ == made)) startTask(QStringLiteral("video message"), disposeQuietly(*made, QStringLiteral("video message")));
        if (alive) {
            // Cleared before the waiters hear of the failure, so that the next openCamera begins a
            // new opening instead of joining the finished one.
            opening_.reset();
            error_ = QStringLiteral("The camera did not open. ") + friendlyError(std::current_exception());
            redraw();
        }
        opening->complete(false);
    }
}

// Begins each take: on the first show, on Reply now, at the end of a received note and on Record
// again. The camera opens while the figure is shown, so part of its start-up falls within the
// count. On a further take cameraId_ is usually set and openCamera returns at once.
void VideoMessagePage::countDown() {
    countTicker_.cancel();
    step_ = Step::counting;
    count_ = 1;
    error_.reset();
    redraw();
    startOwnedTask(this, QStringLiteral("video message"), [this]() -> QCoro::Task<> {
        auto opening = guarded(this, openCamera());
        co_await opening;
    });
    countTicker_ = Timer::periodic(kTickEvery, [this] { tick(); }, this);
}

// count_ starts at 1, so the first tick already passes the branch below, ends the ticker and goes
// to 0. The branch serves larger starts: from 3 it would show 2, then 1.
void VideoMessagePage::tick() {
    if (count_ > 1) {
        --count_;
        redraw();
        return;
    }
    countTicker_.cancel();
    count_ = 0;
    redraw();
    // Only the open this count started: one that failed is tried again by the next count.
    if (!cameraId_ && !opening_) return;
    startOwnedTask(this, QStringLiteral("video message"), [this]() -> QCoro::Task<> {
        auto opening = guarded(this, openCamera());
        const bool open = co_await opening;
        // The member may have moved on during the wait. Watch again sets step_ to watching; if a
        // new count has begun after that, count_ is 1 again, so this older wait ends here and the
        // new count's own tick goes on to start.
        if (!open || step_ != Step::counting || count_ != 0) co_return;
        auto starting = start();
        co_await starting;
    });
}

QCoro::Task<> VideoMessagePage::start() {
    if (!cameraId_) co_return;
    const int id = *cameraId_;
    auto starting = attempt([&] { return guarded(this, CameraPort::instance().startVideoRecording(id)); });
    if (const Attempt<> started = co_await starting; !started) {
        // step_ stays at counting with count_ at 0, so the error appears above the Close button
        // and leave closes the page at once.
        error_ = QStringLiteral("Recording did not start. ") + friendlyError(started.failure());
        redraw();
        co_return;
    }
    // Set only after the camera has started. From now on the destructor has the recording stopped
    // and its file deleted before the camera is released.
    recording_ = true;
    RecordingNow::set(this, true);
    step_ = Step::recording;
    elapsed_ = std::chrono::seconds(0);
    // Adds whole ticks and renews only the pill; a redraw here would build a new camera preview at
    // each tick.
    recordingTicker_ = Timer::periodic(kTickEvery, [this] {
        elapsed_ += kTickEvery;
        showPill();
    }, this);
    // The limit ends through stop, as the button does, so a note that ran out of time leads to the
    // same question. At high quality that is after 3 minutes.
    limit_ = Timer::singleShot(std::chrono::minutes(limitMinutes(VideoQuality::current().value())), [this] { stop(); }, this);
    redraw();
}

void VideoMessagePage::stop() {
    // STOP, the limit and a back key can follow closely on one another. step_ stays at recording
    // while the bytes are read and while the question is open, so stopping_ and asking_ have to
    // keep a second stop out of those two stretches.
    if (!cameraId_ || stopping_ || step_ != Step::recording || asking_) return;
    startOwnedTask(this, QStringLiteral("video message"), [this] { return stopRecording(); });
}

QCoro::Task<> VideoMessagePage::stopRecording() {
    stopping_ = true;
    RecordingNow::set(this, false);
    limit_.cancel();
    recordingTicker_.cancel();
    std::optional<QByteArray> bytes;
    if (recording_) {
        // Cleared before the wait: if the page is destroyed meanwhile, its destructor only has the
        // camera disposed and does not ask for a second stop.
        recording_ = false;
        auto read = std::make_shared<Completion<Recorded>>();
        startTask(QStringLiteral("video message"), relayInto(stopAndRead(*cameraId_), read));
        auto waiting = attempt([&] { return guarded(this, read->wait(kStopLimit)); });
        if (Attempt<Recorded> got = co_await waiting) {
            bytes = std::move(got->bytes);
            // A recording cut short is still a note that can be sent; the camera's sentence tells
            // the member why it is shorter.
            if (got->cutShort) NotificationBar::show(this, *got->cutShort);
        } else {
            debugLine(QStringLiteral("video message: ") + friendlyError(got.failure()));
        }
    }
    // Nothing is awaited between here and ask setting asking_, so no click or timer reaches stop
    // with both flags clear.
    stopping_ = false;
    if (!bytes) error_ = QStringLiteral("The camera stopped recording. Record it again.");
    redraw();
    auto asking = ask(std::move(bytes));
    co_await asking;
}

// Without bytes the same question is asked, but only recording again or discarding is left. The
// last string of each action is the dialog's result and is compared below, so the two places must
// change together.
QCoro::Task<> VideoMessagePage::ask(std::optional<QByteArray> bytes) {
    asking_ = true;
    const QString words = !bytes ? QStringLiteral("Nothing was recorded. Record it again, or discard it.")
                          : answered_ ? QStringLiteral("Send it, record it again, or discard it without replying.")
                                      : QStringLiteral("Send it, record it again, or discard it.");
    DialogAction send = DialogAction::closing(QStringLiteral("Send"), DialogButtonKind::filled, QStringLiteral("send"));
    const bool canSend = bytes.has_value();
    VeltoDialogParts parts{
        .icon = DialogIcon{.glyph = QStringLiteral("videocam")},
        .title = QStringLiteral("Your video note"),
        .content = [words](QWidget* parent) -> QWidget* { return VeltoDialogFrame::words(words, parent); },
        .actions = {DialogAction::closing(QStringLiteral("Discard"), DialogButtonKind::text, QStringLiteral("discard")),
                    DialogAction::closing(QStringLiteral("Record again"), DialogButtonKind::text, QStringLiteral("again")),
                    send},
        .dismissible = false,
    };
    if (!canSend) {
        // parts is copied into the lambda before builder is assigned, so the copy holds no
        // builder. Send is the last of the actions, hence back(): in another order the wrong
        // button would be disabled.
        parts.builder = [parts](QWidget* parent) -> QWidget* {
            auto* frame = new VeltoDialogFrame({parts.icon, parts.title, parts.content(parent), parts.actions}, parent);
            frame->actions()->buttons().back()->setEnabled(false);
            return frame;
        };
    }
    auto asked = guarded(this, veltoDialog<QString>(this, std::move(parts)));
    const std::optional<QString> answer = co_await asked;
    // Cleared before the answer is acted on, because stop ignores calls while it is set and the
    // next take has to be stoppable.
    asking_ = false;
    if (answer == QStringLiteral("again")) {
        countDown();
    } else if (answer == QStringLiteral("send") && bytes) {
        // The bytes become the route's result, which record hands to its caller. Discard, or a
        // dialog without an answer, closes with no value.
        Navigator::close(this, QVariant::fromValue(*bytes));
    } else {
        Navigator::close(this);
    }
}

// Gives the video player a path to the received note. Each new watching screen may ask again, so
// the file is written once and then reused. answered_ is set whenever this runs, since step_
// becomes watching only with a received note.
QCoro::Task<std::optional<QString>> VideoMessagePage::load() {
    // A copy: handing the member itself to co_return would move the path out of it.
    if (!received_.isEmpty() && QFile::exists(received_)) co_return std::optional<QString>(received_);
    const QString folder = AppFolders::temporary();
    if (folder.isEmpty()) co_return std::nullopt;
    const QString path =
        QDir(folder).filePath(QStringLiteral("video_message_%1.mp4").arg(Clock::nowUtc().micros()));
    if (!AppFolders::createNewFile(path)) co_return std::nullopt;
    // Noted before the write, so that the destructor deletes the file even when the writing fails
    // halfway.
    received_ = path;
    QFile file(path);
    // write can store fewer bytes than it was given, so the count is compared. flush moves what
    // QFile still buffers into the file before a player opens it.
    if (!file.open(QIODevice::WriteOnly) || file.write(*answered_) != answered_->size() || !file.flush()) co_return std::nullopt;
    co_return path;
}

void VideoMessagePage::answer() {
    if (step_ == Step::watching) countDown();
}

// Works only before a recording has begun. Replay is turned on, so the note loops and its end does
// not start another count; the member goes on with Reply now. The camera stays open, or goes on
// opening, meanwhile.
void VideoMessagePage::watchAgain() {
    if (!answered_ || step_ != Step::counting) return;
    countTicker_.cancel();
    replay_ = true;
    step_ = Step::watching;
    count_ = 1;
    redraw();
}

void VideoMessagePage::toggleReplay() {
    replay_ = !replay_;
    // redraw keeps a watching screen that is already drawn. Forgetting drawn_ makes it build a new
    // one, whose video is set up with the new loop value.
    drawn_.reset();
    redraw();
}

void VideoMessagePage::leave() {
    // While the question is open step_ is still recording and stop does nothing, so a back key
    // cannot close the page under its dialog.
    if (step_ == Step::recording) {
        stop();
        return;
    }
    Navigator::close(this);
}

void VideoMessagePage::redraw() {
    // A watching screen already drawn is kept, because a new one would start its video afresh:
    // when runOpen finishes while the member watches, its redraw leaves the playback alone. The
    // camera screen is built anew on each call.
    const bool rebuild = !drawn_ || *drawn_ != step_ || step_ != Step::watching;
    if (!rebuild) return;
    drawn_ = step_;
    QWidget* next = step_ == Step::watching ? watchingScreen() : cameraScreen();
    screens_->addWidget(next);
    screens_->setCurrentWidget(next);
    // Deleted later and not at once, because redraw can run inside a click on the old screen's own
    // button, as in toggleReplay.
    if (shown_) shown_->deleteLater();
    shown_ = next;
}

QWidget* VideoMessagePage::watchingScreen() {
    const Theme& theme = Theme::of(this);
    auto* screen = new QWidget(this);
    auto* column = new QVBoxLayout(screen);
    const int gap = theme.metrics.spacing.m;
    column->setContentsMargins(gap, gap, gap, gap);
    column->setSpacing(gap);
    InlineVideo::Setup setup;
    setup.load = [this]() { return load(); };
    setup.labelColour = FixedRoles::media.ink;
    setup.loop = replay_;
    setup.autoplay = true;
    setup.captions = captions_;
    // A looping video gets no end handler. Otherwise the end leads straight to the count for the
    // answer. Both conditions are tested again when it fires, because the old video outlives its
    // screen's replacement for a moment.
    if (!replay_) setup.onEnded = [this] { if (step_ == Step::watching && !replay_) countDown(); };
    auto* video = new InlineVideo(setup, screen);
    column->addWidget(video, 1, Qt::AlignCenter);
    column->addWidget(new DataSaverNote(faintMediaInk(), screen), 0, Qt::AlignHCenter);
    auto* replay = new VeltoButton(replay_ ? VeltoButton::Kind::filled : VeltoButton::Kind::outlined,
                                   replay_ ? QStringLiteral("Replay on") : QStringLiteral("Replay"),
                                   replay_ ? QStringLiteral("repeat_on") : QStringLiteral("repeat"), screen);
    if (replay_) {
        onBlack(replay, FixedRoles::media.background, QColor(cameraColours::amber), 0, QColor(cameraColours::amber));
    } else {
        onBlack(replay, FixedRoles::media.ink, FixedRoles::media.ink, 2);
    }
    connect(replay, &QPushButton::clicked, this, &VideoMessagePage::toggleReplay);
    column->addWidget(replay);
    auto* row = new QHBoxLayout;
    row->setSpacing(gap);
    auto* close = onBlack(new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Close"), {}, screen),
                          FixedRoles::media.ink, whiteBorder(), 1);
    connect(close, &QPushButton::clicked, this, &VideoMessagePage::leave);
    row->addWidget(close, 1);
    auto* reply = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Reply now"), QStringLiteral("videocam"), screen);
    connect(reply, &QPushButton::clicked, this, &VideoMessagePage::answer);
    row->addWidget(reply, 2);
    column->addLayout(row);
    return screen;
}

// The recording pill alone is made anew each second, not the whole screen.
void VideoMessagePage::showPill() {
    // pillRoom_ is null before the first screen with an open camera. pill_ turns null by itself
    // when its screen is deleted, and deleting null does nothing.
    if (!pillRoom_) return;
    delete pill_;
    const bool on = step_ == Step::recording;
    pill_ = new RecordingPill(on, on ? elapsed_ : std::chrono::seconds(0), pillRoom_);
    pillRoom_->layout()->addWidget(pill_);
    pillRoom_->layout()->setAlignment(pill_, Qt::AlignHCenter);
}

QWidget* VideoMessagePage::cameraScreen() {
    const Theme& theme = Theme::of(this);
    auto* screen = new QWidget(this);
    auto* column = new QVBoxLayout(screen);
    const int gap = theme.metrics.spacing.m;
    column->setContentsMargins(0, 0, 0, gap);
    column->setSpacing(gap);
    auto* area = new QWidget(screen);
    // The layers share cell 0, 0 and so lie on one another in the order they are added: preview,
    // error, pill and, on top, the figure.
    auto* layers = new QGridLayout(area);
    layers->setContentsMargins(0, 0, 0, 0);
    // Without a camera the waiting words appear only once the count is at 0, and an error takes
    // their place.
    if (cameraId_) {
        layers->addWidget(new CameraPreview(*cameraId_, previewSize_, area), 0, 0);
    } else if (!error_ && count_ == 0) {
        const TextStyle faint = Theme::of(area).text.bodyLarge.withColour(faintMediaInk());
        layers->addWidget(centredWords(QStringLiteral("Starting the camera…"), faint, area), 0, 0);
    }
    if (error_) {
        auto* room = new QWidget(area);
        auto* roomLayout = new QVBoxLayout(room);
        const int margin = theme.metrics.spacing.xl;
        roomLayout->setContentsMargins(margin, margin, margin, margin);
        auto* words = centredWords(*error_, Theme::of(room).text.bodyLarge.withColour(FixedRoles::media.ink), room);
        words->setObjectName("videoMessageError");
        roomLayout->addWidget(words);
        layers->addWidget(room, 0, 0);
    }
    if (cameraId_) {
        pillRoom_ = new QWidget(area);
        auto* pillLayout = new QVBoxLayout(pillRoom_);
        pillLayout->setContentsMargins(0, gap, 0, 0);
        layers->addWidget(pillRoom_, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
        // The previous pill is a child of the old screen and is deleted with it; from here pill_
        // stands for this screen's pill.
        pill_ = nullptr;
        showPill();
    }
    if (step_ == Step::counting && count_ > 0) {
        auto* figures = new QLabel(QString::number(count_), area);
        figures->setObjectName("videoMessageCount");
        figures->setAccessibleName(figures->text());
        QFont font = figures->font();
        font.setPointSize(kCountPoints);
        font.setBold(true);
        figures->setFont(font);
        QPalette ink = figures->palette();
        ink.setColor(QPalette::WindowText, FixedRoles::media.ink);
        figures->setPalette(ink);
        shadowed(figures);
        layers->addWidget(figures, 0, 0, Qt::AlignCenter);
    }
    column->addWidget(area, 1);
    // step_ is also recording while the note is read and asked about, so STOP is the only button
    // then and none closes the page.
    if (step_ == Step::recording) {
        column->addWidget(new ReactionStopButton(true, [this] { stop(); }, std::nullopt, screen));
    } else {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(gap, 0, gap, 0);
        row->setSpacing(gap);
        auto* close = onBlack(new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Close"), {}, screen),
                          FixedRoles::media.ink, whiteBorder(), 1);
        connect(close, &QPushButton::clicked, this, &VideoMessagePage::leave);
        row->addWidget(close, 1);
        if (answered_) {
            auto* again = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Watch again"), QStringLiteral("replay"), screen);
            connect(again, &QPushButton::clicked, this, &VideoMessagePage::watchAgain);
            row->addWidget(again, 1);
        }
        column->addLayout(row);
    }
    return screen;
}

// Finishes when the page's route has closed. The result is empty without a navigator and when the
// member closes or discards.
QCoro::Task<std::optional<QByteArray>> VideoMessagePage::record(QWidget* context, std::optional<QByteArray> answered,
                                                                std::optional<QList<TimedWords>> captions) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return std::nullopt;
    // The builders copy the note and its captions instead of moving them on, so they are still
    // there if the page is built again.
    auto route = PageRoute::of(
        [answered = std::move(answered), captions = std::move(captions)] {
            return RouteRegistry::wrap([answered, captions](QWidget* parent) -> QWidget* {
                return new VeltoSelfieFrame(new VideoMessagePage(answered, captions), std::nullopt, std::nullopt, parent);
            });
        },
        RouteSettings{QStringLiteral("video message"), {}});
    route->setFullScreen(true);
    auto pushing = navigator->push<QByteArray>(std::move(route));
    co_return co_await pushing;
}

}  // namespace velto

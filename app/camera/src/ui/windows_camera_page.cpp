/*
 * Runs a full-screen camera page that takes one photo or one video and closes its route with the
 * file, or with no value when the member leaves or discards. CameraOpening holds which camera is
 * open, and its changed signal leads to redraw(), which derives the look of the page from that
 * state and the page's own flags. Handlers therefore change a flag first and call redraw() after.
 * Camera work runs in coroutines, with taking_, recording_, stopping_ and questionOpen_ refusing
 * actions that would overlap. A finished file is moved into the camera folder before the page
 * closes, and captureWithCamera is the way in that awaits it.
 */
#include "camera/src/ui/windows_camera_page.h"

#include "camera/src/ui/camera_colours.h"
#include "camera/src/ui/camera_live_view.h"
#include "camera/src/ui/camera_shutter.h"
#include "camera/src/ui/capture_parts.h"
#include "camera/src/ui/stop_question.h"
#include "camera_roll/src/camera_settings.h"
#include "platform/src/app_folders.h"
#include "platform/src/preferences.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/recording_indicators.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/overlays/velto_selfie_frame.h"
#include "ui/src/url_opener.h"
#include "ui/src/velto_icons.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>
#include <stdexcept>

namespace velto {

namespace {

// Twice per second shown, so the clock turns over about half a second late at worst.
constexpr std::chrono::milliseconds kClockEvery{500};
constexpr std::chrono::milliseconds kLightSaveAfter{400};
constexpr int kNoticeWidth = 480;
constexpr int kNoticeIcon = 48;
constexpr int kSpinnerStroke = 4;
constexpr int kTopBarIcon = 24;

const QString privacySettings = QStringLiteral("ms-settings:privacy-webcam");

// Moves the component's file into the camera folder under the time in microseconds.
QString takeIn(const QString& path, const QString& extension) {
    const QString folder = AppFolders::temporaryChild(QStringLiteral("camera"));
    if (folder.isEmpty()) throw std::runtime_error("The camera folder could not be made.");
    // The name is the current time in microseconds plus the extension, as in 1234567.jpg. Neither
    // rename nor copy overwrites an existing file, so a name already in use ends in the exception
    // below instead of replacing an earlier capture.
    const QString target =
        QDir(folder).filePath(QStringLiteral("%1.%2").arg(Clock::nowUtc().micros()).arg(extension));
    // A rename is tried first, then copy and delete. Once the copy exists the capture counts as
    // kept, so a source that cannot be deleted is only logged; a failed copy throws, and the
    // callers show the text in a banner.
    if (QFile::rename(path, target)) return target;
    if (!QFile::copy(path, target)) throw std::runtime_error("The file could not be moved into the camera folder.");
    if (!QFile::remove(path)) debugLine(QStringLiteral("windows camera: the camera's file could not be deleted"));
    return target;
}

QToolButton* barButton(const QString& icon, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(VeltoIcons::pixmap(icon, kTopBarIcon, FixedRoles::media.ink));
    button->setIconSize(QSize(kTopBarIcon, kTopBarIcon));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// Formats whole seconds as mm:ss, with the hours in front only once there are any: 65900 ms gives
// "01:05" and 3725000 ms gives "1:02:05". A negative span, possible when the system clock is set
// back, reads "00:00".
QString cameraClock(std::chrono::milliseconds elapsed) {
    const qint64 seconds = std::max<qint64>(0, elapsed.count() / 1000);
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg((seconds / 60) % 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QStringLiteral(":") + minutesAndSeconds : minutesAndSeconds;
}

// Builds the bars and an empty picture area, then lets redraw() fill them in. The camera is not
// opened here but on the first show, when the page has a route that can be found.
WindowsCameraPage::WindowsCameraPage(bool video, std::optional<std::chrono::milliseconds> maxDuration,
                                     Preferences& preferences, QWidget* parent)
    : QWidget(parent), preferences_(preferences), maxDuration_(maxDuration), opening_(new CameraOpening(this)), video_(video) {
    setObjectName("windowsCameraPage");
    connect(opening_, &CameraOpening::changed, this, &WindowsCameraPage::redraw);
    onMediaBackground(this);
    const Theme& theme = Theme::of(this);
    const int gap = theme.metrics.spacing.s;
    // The bar's controls lie on the black page: white, with a pale backing for the chosen mode.
    setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; color: %1; padding: %2px; "
                                 "border-radius: %3px; }"
                                 "QToolButton:checked { background: %4; }"
                                 "QToolButton:disabled { color: %5; }")
                      .arg(FixedRoles::media.ink.name())
                      .arg(gap)
                      .arg(theme.metrics.radius.medium)
                      .arg(FixedRoles::media.highlight.name(QColor::HexArgb), QColor(cameraColours::mutedInk).name(QColor::HexArgb)));

    QVBoxLayout* column = flushColumn(this);

    auto* topBar = new QWidget(this);
    auto* top = new QHBoxLayout(topBar);
    top->setContentsMargins(gap, gap, gap, gap);
    close_ = barButton(QStringLiteral("close"), QStringLiteral("Close the camera"), topBar);
    connect(close_, &QToolButton::clicked, this, &WindowsCameraPage::leave);
    top->addWidget(close_);
    title_ = new QLabel(QStringLiteral("Camera"), topBar);
    title_->setObjectName("cameraTitle");
    theme.text.titleMedium.withColour(FixedRoles::media.ink).applyTo(title_);
    top->addWidget(title_, 1);
    lightButton_ = barButton(QStringLiteral("flash_off"), QString(), topBar);
    connect(lightButton_, &QToolButton::clicked, this, &WindowsCameraPage::toggleLight);
    top->addWidget(lightButton_);
    switch_ = barButton(QStringLiteral("switch_camera"), QString(), topBar);
    connect(switch_, &QToolButton::clicked, this, &WindowsCameraPage::switchCamera);
    top->addWidget(switch_);
    column->addWidget(topBar);

    pictureArea_ = new QWidget(this);
    pictureStack_ = new QStackedLayout(pictureArea_);
    column->addWidget(pictureArea_, 1);

    bottomBar_ = new QWidget(this);
    auto* bottom = new QHBoxLayout(bottomBar_);
    bottom->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.l, theme.metrics.spacing.l,
                               theme.metrics.spacing.l);
    auto* modes = new QWidget(bottomBar_);
    QHBoxLayout* modeRow = flushRow(modes);
    photoMode_ = new QToolButton(modes);
    videoMode_ = new QToolButton(modes);
    for (auto [button, label, icon, wantsVideo] :
         {std::tuple{photoMode_, QStringLiteral("Photo"), QStringLiteral("photo_camera"), false},
          std::tuple{videoMode_, QStringLiteral("Video"), QStringLiteral("videocam"), true}}) {
        button->setText(label);
        button->setAccessibleName(label);
        button->setIcon(VeltoIcons::pixmap(icon, kTopBarIcon / 1.2, FixedRoles::media.ink));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        // The click has already toggled the checkable button when setMode runs, so the marks are
        // right again only after the redraw that follows. The flag is captured by value because
        // the loop variable is gone by the time of a click.
        connect(button, &QToolButton::clicked, this, [this, wantsVideo = wantsVideo] { setMode(wantsVideo); });
        modeRow->addWidget(button);
    }
    modeRow->addStretch();
    bottom->addWidget(modes, 1);
    shutter_ = new CameraShutter(bottomBar_);
    connect(shutter_, &QAbstractButton::clicked, this, &WindowsCameraPage::shutterTapped);
    bottom->addWidget(shutter_);
    // This stretch has the same weight as the modes on the left, which keeps the shutter in the
    // middle of the bar.
    bottom->addStretch(1);
    column->addWidget(bottomBar_);

    redraw();
}

WindowsCameraPage::~WindowsCameraPage() {
    // Undoes what the page has announced outside itself: the recording mark, the open camera and
    // the selfie frame, which is closed only if this page opened it.
    RecordingNow::set(this, false);
    clockTicker_.cancel();
    lengthTimer_.cancel();
    // A light change still waiting out its delay is written now, or it would be lost with the
    // timer. saveLight starts a task that is not owned by this page, so the write is not tied to
    // the page's end.
    if (lightSave_.isActive()) {
        lightSave_.cancel();
        saveLight();
    }
    opening_->stop();
    if (framed_) VeltoSelfieFrame::cameraClosed();
}

void WindowsCameraPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event again when a hidden or minimised window comes back; the flag keeps the
    // settings and the camera from being opened a second time.
    if (opened_) return;
    opened_ = true;
    // A back key or gesture asks the stop question while recording, as Escape does.
    if (Navigator* navigator = Navigator::of(this)) {
        if (Route* route = navigator->routeOf(this)) {
            // The route holds this callback and may outlast the page, hence the guarded pointer.
            route->setBackAction([page = QPointer<WindowsCameraPage>(this)] {
                if (page) page->leave();
            });
        }
    }
    loadLight();
    openCamera();
}

void WindowsCameraPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || Navigator::isBackKey(event)) {
        leave();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WindowsCameraPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (live_) live_->place();
}

void WindowsCameraPage::openCamera(bool lookAgain) {
    // video_ is read when the task starts, so a caller has to set the mode before calling this.
    // The flag is true from lookAgain() and from the retry button of the "No camera found" notice.
    startOwnedTask(this, QStringLiteral("windows camera"), [this, lookAgain] { return opening_->open(video_, lookAgain); });
}

void WindowsCameraPage::lookAgain() { openCamera(true); }

void WindowsCameraPage::leave() {
    // The close button, Escape and the route's back action meet here, so a running recording is
    // not dropped without the question.
    if (recording_) {
        askStop();
        return;
    }
    Navigator::close(this);
}

void WindowsCameraPage::shutterTapped() {
    // One tap means three things: a photo in photo mode, the stop question while recording,
    // otherwise the start of a recording. Taps without an open camera, or while a photo or a stop
    // is still being worked on, do nothing.
    if (!cameraId() || taking_ || stopping_) return;
    if (!video_) takePhoto();
    else if (recording_) askStop();
    else startRecording();
}

void WindowsCameraPage::takePhoto() {
    if (!cameraId() || taking_) return;
    // Set before the task starts, so the redraw shows the shutter as unavailable during the wait.
    // The id is copied for the same wait, as the opening's state can change before the camera
    // answers.
    taking_ = true;
    redraw();
    const int id = *cameraId();
    startOwnedTask(this, QStringLiteral("windows camera"), [this, id]() -> QCoro::Task<> {
        try {
            auto taking = guarded(this, CameraPort::instance().takePicture(id));
            const QString path = co_await taking;
            const QString kept = takeIn(path, QStringLiteral("jpg"));
            taking_ = false;
            Navigator::close(this, QVariant::fromValue(CapturedFile{kept, QStringLiteral("image/jpeg")}));
            co_return;
        } catch (const std::exception& failure) {
            // Reached when taking the picture fails and also when takeIn cannot move it. The page
            // stays open, and the lines below free the shutter for another try.
            NotificationBar::show(this, QStringLiteral("Could not take the photo: ") + QString::fromUtf8(failure.what()));
        }
        taking_ = false;
        redraw();
    });
}

void WindowsCameraPage::startRecording() {
    if (!cameraId() || recording_) return;
    const int id = *cameraId();
    startOwnedTask(this, QStringLiteral("windows camera"), [this, id]() -> QCoro::Task<> {
        try {
            auto starting = guarded(this, CameraPort::instance().startVideoRecording(id));
            co_await starting;
        } catch (const std::exception& failure) {
            NotificationBar::show(this, QStringLiteral("Recording could not start: ") + QString::fromUtf8(failure.what()));
            co_return;
        }
        // Nothing is marked as recording until the camera has confirmed the start, so a failed
        // start has no flags or timers to undo and needs just the banner. The clock and the length
        // limit count from here too, not from the tap.
        RecordingNow::set(this, true);
        recording_ = true;
        startedAt_ = Clock::nowUtc();
        clockTicker_ = Timer::periodic(kClockEvery, [this] { redraw(); }, this);
        // Reaching the limit saves the recording, since discard is false by default.
        if (maxDuration_) lengthTimer_ = Timer::singleShot(*maxDuration_, [this] { stopRecording(); }, this);
        redraw();
    });
}

void WindowsCameraPage::stopRecording(bool discard) {
    // Called by the length timer and by both answers of the stop question; stopping_ lets only the
    // first of them through.
    if (!cameraId() || !recording_ || stopping_) return;
    clockTicker_.cancel();
    lengthTimer_.cancel();
    // True only when the length limit runs out while the question is still up: askStop clears the
    // flag before it acts on an answer. Clearing it here as well allows a later recording to ask
    // again.
    if (questionOpen_) {
        questionOpen_ = false;
        // The question's own route: a menu or a sheet opened over it stays.
        if (question_) Navigator::close(question_);
    }
    // recording_ stays true until the file is dealt with, so the mode and the camera cannot be
    // changed meanwhile, while stopping_ blocks the shutter and a second stop.
    stopping_ = true;
    RecordingNow::set(this, false);
    redraw();
    const int id = *cameraId();
    startOwnedTask(this, QStringLiteral("windows camera"), [this, id, discard]() -> QCoro::Task<> {
        try {
            QString path;
            std::optional<QString> cutShort;
            // The inner try catches only a recording that ended early, which still has a file to
            // keep or delete. Other failures pass on to the outer catch, where there is no file to
            // hand over.
            try {
                auto stopping = guarded(this, CameraPort::instance().stopVideoRecording(id));
                path = co_await stopping;
            } catch (const RecordingCutShort& cut) {
                // What was written before the recording stopped plays: it is handed on as a
                // whole recording would be, and the banner says it ends early.
                path = cut.path();
                cutShort = QString::fromUtf8(cut.what());
            }
            if (discard) {
                // A file that cannot be deleted is only logged; the page still closes without a
                // result, as the member chose.
                if (!QFile::remove(path)) debugLine(QStringLiteral("windows camera: the recording could not be deleted"));
                recording_ = false;
                Navigator::close(this);
                co_return;
            }
            const QString kept = takeIn(path, QStringLiteral("mp4"));
            // stopping_ is left set on purpose of the closing page: a late tap on the shutter is
            // still refused after recording_ has been cleared.
            recording_ = false;
            if (cutShort) NotificationBar::show(this, *cutShort);
            Navigator::close(this, QVariant::fromValue(CapturedFile{kept, QStringLiteral("video/mp4")}));
            co_return;
        } catch (const std::exception& failure) {
            NotificationBar::show(this, QStringLiteral("The recording could not be kept: ") + QString::fromUtf8(failure.what()));
        }
        // Only a failure gets here, because both good endings return above. With the flags cleared
        // and the start time gone the clock reads "00:00" again and the page can record anew.
        recording_ = false;
        stopping_ = false;
        startedAt_.reset();
        redraw();
    });
}

void WindowsCameraPage::askStop() {
    if (questionOpen_) return;
    // Set before the task starts, so a second back key or shutter tap cannot put up another
    // question. The callback stores the question for stopRecording, which may have to close it
    // from outside.
    questionOpen_ = true;
    startOwnedTask(this, QStringLiteral("windows camera"), [this]() -> QCoro::Task<> {
        auto asking = guarded(this, askStopRecording(this, true, [this](QWidget* question) { question_ = question; }));
        const StopChoice choice = co_await asking;
        questionOpen_ = false;
        // The recording may have ended while the question was up, through the length limit or a
        // failure. If it is still being stopped, stopRecording turns the answer away by itself.
        if (!recording_) co_return;
        if (choice == StopChoice::save) stopRecording();
        else if (choice == StopChoice::discard) stopRecording(true);
    });
}

void WindowsCameraPage::switchCamera() {
    // With a single camera the next one would be the same, and a switch during a recording would
    // pull the camera away from under it.
    if (recording_ || opening_->cameras().size() <= 1) return;
    opening_->chooseNext();
    openCamera();
}

void WindowsCameraPage::setMode(bool video) {
    // A refused change still redraws. Tapping Photo in photo mode, for instance, has just
    // unchecked that button, and without the redraw neither mode would look chosen.
    if (video == video_ || recording_) {
        redraw();
        return;
    }
    video_ = video;
    // A camera opened for photos has no microphone: a new video mode tries it again.
    if (video) opening_->trySoundAgain();
    openCamera();
}

void WindowsCameraPage::toggleLight() {
    // Turning the light off stores its level for the next time: 0.7 becomes level 0 with lastLevel
    // 0.7, and the next tap brings 0.7 back.
    if (light_.level > 0) {
        light_.lastLevel = light_.level;
        light_.level = 0;
    } else {
        light_.level = light_.lastLevel;
    }
    rememberLight();
}

void WindowsCameraPage::setLightLevel(double level) {
    light_.level = level;
    // A level of zero is not remembered, or the light button would later "turn on" a dark light.
    if (level > 0) light_.lastLevel = level;
    rememberLight();
}

void WindowsCameraPage::setLightTone(double tone) {
    light_.tone = tone;
    rememberLight();
}

void WindowsCameraPage::rememberLight() {
    // The screen follows at once while the write waits 400 ms, so that dragging a control does not
    // have to mean a write per step. The destructor writes a change that is still waiting.
    lightSave_ = Timer::singleShot(kLightSaveAfter, [this] { saveLight(); }, this);
    redraw();
}

void WindowsCameraPage::saveLight() {
    startTask(QStringLiteral("selfie light"), SelfieLight::save(preferences_, light_));
}

void WindowsCameraPage::loadLight() {
    startOwnedTask(this, QStringLiteral("selfie light"), [this]() -> QCoro::Task<> {
        auto loading = guarded(this, SelfieLight::load(preferences_));
        const LightSetting stored = co_await loading;
        // Loading runs beside the opening of the camera, so the member can reach the light button
        // before the stored values arrive.
        light_.tone = stored.tone;
        light_.lastLevel = stored.lastLevel;
        // A light the member already turned on keeps its level.
        if (light_.level <= 0) light_.level = stored.level;
        redraw();
    });
}

QString WindowsCameraPage::clockText() const {
    // No start time means no recording yet, or one that failed to be kept.
    if (!startedAt_) return cameraClock(std::chrono::milliseconds(0));
    return cameraClock(std::chrono::milliseconds(Clock::nowUtc().millis() - startedAt_->millis()));
}

// Builds the card shown in place of the picture when there is no camera or it would not open.
// again is what the retry button hands to openCamera; privacyButton adds the way to the Windows
// settings. The card sits in a scroll area, so long text in a low window can still be read.
QWidget* WindowsCameraPage::notice(const QString& icon, const QString& title, const QString& text, bool privacyButton,
                                   bool again) {
    const Theme& theme = Theme::of(this);
    auto* scroll = new QScrollArea(pictureArea_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The second selector reaches the holder inside the viewport; without it the black page would
    // not show through behind the card.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* holder = new QWidget(scroll);
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(theme.metrics.spacing.xl, theme.metrics.spacing.xl, theme.metrics.spacing.xl,
                              theme.metrics.spacing.xl);
    auto* card = new QWidget(holder);
    card->setObjectName("cameraNotice");
    card->setMaximumWidth(kNoticeWidth);
    auto* column = new QVBoxLayout(card);
    column->setSpacing(theme.metrics.spacing.m);
    column->addWidget(new VeltoIcon(icon, kNoticeIcon, FixedRoles::media.ink, card), 0, Qt::AlignHCenter);
    auto* heading = new QLabel(title, card);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    theme.text.titleMedium.withColour(FixedRoles::media.ink).applyTo(heading);
    column->addWidget(heading);
    auto* words = new QLabel(text, card);
    words->setAlignment(Qt::AlignCenter);
    words->setWordWrap(true);
    theme.text.bodyMedium.withColour(QColor(cameraColours::mutedInk)).applyTo(words);
    column->addWidget(words);
    // The buttons sit in a centred column, so a narrow card needs no more room across.
    auto* buttonRow = new QWidget(card);
    QVBoxLayout* buttons = flushColumn(buttonRow, theme.metrics.spacing.s);
    if (privacyButton) {
        auto* privacy = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Camera privacy settings"),
                                        QStringLiteral("settings"), buttonRow);
        connect(privacy, &QPushButton::clicked, this, [this] {
            if (!UrlOpener::open(QUrl(privacySettings)))
                NotificationBar::show(this, QStringLiteral("Could not open ") + privacySettings);
        });
        buttons->addWidget(privacy, 0, Qt::AlignHCenter);
    }
    auto* retry = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Try again"), QStringLiteral("refresh"), buttonRow);
    connect(retry, &QPushButton::clicked, this, [this, again] {
        openCamera(again);
    });
    buttons->addWidget(retry, 0, Qt::AlignHCenter);
    column->addWidget(buttonRow);
    // Centred in a row rather than aligned, so its wrapped words get the height they need.
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    // Weights of 1, 100 and 1 give a narrow window's width almost wholly to the card; in a wide
    // one the card stops at 480 and the side stretches share the rest.
    row->addWidget(card, 100);
    row->addStretch(1);
    outer->addStretch();
    outer->addLayout(row);
    outer->addStretch();
    scroll->setWidget(holder);
    return scroll;
}

void WindowsCameraPage::showPicture(QWidget* shown) {
    pictureStack_->addWidget(shown);
    pictureStack_->setCurrentWidget(shown);
    // The old part goes only after the new one is current, and by deleteLater, because the call
    // may come from a button or control inside it whose signal is still being handled.
    if (shownPart_) shownPart_->deleteLater();
    shownPart_ = shown;
}

// Brings the whole page in line with the current state. It can be called at any time and often, as
// the clock does during a recording, because widgets are rebuilt only when the kind of picture
// changes.
void WindowsCameraPage::redraw() {
    const bool several = opening_->cameras().size() > 1;
    const std::optional<int> cameraId = opening_->cameraId();
    const std::optional<QSize> previewSize = opening_->previewSize();
    const std::optional<QString>& openError = opening_->openError();
    const bool noCamera = opening_->noCamera();
    // No camera, no error and no finding that there is none: the answer is still awaited, and
    // switching is held back until it comes.
    const bool openingNow = !cameraId && !openError && !noCamera;
    title_->setText(several ? opening_->chosen().name : QStringLiteral("Camera"));
    const bool lit = light_.level > 0;
    lightButton_->setVisible(cameraId.has_value());
    const QString lightTip = lit ? QStringLiteral("Turn the light off") : QStringLiteral("Light: the screen white around the picture");
    lightButton_->setToolTip(lightTip);
    lightButton_->setAccessibleName(lightTip);
    lightButton_->setIcon(VeltoIcons::pixmap(lit ? QStringLiteral("flash_on") : QStringLiteral("flash_off"), kTopBarIcon,
                                             lit ? QColor(cameraColours::amber) : FixedRoles::media.ink));
    switch_->setVisible(several);
    if (several) {
        const QString tip = QStringLiteral("Switch to ") + opening_->next().name;
        switch_->setToolTip(tip);
        switch_->setAccessibleName(tip);
    }
    switch_->setEnabled(!recording_ && !openingNow);

    // While recording, back asks the stop question instead of leaving.
    if (Navigator* navigator = Navigator::of(this))
        if (Route* route = navigator->routeOf(this)) route->setRefusesBack(recording_);
    bottomBar_->setVisible(!noCamera);
    photoMode_->setChecked(!video_);
    videoMode_->setChecked(video_);
    photoMode_->setEnabled(!recording_);
    videoMode_->setEnabled(!recording_);
    shutter_->setLook(video_, recording_, cameraId.has_value() && !taking_ && !stopping_);
    // The selfie frame shows while the camera looks at the member and the screen is not lit.
    const bool framed = cameraId && !lit && CameraSettings::instance().selfieFrame();
    // Acts on changes only, so opened and closed calls come in pairs however often the page
    // redraws.
    if (framed != framed_) {
        framed_ = framed;
        if (framed) VeltoSelfieFrame::cameraOpened();
        else VeltoSelfieFrame::cameraClosed();
    }

    // The picture area changes what it shows only when its kind changes.
    const QString kind = noCamera ? QStringLiteral("none")
                         : openError ? QStringLiteral("error")
                         : (!cameraId || !previewSize) ? QStringLiteral("opening")
                                                         : QStringLiteral("live %1").arg(*cameraId);
    if (!shownPart_ || shownPart_->property("kind").toString() != kind) {
        // Cleared first, because showPicture is about to delete the old view; otherwise the last
        // line here or a resize could reach it after its end.
        live_ = nullptr;
        QWidget* shown = nullptr;
        if (noCamera) {
            shown = notice(QStringLiteral("videocam_off"), QStringLiteral("No camera found"),
                           QStringLiteral("Plug in a webcam, or turn on the one built into this computer, then try again."),
                           false, true);
        } else if (openError) {
            shown = notice(QStringLiteral("no_photography"), QStringLiteral("The camera could not be opened"),
                           *openError +
                               QStringLiteral("\n\nAnother app may be using it, or Windows may not let apps use the camera: "
                                              "see Privacy & security > Camera in Windows Settings."),
                           true, false);
        } else if (!cameraId || !previewSize) {
            shown = new QWidget(pictureArea_);
            auto* centred = new QVBoxLayout(shown);
            centred->addWidget(new BusySpinner(kNoticeIcon, kSpinnerStroke, FixedRoles::media.ink, shown), 0,
                               Qt::AlignCenter);
        } else {
            live_ = new CameraLiveView(
                *cameraId, *previewSize, light_, [this](double level) { setLightLevel(level); },
                [this](double tone) { setLightTone(tone); }, pictureArea_);
            shown = live_;
        }
        shown->setProperty("kind", kind);
        showPicture(shown);
    }
    // Runs for a view just built and for one that stayed, and is how the light, the recording
    // state and the clock reach it.
    if (live_) live_->setShown(light_, recording_, clockText());
}

QCoro::Task<std::optional<CapturedFile>> captureWithCamera(QWidget* context, bool video,
                                                           std::optional<std::chrono::milliseconds> maxDuration) {
    Navigator* navigator = Navigator::of(context);
    // Without a navigator there is nowhere to show the page, which the caller sees as no capture.
    if (!navigator) co_return std::nullopt;
    auto route = PageRoute::of(
        [video, maxDuration] {
            return RouteRegistry::wrap([video, maxDuration](QWidget* parent) -> QWidget* {
                auto* page = new WindowsCameraPage(video, maxDuration, Preferences::instance());
                return new VeltoSelfieFrame(page, std::nullopt, std::nullopt, parent);
            });
        },
        RouteSettings{QStringLiteral("camera capture"), {}});
    route->setFullScreen(true);
    // Suspends until the page's route closes. Only a kept photo or video closes it with a
    // CapturedFile; leaving or discarding passes no value. The context is not touched after this
    // point, so it need not outlive the wait.
    auto pushing = navigator->push<CapturedFile>(std::move(route));
    co_return co_await pushing;
}

}  // namespace velto

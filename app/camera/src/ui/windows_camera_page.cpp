#include "camera/src/ui/windows_camera_page.h"

#include "camera/src/ui/camera_colours.h"
#include "camera_roll/src/camera_settings.h"
#include "camera/src/ui/camera_light.h"
#include "camera/src/ui/camera_preview.h"
#include "camera/src/ui/camera_shutter.h"
#include "camera/src/ui/capture_parts.h"
#include "camera/src/ui/stop_question.h"
#include "platform/src/app_folders.h"
#include "platform/src/preferences.h"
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
#include "ui/src/notification_bar.h"
#include "ui/src/overlays/velto_selfie_frame.h"
#include "ui/src/recording_indicators.h"
#include "ui/src/url_opener.h"
#include "ui/src/velto_button.h"
#include "ui/src/velto_icons.h"
#include "toolkit/src/ui/flush_layouts.h"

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
#include <stdexcept>

namespace velto {

namespace {

constexpr std::chrono::seconds kOpenLimit{15};
constexpr std::chrono::milliseconds kClockEvery{500};
constexpr std::chrono::milliseconds kLightSaveAfter{400};
constexpr int kNoticeWidth = 480;
constexpr int kNoticeIcon = 48;
constexpr int kSliderWidth = 420;
constexpr int kOverlayInset = 12;
constexpr int kSliderBottom = 8;
constexpr int kSpinnerStroke = 4;
constexpr int kTopBarIcon = 24;
constexpr int kPillRadius = 16;

const QString privacySettings = QStringLiteral("ms-settings:privacy-webcam");
const QString noMicrophone = QStringLiteral("No microphone could be opened: videos will have no sound.");

// Relays the end of the camera's start into `ready`, which the initialised event completes.
QCoro::Task<> relayFailure(int id, std::shared_ptr<Completion<QSize>> ready) {
    try {
        auto starting = CameraPort::instance().initialize(id);
        co_await starting;
    } catch (...) {
        ready->fail(std::current_exception());
    }
}

// Moves the component's file into the camera folder under the time in microseconds.
QString takeIn(const QString& path, const QString& extension) {
    const QString folder = AppFolders::temporaryChild(QStringLiteral("camera"));
    if (folder.isEmpty()) throw std::runtime_error("The camera folder could not be made.");
    const QString target =
        QDir(folder).filePath(QStringLiteral("%1.%2").arg(Clock::nowUtc().micros()).arg(extension));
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

QString cameraClock(std::chrono::milliseconds elapsed) {
    const qint64 seconds = std::max<qint64>(0, elapsed.count() / 1000);
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg((seconds / 60) % 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QStringLiteral(":") + minutesAndSeconds : minutesAndSeconds;
}

WindowsCameraPage::WindowsCameraPage(bool video, std::optional<std::chrono::milliseconds> maxDuration,
                                     Preferences& preferences, QWidget* parent)
    : QWidget(parent), preferences_(preferences), maxDuration_(maxDuration), video_(video) {
    setObjectName("windowsCameraPage");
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
        connect(button, &QToolButton::clicked, this, [this, wantsVideo = wantsVideo] { setMode(wantsVideo); });
        modeRow->addWidget(button);
    }
    modeRow->addStretch();
    bottom->addWidget(modes, 1);
    shutter_ = new CameraShutter(bottomBar_);
    connect(shutter_, &QAbstractButton::clicked, this, &WindowsCameraPage::shutterTapped);
    bottom->addWidget(shutter_);
    bottom->addStretch(1);
    column->addWidget(bottomBar_);

    redraw();
}

WindowsCameraPage::~WindowsCameraPage() {
    RecordingNow::set(this, false);
    clockTicker_.cancel();
    lengthTimer_.cancel();
    if (lightSave_.isActive()) {
        lightSave_.cancel();
        saveLight();
    }
    ++generation_;
    closeCamera();
    if (framed_) VeltoSelfieFrame::cameraClosed();
}

void WindowsCameraPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (opened_) return;
    opened_ = true;
    // A back key or gesture asks the stop question while recording, as Escape does.
    if (Navigator* navigator = Navigator::of(this)) {
        if (Route* route = navigator->routeOf(this)) {
            route->setBackAction([page = QPointer<WindowsCameraPage>(this)] {
                if (page) page->leave();
            });
        }
    }
    loadLight();
    startOwnedTask(this, QStringLiteral("windows camera"), [this] { return openCamera(); });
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
    placeOverlays();
}

QCoro::Task<> WindowsCameraPage::openCamera(bool lookAgain) {
    const int mine = ++generation_;
    // The camera's start is awaited unguarded, so that a camera made for a page that went away
    // is still disposed; after it only a page that is still there is touched.
    QPointer<WindowsCameraPage> alive(this);
    closeCamera();
    openError_.reset();
    noCamera_ = false;
    previewSize_.reset();
    redraw();
    try {
        if (cameras_.isEmpty() || lookAgain) {
            auto listing = guarded(this, CameraPort::instance().availableCameras());
            cameras_ = co_await listing;
            if (generation_ != mine) co_return;
        }
        if (cameras_.isEmpty()) {
            noCamera_ = true;
            redraw();
            co_return;
        }
        const CameraDevice device = cameras_.at(cameraIndex_ % cameras_.size());
        const bool sound = video_ && withSound_;
        std::optional<Opened> opened;
        std::exception_ptr soundFailure;
        try {
            auto starting = startCamera(device, sound);
            opened = co_await starting;
        } catch (...) {
            if (!sound) throw;
            soundFailure = std::current_exception();
        }
        if (!opened) {
            // A camera with a microphone that failed: the same camera without sound.
            auto starting = startCamera(device, false);
            opened = co_await starting;
            if (alive) {
                withSound_ = false;
                NotificationBar::show(this, noMicrophone);
            }
        }
        if (!alive || generation_ != mine) {
            startTask(QStringLiteral("windows camera"), disposeQuietly(opened->id, QStringLiteral("windows camera")));
            co_return;
        }
        cameraId_ = opened->id;
        previewSize_ = opened->previewSize;
        redraw();
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        if (!alive || generation_ != mine) co_return;
        openError_ = failureText(std::current_exception());
        redraw();
    }
}

QCoro::Task<WindowsCameraPage::Opened> WindowsCameraPage::startCamera(CameraDevice device, bool sound) {
    CameraPort& port = CameraPort::instance();
    const int id = port.createCamera(device, MediaSettings{ResolutionPreset::veryHigh, sound});
    auto ready = std::make_shared<Completion<QSize>>();
    auto listening = QObject::connect(&port, &CameraPort::initialised, &port, [ready, id](int shown, QSize size) {
        if (shown == id) ready->complete(size);
    });
    std::exception_ptr failure;
    QSize size;
    try {
        relayFailure(id, ready);
        auto waiting = ready->wait(kOpenLimit);
        size = co_await waiting;
    } catch (...) {
        failure = std::current_exception();
    }
    QObject::disconnect(listening);
    if (failure) {
        startTask(QStringLiteral("windows camera"), disposeQuietly(id, QStringLiteral("windows camera")));
        std::rethrow_exception(failure);
    }
    co_return Opened{id, size};
}

void WindowsCameraPage::closeCamera() {
    if (!cameraId_) return;
    const int id = *cameraId_;
    cameraId_.reset();
    startTask(QStringLiteral("windows camera"), disposeQuietly(id, QStringLiteral("windows camera")));
}

void WindowsCameraPage::lookAgain() {
    startOwnedTask(this, QStringLiteral("windows camera"), [this] { return openCamera(true); });
}

void WindowsCameraPage::leave() {
    if (recording_) {
        askStop();
        return;
    }
    Navigator::close(this);
}

void WindowsCameraPage::shutterTapped() {
    if (!cameraId_ || taking_ || stopping_) return;
    if (!video_) takePhoto();
    else if (recording_) askStop();
    else startRecording();
}

void WindowsCameraPage::takePhoto() {
    if (!cameraId_ || taking_) return;
    taking_ = true;
    redraw();
    const int id = *cameraId_;
    startOwnedTask(this, QStringLiteral("windows camera"), [this, id]() -> QCoro::Task<> {
        try {
            auto taking = guarded(this, CameraPort::instance().takePicture(id));
            const QString path = co_await taking;
            const QString kept = takeIn(path, QStringLiteral("jpg"));
            taking_ = false;
            Navigator::close(this, QVariant::fromValue(CapturedFile{kept, QStringLiteral("image/jpeg")}));
            co_return;
        } catch (const OwnerGone&) {
            throw;
        } catch (const std::exception& failure) {
            NotificationBar::show(this, QStringLiteral("Could not take the photo: ") + QString::fromUtf8(failure.what()));
        }
        taking_ = false;
        redraw();
    });
}

void WindowsCameraPage::startRecording() {
    if (!cameraId_ || recording_) return;
    const int id = *cameraId_;
    startOwnedTask(this, QStringLiteral("windows camera"), [this, id]() -> QCoro::Task<> {
        try {
            auto starting = guarded(this, CameraPort::instance().startVideoRecording(id));
            co_await starting;
        } catch (const OwnerGone&) {
            throw;
        } catch (const std::exception& failure) {
            NotificationBar::show(this, QStringLiteral("Recording could not start: ") + QString::fromUtf8(failure.what()));
            co_return;
        }
        RecordingNow::set(this, true);
        recording_ = true;
        startedAt_ = Clock::nowUtc();
        clockTicker_ = Timer::periodic(kClockEvery, [this] { redraw(); }, this);
        if (maxDuration_) lengthTimer_ = Timer::singleShot(*maxDuration_, [this] { stopRecording(); }, this);
        redraw();
    });
}

void WindowsCameraPage::stopRecording(bool discard) {
    if (!cameraId_ || !recording_ || stopping_) return;
    clockTicker_.cancel();
    lengthTimer_.cancel();
    if (questionOpen_) {
        questionOpen_ = false;
        // The question's own route: a menu or a sheet opened over it stays.
        if (question_) Navigator::close(question_);
    }
    stopping_ = true;
    RecordingNow::set(this, false);
    redraw();
    const int id = *cameraId_;
    startOwnedTask(this, QStringLiteral("windows camera"), [this, id, discard]() -> QCoro::Task<> {
        try {
            auto stopping = guarded(this, CameraPort::instance().stopVideoRecording(id));
            const QString path = co_await stopping;
            if (discard) {
                if (!QFile::remove(path)) debugLine(QStringLiteral("windows camera: the recording could not be deleted"));
                recording_ = false;
                Navigator::close(this);
                co_return;
            }
            const QString kept = takeIn(path, QStringLiteral("mp4"));
            recording_ = false;
            Navigator::close(this, QVariant::fromValue(CapturedFile{kept, QStringLiteral("video/mp4")}));
            co_return;
        } catch (const OwnerGone&) {
            throw;
        } catch (const std::exception& failure) {
            NotificationBar::show(this, QStringLiteral("The recording could not be kept: ") + QString::fromUtf8(failure.what()));
        }
        recording_ = false;
        stopping_ = false;
        startedAt_.reset();
        redraw();
    });
}

void WindowsCameraPage::askStop() {
    if (questionOpen_) return;
    questionOpen_ = true;
    startOwnedTask(this, QStringLiteral("windows camera"), [this]() -> QCoro::Task<> {
        auto asking = guarded(this, askStopRecording(this, true, [this](QWidget* question) { question_ = question; }));
        const StopChoice choice = co_await asking;
        questionOpen_ = false;
        if (!recording_) co_return;
        if (choice == StopChoice::save) stopRecording();
        else if (choice == StopChoice::discard) stopRecording(true);
    });
}

void WindowsCameraPage::switchCamera() {
    if (recording_ || cameras_.size() <= 1) return;
    cameraIndex_ = (cameraIndex_ + 1) % int(cameras_.size());
    startOwnedTask(this, QStringLiteral("windows camera"), [this] { return openCamera(); });
}

void WindowsCameraPage::setMode(bool video) {
    if (video == video_ || recording_) {
        redraw();
        return;
    }
    video_ = video;
    // A camera opened for photos has no microphone: a new video mode tries it again.
    if (video) withSound_ = true;
    startOwnedTask(this, QStringLiteral("windows camera"), [this] { return openCamera(); });
}

void WindowsCameraPage::toggleLight() {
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
    if (level > 0) light_.lastLevel = level;
    rememberLight();
}

void WindowsCameraPage::setLightTone(double tone) {
    light_.tone = tone;
    rememberLight();
}

void WindowsCameraPage::rememberLight() {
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
        light_.tone = stored.tone;
        light_.lastLevel = stored.lastLevel;
        // A light the member already turned on keeps its level.
        if (light_.level <= 0) light_.level = stored.level;
        redraw();
    });
}

QString WindowsCameraPage::clockText() const {
    if (!startedAt_) return cameraClock(std::chrono::milliseconds(0));
    return cameraClock(std::chrono::milliseconds(Clock::nowUtc().millis() - startedAt_->millis()));
}

QWidget* WindowsCameraPage::notice(const QString& icon, const QString& title, const QString& text, bool privacyButton,
                                   bool again) {
    const Theme& theme = Theme::of(this);
    auto* scroll = new QScrollArea(pictureArea_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
        startOwnedTask(this, QStringLiteral("windows camera"), [this, again] { return openCamera(again); });
    });
    buttons->addWidget(retry, 0, Qt::AlignHCenter);
    column->addWidget(buttonRow);
    // Centred in a row rather than aligned, so its wrapped words get the height they need.
    auto* row = new QHBoxLayout();
    row->addStretch(1);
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
    if (shownPart_) shownPart_->deleteLater();
    shownPart_ = shown;
}

void WindowsCameraPage::redraw() {
    const bool several = cameras_.size() > 1;
    const bool openingNow = !cameraId_ && !openError_ && !noCamera_;
    title_->setText(several ? cameras_.at(cameraIndex_ % cameras_.size()).name : QStringLiteral("Camera"));
    const bool lit = light_.level > 0;
    lightButton_->setVisible(cameraId_.has_value());
    const QString lightTip = lit ? QStringLiteral("Turn the light off") : QStringLiteral("Light: the screen white around the picture");
    lightButton_->setToolTip(lightTip);
    lightButton_->setAccessibleName(lightTip);
    lightButton_->setIcon(VeltoIcons::pixmap(lit ? QStringLiteral("flash_on") : QStringLiteral("flash_off"), kTopBarIcon,
                                             lit ? QColor(cameraColours::amber) : FixedRoles::media.ink));
    switch_->setVisible(several);
    if (several) {
        const QString tip = QStringLiteral("Switch to ") + cameras_.at((cameraIndex_ + 1) % cameras_.size()).name;
        switch_->setToolTip(tip);
        switch_->setAccessibleName(tip);
    }
    switch_->setEnabled(!recording_ && !openingNow);

    // While recording, back asks the stop question instead of leaving.
    if (Navigator* navigator = Navigator::of(this))
        if (Route* route = navigator->routeOf(this)) route->setRefusesBack(recording_);
    bottomBar_->setVisible(!noCamera_);
    photoMode_->setChecked(!video_);
    videoMode_->setChecked(video_);
    photoMode_->setEnabled(!recording_);
    videoMode_->setEnabled(!recording_);
    shutter_->setLook(video_, recording_, cameraId_.has_value() && !taking_ && !stopping_);
    // The selfie frame shows while the camera looks at the member and the screen is not lit.
    const bool framed = cameraId_ && !lit && CameraSettings::instance().selfieFrame();
    if (framed != framed_) {
        framed_ = framed;
        if (framed) VeltoSelfieFrame::cameraOpened();
        else VeltoSelfieFrame::cameraClosed();
    }

    // The picture area changes what it shows only when its kind changes.
    const QString kind = noCamera_ ? QStringLiteral("none")
                         : openError_ ? QStringLiteral("error")
                         : (!cameraId_ || !previewSize_) ? QStringLiteral("opening")
                                                           : QStringLiteral("live %1").arg(*cameraId_);
    if (!shownPart_ || shownPart_->property("kind").toString() != kind) {
        live_ = nullptr;
        preview_ = nullptr;
        whiteBars_ = nullptr;
        slider_ = nullptr;
        pill_ = nullptr;
        QWidget* shown = nullptr;
        if (noCamera_) {
            shown = notice(QStringLiteral("videocam_off"), QStringLiteral("No camera found"),
                           QStringLiteral("Plug in a webcam, or turn on the one built into this computer, then try again."),
                           false, true);
        } else if (openError_) {
            shown = notice(QStringLiteral("no_photography"), QStringLiteral("The camera could not be opened"),
                           *openError_ +
                               QStringLiteral("\n\nAnother app may be using it, or Windows may not let apps use the camera: "
                                              "see Privacy & security > Camera in Windows Settings."),
                           true, false);
        } else if (!cameraId_ || !previewSize_) {
            shown = new QWidget(pictureArea_);
            auto* centred = new QVBoxLayout(shown);
            centred->addWidget(new BusySpinner(kNoticeIcon, kSpinnerStroke, FixedRoles::media.ink, shown), 0,
                               Qt::AlignCenter);
        } else {
            live_ = new QWidget(pictureArea_);
            preview_ = new CameraPreview(*cameraId_, *previewSize_, live_);
            whiteBars_ = new WhiteBarsView(live_);
            slider_ = new LightSlider(
                light_.level, [this](double level) { setLightLevel(level); }, light_.tone,
                [this](double tone) { setLightTone(tone); }, live_);
            pill_ = new QLabel(live_);
            pill_->setObjectName("recordingPill");
            pill_->setTextFormat(Qt::RichText);
            pill_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; padding: %4px; }")
                                     .arg(QColor(cameraColours::recordingPill).name(QColor::HexArgb),
                                          FixedRoles::media.ink.name())
                                     .arg(kPillRadius)
                                     .arg(Theme::of(this).metrics.spacing.s));
            shown = live_;
        }
        shown->setProperty("kind", kind);
        showPicture(shown);
    }
    if (live_) {
        whiteBars_->setVisible(lit);
        slider_->setLight(light_.level, light_.tone);
        pill_->setVisible(recording_);
        pill_->setText(QStringLiteral("<span style=\"color: %1\">\u25CF</span> %2")
                           .arg(QColor(cameraColours::record).name(), clockText()));
        placeOverlays();
    }
}

void WindowsCameraPage::placeOverlays() {
    if (!live_) return;
    const QRect area = live_->rect();
    preview_->setGeometry(area);
    whiteBars_->setGeometry(area);
    whiteBars_->setLight(preview_->shownRect().size(), light_.level, SelfieLight::colour(light_.tone));
    const int sliderWidth = std::min(kSliderWidth, area.width() - 2 * kOverlayInset);
    const int sliderHeight = slider_->sizeHint().height();
    slider_->setGeometry((area.width() - sliderWidth) / 2, area.height() - kSliderBottom - sliderHeight, sliderWidth,
                         sliderHeight);
    const QSize pillSize = pill_->sizeHint();
    pill_->setGeometry((area.width() - pillSize.width()) / 2, kOverlayInset, pillSize.width(), pillSize.height());
    preview_->lower();
    whiteBars_->raise();
    slider_->raise();
    pill_->raise();
}

QCoro::Task<std::optional<CapturedFile>> captureWithCamera(QWidget* context, bool video,
                                                           std::optional<std::chrono::milliseconds> maxDuration) {
    Navigator* navigator = Navigator::of(context);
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
    auto pushing = navigator->push<CapturedFile>(std::move(route));
    co_return co_await pushing;
}

}  // namespace velto

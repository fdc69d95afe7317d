#include "chat_advanced/src/ui/call_page.h"

#include "chat_advanced/src/services/calls/velto_calls.h"
#include "chat_advanced/src/ui/call_colours.h"
#include "chat_advanced/src/ui/call_more_sheet.h"
#include "toolkit/src/fixed_roles.h"
#include "chat_advanced/src/ui/call_route_line.h"
#include "chat_advanced/src/ui/call_screens.h"
#include "chat_advanced/src/ui/call_self_view.h"
#include "chat_advanced/src/ui/call_video_view.h"
#include "chat_advanced/src/ui/call_words.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/page_task.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/notification_bar.h"
#include "ui/src/velto_icons.h"
#include "ui/src/velto_dialog.h"
#include "ui/src/velto_menu_sheet.h"
#include "ui/src/velto_pulse.h"

#include <QAccessible>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {

bool pushed = false;

const QString closeWord = QStringLiteral("Close");
const QString leaveVoicemailWords = QStringLiteral("Leave a voicemail");

// The rounded box the call controls stand in.
class ControlsBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(callColours::controlsBox));
        painter.drawRoundedRect(rect(), 24, 24);
    }
};

// The white-bordered red bar that says who records.
class RecordingBar : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(FixedRoles::media.ink, 2));
            painter.setBrush(QColor::fromRgba(callColours::recordingBar));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
            painter.setPen(Qt::NoPen);
            painter.setBrush(FixedRoles::media.ink);
            const int side = 10;
            painter.drawEllipse(QRectF(contentsMargins().left() - side - 6, (height() - side) / 2.0, side, side));
        }
        QLabel::paintEvent(event);
    }
};

// A "You are muted" pill: black, deep red edge, a crossed microphone and bold white words.
class MutedPill : public QWidget {
public:
    MutedPill(const QString& words, QWidget* parent) : QWidget(parent) {
        const Theme& theme = Theme::of(parent);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.xs, theme.metrics.spacing.m,
                                theme.metrics.spacing.xs);
        row->setSpacing(theme.metrics.spacing.xs);
        row->addWidget(new VeltoIcon(QStringLiteral("mic_off"), 18, FixedRoles::media.ink, this));
        auto* text = new QLabel(words, this);
        theme.text.labelLarge.withWeight(700).withColour(FixedRoles::media.ink).applyTo(text);
        row->addWidget(text);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(callColours::mutedEdge), 1.5));
        painter.setBrush(QColor::fromRgba(callColours::mutedPill));
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
};

QLabel* whiteLabel(const TextStyle& style, QRgb ink, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    style.withColour(QColor::fromRgba(ink)).applyTo(label);
    return label;
}

}  // namespace

void registerCallPages() {
    RouteRegistry::add(callPages::call, [](const RouteSettings&, QWidget* parent) { return new CallPage(parent); });
}

ValueNotifier<bool>& CallPage::showing() {
    static ValueNotifier<bool> notifier(false);
    return notifier;
}

QCoro::Task<> showCallPage(const QWidget* context) {
    if (pushed) co_return;
    QPointer<Navigator> navigator = context ? Navigator::of(context) : Navigator::root();
    if (!navigator) co_return;
    VeltoCalls& calls = CallScreens::calls();
    pushed = true;
    CallPage::showing().setValue(true);
    const auto gone = [&calls] {
        pushed = false;
        CallPage::showing().setValue(false);
        calls.reset();
    };
    try {
        auto pushing = RouteRegistry::push(navigator, callPages::call);
        co_await pushing;
    } catch (...) {
        gone();
        throw;
    }
    gone();
    if (!calls.inProgress() || !navigator) co_return;
    const QString words = QStringLiteral("Still on the call with ") + calls.state().peerName + u'.';
    NotificationBar::show(navigator, words,
                          {.actions = {{QStringLiteral("Return"), [] { startTask(QStringLiteral("call page"), showCallPage()); }},
                                       {QStringLiteral("Hang up"), [&calls] { calls.hangUp(); }}}});
}

QCoro::Task<> declineWithMessage(const QWidget* context) {
    QPointer<const QWidget> still(context);
    VeltoCalls& calls = CallScreens::calls();
    const CallState state = calls.state();
    const QString name = nameOr(state.peerName, QStringLiteral("them"));
    const QColor primary = Theme::of(context).scheme.primary;
    std::vector<VeltoMenuItem> rows;
    for (const QString& line : {QStringLiteral("Please call back in a few minutes."), QStringLiteral("I’ll call you.")})
        rows.push_back({.icon = QStringLiteral("chat_bubble"), .colour = primary, .title = line, .value = line});
    auto choosing = showVeltoMenuSheet<QString>(context, {.items = std::move(rows),
                                                          .title = QStringLiteral("Decline and tell ") + name});
    const std::optional<QString> chosen = co_await choosing;
    if (!chosen || !still) co_return;
    auto asking = CallScreens::sources().appearOnlineFirst(still, state.peerUserId, QStringLiteral("reply"), name);
    if (!co_await asking) co_return;
    if (state.callId && calls.state().still(*state.callId, CallPhase::ringing) && calls.state().peerUserId == state.peerUserId)
        calls.decline();
    auto sending = CallScreens::sources().sendText(state.peerUserId, *chosen);
    co_await sending;
}

CallPage::CallPage(QWidget* parent) : QWidget(parent), calls_(CallScreens::calls()) {
    const Theme& theme = Theme::of(parent);
    setAccessibleName(QStringLiteral("Velto call"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, FixedRoles::media.background);
    setPalette(palette);

    const CallState& state = calls_.state();
    // Over video the other party's picture fills the page behind everything.
    far_ = new CallVideoView(false, this);
    far_->onTap = [this] { toggleDrawer(); };
    far_->hide();
    self_ = new CallSelfView(this);
    self_->hide();
    auto* column = new QVBoxLayout(this);
    const int inset = theme.metrics.spacing.l;
    column->setContentsMargins(inset, inset, inset, 0);
    column->setSpacing(theme.metrics.spacing.s);

    auto* heading = new QHBoxLayout;
    auto* shrink = new CallRound({.icon = QStringLiteral("fullscreen_exit"),
                                  .label = QString(),
                                  .action = [this] { close(); },
                                  .colour = QColor::fromRgba(callColours::roundDisabled),
                                  .small = true,
                                  .tooltip = QStringLiteral("Shrink the call")},
                                 this);
    heading->addWidget(shrink, 0, Qt::AlignTop);
    auto* info = new QVBoxLayout;
    info->setSpacing(theme.metrics.spacing.xs);
    name_ = whiteLabel(theme.text.headlineSmall.withWeight(700), FixedRoles::media.ink.rgba(), this);
    info->addWidget(name_);
    route_ = new CallRouteLine(state.peerUserId, true, false, this);
    info->addWidget(route_);
    status_ = whiteLabel(theme.text.bodyLarge, callColours::dimInk, this);
    info->addWidget(status_);
    flashingStatus_ = whiteLabel(theme.text.bodyLarge, callColours::dimInk, nullptr);
    flashing_ = new VeltoFlashing(flashingStatus_, this);
    info->addWidget(flashing_);
    recording_ = new RecordingBar(this);
    recording_->setWordWrap(true);
    recording_->setContentsMargins(theme.metrics.spacing.xl + theme.metrics.spacing.s, theme.metrics.spacing.s,
                                   theme.metrics.spacing.m, theme.metrics.spacing.s);
    theme.text.labelLarge.withWeight(700).withColour(FixedRoles::media.ink).applyTo(recording_);
    info->addWidget(recording_);
    pills_ = new QWidget(this);
    auto* pillRow = new QHBoxLayout(pills_);
    pillRow->setContentsMargins(0, theme.metrics.spacing.s, 0, 0);
    pillRow->setSpacing(theme.metrics.spacing.s);
    info->addWidget(pills_);
    heading->addLayout(info, 1);
    auto* balance = new QWidget(this);
    balance->setFixedWidth(shrink->sizeHint().width());
    heading->addWidget(balance);
    column->addLayout(heading);

    column->addStretch(1);
    picture_ = new MemberPicture({.userId = state.peerUserId, .name = state.peerName, .radius = 100}, this);
    column->addWidget(picture_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    ringing_ = makeRingingControls();
    column->addWidget(ringing_);
    voicemail_ = makeVoicemailControls();
    column->addWidget(voicemail_);
    controls_ = makeCallControls();
    column->addWidget(controls_);
    handle_ = new CallRound({.icon = QStringLiteral("keyboard_arrow_down"), .label = QString(), .small = true}, this);
    handle_->hide();
    column->addWidget(handle_, 0, Qt::AlignHCenter);
    bottomGap_ = new QWidget(this);
    column->addWidget(bottomGap_);

    nickname_ = CallScreens::sources().nickname();
    connect(&calls_, &VeltoCalls::changed, this, &CallPage::changed);
    changed();
}

CallPage::~CallPage() {
    buzz_.cancel();
    autoClose_.cancel();
}

QWidget* CallPage::makeRingingControls() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    accept_ = new PageTask(this, QStringLiteral("call answer"), [this]() -> QCoro::Task<> {
        const CallState state = calls_.state();
        auto asking = guarded(this, CallScreens::sources().appearOnlineFirst(this, state.peerUserId, QStringLiteral("answer"),
                                                                              nameOr(state.peerName, QStringLiteral("them"))));
        if (!co_await asking) co_return;
        if (!state.callId || !calls_.state().still(*state.callId, CallPhase::ringing)) co_return;
        auto accepting = guarded(this, calls_.accept());
        co_await accepting;
    });
    message_ = new PageTask(this, QStringLiteral("call decline with a message"), [this]() -> QCoro::Task<> {
        auto declining = guarded(this, declineWithMessage(this));
        co_await declining;
    });
    row->addStretch();
    row->addWidget(new CallRound({.icon = QStringLiteral("call_end"),
                                  .label = QStringLiteral("Decline"),
                                  .action = [this] { decline(); },
                                  .colour = QColor::fromRgba(callColours::hangUp)},
                                 box));
    row->addStretch();
    row->addWidget(new CallRound({.icon = QStringLiteral("message"),
                                  .label = QStringLiteral("Message"),
                                  .action = [this] { message_->start(); },
                                  .colour = QColor::fromRgba(callColours::message),
                                  .tooltip = QStringLiteral("Decline with a message")},
                                 box));
    row->addStretch();
    row->addWidget(new CallRound({.icon = QStringLiteral("call"),
                                  .label = QStringLiteral("Accept"),
                                  .action = [this] { accept_->start(); },
                                  .colour = QColor::fromRgba(callColours::accept)},
                                 box));
    row->addStretch();
    return box;
}

QWidget* CallPage::makeVoicemailControls() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    voicemailTask_ = new PageTask(this, QStringLiteral("call voicemail"), [this] { return leaveVoicemail(); });
    row->addStretch();
    row->addWidget(new CallRound({.icon = QStringLiteral("close"), .label = closeWord, .action = [this] { close(); }}, box));
    row->addStretch();
    row->addWidget(new CallRound({.icon = QStringLiteral("voicemail"),
                                  .label = leaveVoicemailWords,
                                  .action = [this] { voicemailTask_->start(); },
                                  .colour = QColor::fromRgba(callColours::accept)},
                                 box));
    row->addStretch();
    return box;
}

QWidget* CallPage::makeCallControls() {
    const Theme& theme = Theme::of(this);
    auto* holder = new QWidget(this);
    auto* centred = new QHBoxLayout(holder);
    centred->setContentsMargins(0, 0, 0, 0);
    auto* box = new ControlsBox(holder);
    box->setMaximumWidth(440);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centred->addWidget(box);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.l, theme.metrics.spacing.l,
                             theme.metrics.spacing.l);
    grid->setVerticalSpacing(theme.metrics.spacing.xl);
    // Their looks follow the engine (redraw).
    speaker_ = new CallRound({.icon = QStringLiteral("hearing"), .label = QStringLiteral("Speaker")}, box);
    video_ = new CallRound({.icon = QStringLiteral("videocam_off"), .label = QStringLiteral("Video")}, box);
    mute_ = new CallRound({.icon = QStringLiteral("mic"), .label = QStringLiteral("Mute")}, box);
    more_ = new CallRound({.icon = QStringLiteral("more_vert"), .label = QStringLiteral("More")}, box);
    flip_ = new CallRound({.icon = QStringLiteral("switch_camera"), .label = QStringLiteral("Flip")}, box);
    videoTask_ = new PageTask(this, QStringLiteral("call video"), [this] { return toggleVideo(); });
    moreTask_ = new PageTask(this, QStringLiteral("call more"), [this]() -> QCoro::Task<> {
        // The controls stay out while a sheet of the page is up.
        sheetOpen_ = true;
        keepOpen_.cancel();
        auto showing = guarded(this, showCallMore(this));
        try {
            co_await showing;
        } catch (const OwnerGone&) {
            throw;
        } catch (...) {
            sheetOpen_ = false;
            keepOpen();
            throw;
        }
        sheetOpen_ = false;
        keepOpen();
    });
    hangingUp_ = new PageTask(this, QStringLiteral("call hang up"), [this] { return askVoicemail(); });
    auto* end = new CallRound({.icon = QStringLiteral("call_end"),
                               .label = QStringLiteral("End"),
                               .action = [this] { hangUp(); },
                               .colour = QColor::fromRgba(callColours::hangUp),
                               .tooltip = QStringLiteral("Hang up")},
                              box);
    grid->addWidget(speaker_, 0, 0);
    grid->addWidget(video_, 0, 1);
    grid->addWidget(mute_, 0, 2);
    grid->addWidget(more_, 1, 0);
    grid->addWidget(flip_, 1, 1);
    grid->addWidget(end, 1, 2);
    return holder;
}

QString CallPage::statusText() const { return flashing_->isVisible() ? flashingStatus_->text() : status_->text(); }

void CallPage::changed() {
    const CallState& state = calls_.state();
    if (state.phase == CallPhase::ringing && !state.outgoing) {
        if (!buzz_.isActive())
            buzz_ = Timer::periodic(
                buzzEvery,
                [this] {
                    ++buzzes_;
                    QApplication::beep();
                },
                this);
    } else {
        buzz_.cancel();
    }
    const bool over = !state.inProgress();
    const bool offers = offersVoicemail(state) && bool(CallScreens::hooks.leaveVoicemail);
    if (over && !offers && !prompting_ && !autoClose_.isActive())
        autoClose_ = Timer::singleShot(closesAfter, [this] { close(); }, this);
    if (state.qualityNotice) {
        const QString notice = *state.qualityNotice;
        calls_.clearQualityNotice();
        NotificationBar::show(this, notice);
    }
    redraw();
}

void CallPage::redrawControls(const CallState& state) {
    const bool connected = state.phase == CallPhase::connected;
    const bool videoOn = calls_.connection().videoOn();
    mute_->setParts({.icon = state.muted ? QStringLiteral("mic_off") : QStringLiteral("mic"),
                     .label = state.muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"),
                     .action = [this] { calls_.setMuted(!calls_.state().muted); },
                     .on = state.muted,
                     .tooltip = state.muted ? QStringLiteral("Unmute your microphone") : QStringLiteral("Mute your microphone"),
                     .toggled = state.muted});
    speaker_->setParts({.icon = state.speakerOn ? QStringLiteral("volume_up") : QStringLiteral("hearing"),
                        .label = QStringLiteral("Speaker"),
                        .action = [this] { calls_.setSpeaker(!calls_.state().speakerOn); },
                        .on = state.speakerOn,
                        .tooltip = state.speakerOn ? QStringLiteral("Switch to the earpiece") : QStringLiteral("Switch to speaker"),
                        .toggled = state.speakerOn});
    CallRoundParts video{.icon = videoOn ? QStringLiteral("videocam") : QStringLiteral("videocam_off"),
                         .label = QStringLiteral("Video"),
                         .on = videoOn,
                         .tooltip = videoOn ? QStringLiteral("Turn your camera off") : QStringLiteral("Turn your camera on"),
                         .toggled = videoOn};
    if (connected && !state.switchingVideo) video.action = [this] { videoTask_->start(); };
    video_->setParts(video);
    CallRoundParts flip{.icon = QStringLiteral("switch_camera"), .label = QStringLiteral("Flip"), .tooltip = QStringLiteral("Switch camera")};
    if (videoOn) flip.action = [this] { calls_.switchCamera(); };
    flip_->setParts(flip);
    more_->setParts({.icon = QStringLiteral("more_vert"), .label = QStringLiteral("More"), .action = [this] { moreTask_->start(); }});
}

QCoro::Task<> CallPage::toggleVideo() {
    auto turning = guarded(this, calls_.setVideo(!calls_.connection().videoOn()));
    const std::optional<QString> answer = co_await turning;
    if (answer) NotificationBar::show(this, *answer);
}

void CallPage::toggleDrawer() {
    if (tucked_) {
        tucked_ = false;
        keepOpen();
    } else {
        keepOpen_.cancel();
        tucked_ = true;
    }
    redraw();
}

void CallPage::keepOpen() {
    keepOpen_.cancel();
    if (!lastOverVideo_ || tucked_) return;
    keepOpen_ = Timer::singleShot(keepOpenFor, [this] {
        if (sheetOpen_ || !lastOverVideo_ || tucked_) return;
        tucked_ = true;
        redraw();
    }, this);
}

void CallPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    far_->setGeometry(rect());
    self_->place();
}

void CallPage::redraw() {
    const CallState& state = calls_.state();
    const bool over = !state.inProgress();
    const std::shared_ptr<MediaStream>& theirs = calls_.connection().theirStream();
    const bool overVideo = state.theirVideoOn && state.phase == CallPhase::connected && theirs &&
                           !theirs->getVideoTracks().isEmpty();
    if (overVideo != lastOverVideo_) {
        lastOverVideo_ = overVideo;
        // Over video the controls tuck away at once; without it they are out for good.
        if (overVideo) {
            keepOpen_.cancel();
            tucked_ = true;
        } else {
            keepOpen_.cancel();
            tucked_ = false;
        }
    }
    far_->showTrack(overVideo ? theirs->getVideoTracks().first() : nullptr);
    far_->setVisible(overVideo);
    far_->lower();
    picture_->setVisible(!overVideo);
    const bool cameraOn = calls_.connection().videoOn() && state.phase == CallPhase::connected;
    self_->showTrack(cameraOn ? calls_.connection().videoTrack() : nullptr);
    self_->setVisible(cameraOn);
    if (cameraOn) self_->raise();
    name_->setText(state.peerName);
    route_->setVisible(false);
    if (state.phase != CallPhase::connected) route_->refresh();

    QString status = state.status.value_or(QString());
    if (state.phase == CallPhase::connected) {
        const QString time = callTalkTime(std::chrono::duration_cast<std::chrono::seconds>(state.length()).count());
        status = status.isEmpty() ? time : time + QStringLiteral(" · ") + status;
    }
    const bool blinks = !status.isEmpty() && (state.phase == CallPhase::calling || state.phase == CallPhase::ringing ||
                                              state.phase == CallPhase::connecting);
    status_->setText(status);
    flashingStatus_->setText(status);
    status_->setVisible(!blinks && !status.isEmpty());
    flashing_->setVisible(blinks);
    if (status != lastStatus_) {
        lastStatus_ = status;
        QAccessibleEvent event(blinks ? flashingStatus_ : status_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }

    const QStringList recording = recordingBarLines(state.peerName, state.theyRecord, false, false, nickname_.value_or(QString()));
    recording_->setText(recording.join(u'\n'));
    recording_->setVisible(!over && !recording.isEmpty());

    redrawControls(state);
    const QStringList muted = mutedPillWords(state.peerName, state.muted, state.theyMuted);
    if (muted != pillWords_) {
        pillWords_ = muted;
        auto* pillRow = static_cast<QHBoxLayout*>(pills_->layout());
        while (QLayoutItem* item = pillRow->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        pillRow->addStretch();
        for (const QString& words : muted) pillRow->addWidget(new MutedPill(words, pills_));
        pillRow->addStretch();
    }
    pills_->setVisible(!over && !muted.isEmpty());

    const bool offers = offersVoicemail(state) && bool(CallScreens::hooks.leaveVoicemail);
    ringing_->setVisible(state.phase == CallPhase::ringing && !state.outgoing);
    voicemail_->setVisible(over && offers);
    const bool controlsShown = !over && !ringing_->isVisibleTo(this);
    controls_->setVisible(controlsShown && !tucked_);
    handle_->setVisible(controlsShown && lastOverVideo_);
    handle_->setParts({.icon = tucked_ ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"),
                       .label = QString(),
                       .action = [this] { toggleDrawer(); },
                       .colour = QColor::fromRgba(callColours::handle),
                       .small = true,
                       .tooltip = tucked_ ? QStringLiteral("Show call controls") : QStringLiteral("Hide call controls")});
    bottomGap_->setFixedHeight(over ? 40 : 10);
}

void CallPage::close() { Navigator::close(this); }

void CallPage::decline() {
    if (calls_.state().phase != CallPhase::ringing) return;
    calls_.decline();
}

void CallPage::hangUp() {
    const CallState& state = calls_.state();
    if (!state.inProgress()) return;
    if (!state.outgoing || state.peerUserId < 1 || state.phase == CallPhase::connected || !CallScreens::hooks.leaveVoicemail) {
        calls_.hangUp();
        return;
    }
    hangingUp_->start();
}

QCoro::Task<> CallPage::askVoicemail() {
    const CallState state = calls_.state();
    prompting_ = true;
    calls_.hangUp();
    const QString name = nameOr(state.peerName, QStringLiteral("them"));
    auto asking = guarded(this, veltoDialog<bool>(this, {.icon = DialogIcon{.glyph = QStringLiteral("voicemail")},
                                                         .title = QStringLiteral("Leave ") + name + QStringLiteral(" a voicemail?"),
                                                         .content = [](QWidget* parent) {
                                                             return new QLabel(QStringLiteral("No answer. Leave a voice note?"), parent);
                                                         },
                                                         .actions = {DialogAction::closing(QStringLiteral("No, thanks"),
                                                                                           DialogButtonKind::text, false),
                                                                     DialogAction::closing(leaveVoicemailWords,
                                                                                           DialogButtonKind::filled, true)}}));
    const std::optional<bool> yes = co_await asking;
    if (yes.value_or(false) && CallScreens::hooks.leaveVoicemail) {
        auto leaving = guarded(this, CallScreens::hooks.leaveVoicemail(this, state.peerUserId));
        co_await leaving;
    }
    prompting_ = false;
    close();
}

QCoro::Task<> CallPage::leaveVoicemail() {
    const qint64 peer = calls_.state().peerUserId;
    if (CallScreens::hooks.leaveVoicemail) {
        auto leaving = guarded(this, CallScreens::hooks.leaveVoicemail(this, peer));
        co_await leaving;
    }
    close();
}

}  // namespace velto

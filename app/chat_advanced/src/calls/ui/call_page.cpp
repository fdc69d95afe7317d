#include "chat_advanced/src/calls/ui/call_page.h"

#include "chat_advanced/src/calls/ui/call_controls.h"
#include "chat_advanced/src/calls/ui/call_more_sheet.h"
#include "chat_advanced/src/calls/ui/call_screen.h"
#include "chat_advanced/src/calls/ui/call_screens.h"
#include "chat_advanced/src/calls/ui/call_self_view.h"
#include "chat_advanced/src/calls/ui/call_words.h"
#include "chat_advanced/src/calls/ui/compact_call_view.h"
#include "chat_advanced/src/calls/ui/shared_screen_view.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/page_task.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/overlays/velto_selfie_frame.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {

bool pushed = false;

}  // namespace

void registerCallPages() {
    RouteRegistry::add(callPages::call, [](const RouteSettings&, QWidget* parent) { return makeFramedCallPage(parent); });
}

QWidget* makeFramedCallPage(QWidget* parent) {
    auto* page = new CallPage(parent);
    auto* frame = new VeltoSelfieFrame(page, page->framed(), std::nullopt, parent);
    QObject::connect(page, &CallPage::framedChanged, frame, [frame](bool on) { frame->setFrameOn(on); });
    return frame;
}

ValueNotifier<bool>& CallPage::showing() {
    static ValueNotifier<bool> notifier(false);
    return notifier;
}

ValueNotifier<bool>& CallPage::pictureInPicture() {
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
    for (const QString& line : {QStringLiteral("Please call back in a few minutes."), QStringLiteral("I'll call you.")})
        rows.push_back({.icon = QStringLiteral("chat_bubble"), .colour = primary, .title = line, .value = line});
    auto choosing = showVeltoMenuSheet<QString>(context, {.items = std::move(rows),
                                                          .title = QStringLiteral("Decline and tell ") + name});
    const std::optional<QString> chosen = co_await choosing;
    if (!chosen || !still) co_return;
    auto asking = CallScreens::host().appearOnlineFirst(still, state.peerUserId, QStringLiteral("reply"), name);
    if (!co_await asking) co_return;
    if (state.callId && calls.state().still(*state.callId, CallPhase::ringing) && calls.state().peerUserId == state.peerUserId)
        calls.decline();
    auto sending = CallScreens::host().sendText(state.peerUserId, *chosen);
    co_await sending;
}

CallPage::CallPage(QWidget* parent) : QWidget(parent), calls_(CallScreens::calls()) {
    const Theme& theme = Theme::of(parent);
    setAccessibleName(QStringLiteral("Velto call"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, FixedRoles::media.background);
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    const int inset = theme.metrics.spacing.l;
    column->setContentsMargins(inset, inset, inset, 0);
    column->setSpacing(theme.metrics.spacing.s);
    qualityTask_ = new PageTask(this, QStringLiteral("call video quality"), [this] { return chooseQuality(); });
    screen_ = new CallScreen(calls_, this, column);
    connect(screen_, &CallScreen::shrinkPressed, this, [this] { Navigator::close(this); });
    connect(screen_, &CallScreen::qualityPressed, this, [this] { qualityTask_->start(); });
    connect(screen_, &CallScreen::picturePressed, this, [this] { controls_->drawer().toggle(); });
    compact_ = new CompactCallView(calls_, this);
    sharedScreen_ = new SharedScreenView(calls_, [this] { controls_->hangUp(); }, this);
    controls_ = new CallControls(calls_, this, column);
    connect(&controls_->drawer(), &CallDrawer::turned, this, &CallPage::redraw);
    showVideoTask_ = new PageTask(this, QStringLiteral("call show my video"), [this] { return askShowVideo(); });
    videoStartsSeen_ = calls_.state().theirVideoStarts;

    connect(&calls_, &VeltoCalls::changed, this, &CallPage::changed);
    connect(&pictureInPicture(), &Listenable::changed, this, &CallPage::changed);
    changed();
}

CallPage::~CallPage() {
    buzz_.cancel();
    autoClose_.cancel();
}

QString CallPage::statusText() const { return screen_->statusText(); }

QString CallPage::qualityText() const { return screen_->qualityText(); }

QString CallPage::compactText() const { return compact_->isVisibleTo(this) ? compact_->text() : QString(); }

double CallPage::drawerValue() const { return controls_->drawer().value(); }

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
    if (over && !offers && !controls_->prompting() && !autoClose_.isActive())
        autoClose_ = Timer::singleShot(closesAfter, [this] { Navigator::close(this); }, this);
    if (state.qualityNotice) {
        const QString notice = *state.qualityNotice;
        calls_.qualities().clearQualityNotice();
        NotificationBar::show(this, notice);
    }
    if (state.theirVideoStarts != videoStartsSeen_) {
        videoStartsSeen_ = state.theirVideoStarts;
        if (!askingVideo_ && !calls_.connection().videoOn() && state.phase == CallPhase::connected && !state.switchingVideo)
            showVideoTask_->start();
    }
    redraw();
}

void CallPage::takeForm(Form form) {
    if (form == form_) return;
    form_ = form;
    controls_->drawer().setInPage(form == Form::normal);
    for (const QPointer<QWidget>& child : std::exchange(putAway_, {}))
        if (child) child->show();
    if (form == Form::normal) return;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == compact_ || child == sharedScreen_ || !child->isVisibleTo(this)) continue;
        putAway_.append(child);
        child->hide();
    }
}

void CallPage::redraw() {
    const CallState& state = calls_.state();
    const bool compact = pictureInPicture().value();
    takeForm(compact ? Form::compact
             : state.phase == CallPhase::connected && state.theirScreen ? Form::screen
                                                                        : Form::normal);
    const bool framed = form_ != Form::compact && calls_.connection().videoOn() && state.inProgress();
    if (framed != framed_) {
        framed_ = framed;
        emit framedChanged(framed);
    }
    sharedScreen_->redraw(state, form_ == Form::screen);
    // The self view forgets its pointers while a form of its own is up.
    if (form_ == Form::screen) screen_->selfView()->hide();
    if (form_ != Form::normal) {
        compact_->redraw(state, compact);
        // Nothing of the normal form takes input below the compact form.
        if (compact) screen_->selfView()->hide();
        return;
    }
    const std::shared_ptr<MediaStream>& theirs = calls_.connection().theirStream();
    const bool overVideo = state.theirVideoOn && state.phase == CallPhase::connected && theirs &&
                           !theirs->getVideoTracks().isEmpty();
    controls_->drawer().followVideo(overVideo, opened_);
    screen_->redraw(state, overVideo);
    controls_->redraw(state);
    screen_->fitHeading();
    compact_->redraw(state, compact);
    controls_->drawer().moved();
    opened_ = true;
}

void CallPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    screen_->fill(rect());
    compact_->setGeometry(rect());
    sharedScreen_->setGeometry(rect());
}

QCoro::Task<> CallPage::askShowVideo() {
    askingVideo_ = true;
    const QString who = nameOr(calls_.state().peerName, QStringLiteral("They"));
    auto asking = guarded(this, veltoConfirm(this, who + QStringLiteral(" turned their camera on"),
                                             {.words = QStringLiteral("Show your video too?"),
                                              .icon = QStringLiteral("videocam"),
                                              .cancelLabel = QStringLiteral("Not now"),
                                              .confirmLabel = QStringLiteral("Show my video")}));
    const bool yes = co_await asking;
    askingVideo_ = false;
    if (!yes || calls_.connection().videoOn() || calls_.state().phase != CallPhase::connected) co_return;
    auto turning = guarded(this, controls_->toggleVideo());
    co_await turning;
}

QCoro::Task<> CallPage::chooseQuality() {
    auto choosing = controls_->drawer().withControlsOut(chooseVideoQuality(this));
    co_await choosing;
}

}  // namespace velto

/*
 * Draws one member's profile from three sources that arrive in any order: the kept copy read by
 * seed(), the server's answer read by load(), and the relation settings read by loadControls().
 * Each stores its result in the page's fields and calls rebuild(), which throws the old content
 * widget away and builds a new one from those fields, so a widget pointer must not be kept across
 * a rebuild. Friend-request buttons go through run() and perform(), which hold the page busy,
 * reload and report on the banner. Changes in the shared services also lead back to rebuild(),
 * except presence changes, which normally replace only the header.
 */
#include "profile/src/ui/member_profile_page.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "account/src/services/friend_requests.h"
#include "account/src/services/member_name.h"
#include "account/src/services/member_presences.h"
#include "account/src/services/phone_waker.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/api_exception.h"
#include "members/src/chosen_pictures.h"
#include "members/src/member_batteries.h"
#include "profile/src/ui/how_you_see_them.h"
#include "profile/src/ui/member_battery_card.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/profile_action_buttons.h"
#include "profile/src/ui/relation_controls.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/plain_text.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/wrapped_label.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/described_error.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/friendly_error.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The one-element list is a local of the coroutine, so it stays alive until the wake has
// completed.
QCoro::Task<> wakePhone(PhoneWaker& waker, qint64 userId) {
    const QList<qint64> ids{userId};
    co_await waker.wake(ids);
}

// A reading this recent, or an ask this recent from any member page, is not asked again.
constexpr qint64 kBatteryFreshSeconds = 30 * 60;
constexpr std::chrono::seconds kReloadAfterAsk{15};

// When a member page last asked each member's phone for its battery, across all member pages.
QHash<qint64, Timestamp>& batteryAskedAt() {
    // The map lives as long as the process and is not stored, so after a restart the first stale
    // reading may be asked for again.
    static QHash<qint64, Timestamp> asked;
    return asked;
}

// The comparison is strict: with 1800 seconds, a time 29 minutes ago is within, and one exactly 30
// minutes ago no longer is.
bool within(const Timestamp& at, qint64 seconds) { return at.plusSeconds(seconds) > Clock::nowUtc(); }

}  // namespace

// Announces the focus even when it equals the last one, so a second request for the same card
// reaches the open page too.
void MemberCardFocus::set(Focus focus) {
    value_ = std::move(focus);
    emit changed();
}

// Created on first use and never deleted, so it outlives the pages that listen to it and takes no
// part in the teardown of statics at exit.
MemberCardFocus& MemberProfilePage::focusCard() {
    static MemberCardFocus* shared = new MemberCardFocus;
    return *shared;
}

MemberProfilePage::MemberProfilePage(MemberPageServices services, qint64 userId, std::optional<QString> name,
                                     std::optional<QString> pin, bool fromChat, QWidget* parent)
    : PageFrame(QString(), parent),
      services_(std::move(services)),
      userId_(userId),
      name_(std::move(name)),
      pin_(std::move(pin)),
      fromChat_(fromChat) {
    setObjectName("memberProfilePage");
    setReadableWidth(true);
    // Built once before anything is loaded, so the page opens with the name or PIN it was given
    // and a spinner instead of staying blank.
    rebuild();

    startOwnedTask(this, QStringLiteral("member profile seed"), [this] { return seed(); });
    startOwnedTask(this, QStringLiteral("member profile"), [this]() -> QCoro::Task<> {
        // freshenDevice() reads the last-reached state and so has to follow the load. If the load
        // fails it works with the kept profile, and without one it does nothing.
        co_await load();
        freshenDevice();
    });
    startOwnedTask(this, QStringLiteral("member controls"), [this] { return loadControls(); });
    connect(&services_.blocks, &BlockedMembers::changed, this, &MemberProfilePage::rebuild);
    connect(&services_.requests, &FriendRequests::changed, this, &MemberProfilePage::rebuild);
    connect(&services_.chosen, &ChosenPictures::changed, this, &MemberProfilePage::rebuild);
    connect(&services_.presences, &MemberPresences::changed, this, &MemberProfilePage::presencesChanged);
    // The hook objects are connected by signal and slot name, which Qt looks up at run time:
    // renaming rebuild() or chatsChanged(), or making them plain methods, would still compile but
    // the connection would fail.
    if (MemberPageHooks::hooks.friendColours)
        connect(MemberPageHooks::hooks.friendColours.data(), SIGNAL(changed()), this, SLOT(rebuild()));
    if (MemberPageHooks::hooks.chatListenable)
        connect(MemberPageHooks::hooks.chatListenable.data(), SIGNAL(changed()), this, SLOT(chatsChanged()));
    if (MemberPageHooks::hooks.memberShown) MemberPageHooks::hooks.memberShown(userId_);
    linked_ = MemberContacts::of(services_.prefs, userId_);
}

MemberProfilePage::~MemberProfilePage() = default;

// ---- Opening

namespace {

// The member page a member route's arguments name, made under `parent`.
QWidget* memberPage(const RouteSettings& settings, QWidget* parent) {
    const QVariantMap arguments = settings.arguments.toMap();
    // Tells an absent argument from a present one: a missing key gives nullopt, so shownName() and
    // shownPin() go on to their next source, while a key with a null value gives an empty string
    // that counts as given.
    const auto given = [&arguments](const QString& key) {
        return arguments.contains(key) ? std::optional<QString>(arguments.value(key).toString()) : std::nullopt;
    };
    return new MemberProfilePage(MemberPageServices::app(), arguments.value(appRoutes::userId).toLongLong(),
                                 given(appRoutes::name), given(appRoutes::pin),
                                 arguments.value(appRoutes::fromChat).toBool(), parent);
}

// The member route, also where it is not registered (the page's own package opens it so).
std::unique_ptr<PageRoute> memberRoute(QVariantMap arguments) {
    return std::make_unique<PageRoute>(
        [](const RouteSettings& settings) {
            // The settings are captured by copy because the builder may run after this call has
            // returned, when the reference would no longer be good.
            return RouteRegistry::wrap([settings](QWidget* parent) { return memberPage(settings, parent); });
        },
        RouteSettings{appRoutes::member, std::move(arguments)});
}

}  // namespace

void MemberProfilePage::registerRoute() { RouteRegistry::add(appRoutes::member, memberPage); }

// Without a navigator above the context nothing opens and the task completes at once.
QCoro::Task<> MemberProfilePage::open(QWidget* context, qint64 userId, std::optional<QString> name, bool fromChat,
                                      std::optional<QString> pin) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return;
    co_await navigator->push(memberRoute(appRoutes::memberOf(userId, name, pin, fromChat)));
}

void MemberProfilePage::openOn(Navigator& navigator, qint64 userId) {
    navigator.open(memberRoute(appRoutes::memberOf(userId)));
}

// Unfolds the posts card first, then records the focus, then opens the page if needed. The focus
// is set before the push so that a page created by it can already find the request in
// focusCard().value().
QCoro::Task<> MemberProfilePage::openCard(QWidget* context, qint64 userId, std::optional<QString> name) {
    static const QString kPostsCard = QStringLiteral("profile.broadcasts");
    VeltoFolds::instance().set(kPostsCard, true);
    QPointer<QWidget> alive(context);
    if (!alive) co_return;
    MemberProfilePage* enclosing = nullptr;
    // The search starts at the context itself and stops at the nearest member page above it. A
    // page of another member does not count as enclosing: from member 7's page, a call for member
    // 9 pushes a new page.
    for (QWidget* at = context; at && !enclosing; at = at->parentWidget())
        enclosing = qobject_cast<MemberProfilePage*>(at);
    focusCard().set({userId, kPostsCard});
    if (enclosing && enclosing->userId() == userId) co_return;
    co_await open(context, userId, name);
}

// ---- Names

std::optional<QString> MemberProfilePage::shownPin() const {
    // The sources go from the freshest to the weakest: the loaded or kept profile, the PIN the
    // opener passed, then a request received from them, then one sent to them. A profile without a
    // public PIN does not end the search.
    if (profile_ && profile_->publicPin) return profile_->publicPin;
    if (pin_) return pin_;
    if (const auto request = services_.requests.from(userId_); request && request->publicPin) return request->publicPin;
    if (const auto request = services_.requests.sentTo(userId_); request && request->publicPin)
        return request->publicPin;
    return std::nullopt;
}

QString MemberProfilePage::shownName() const {
    // Once a profile is there, the name passed by the opener is no longer used. Before that it
    // wins over the fallback made from the PIN alone.
    if (profile_) return profile_->shown(shownPin());
    if (name_) return *name_;
    return MemberName::of(std::nullopt, shownPin());
}

// ---- Loading

QCoro::Task<> MemberProfilePage::seed() {
    auto reading = guarded(this, services_.profiles.kept(userId_));
    const std::optional<MemberProfile> kept = co_await reading;
    // Checked after the wait, because load() may have finished meanwhile; the older kept copy must
    // not replace the loaded profile.
    if (!kept || profile_) co_return;
    profile_ = kept;
    rebuild();
}

QCoro::Task<> MemberProfilePage::load() {
    const QString path = QStringLiteral("/api/users/") + QString::number(userId_) + QStringLiteral("/profile");
    ApiClient::GetOptions options;
    options.token = services_.token();
    try {
        auto reading = guarded(this, services_.account.api().get(path, options));
        const Json answer = co_await reading;
        profile_ = MemberProfile::fromJson(answer, userId_);
        error_.reset();
        // Only started, not awaited, so the page is redrawn without waiting for the copy to be
        // stored.
        startTask(QStringLiteral("member profile keep"), services_.profiles.remember(*profile_));
    } catch (const ApiException& failure) {
        // A failure sets the error but leaves profile_ as it was, so a kept or earlier profile
        // stays on the page below the message. Only a 404 is reported as a missing member.
        error_ = failure.status == 404 ? kMissing : friendlyError(failure);
    } catch (const std::exception& failure) {
        debugLine(QStringLiteral("member profile: ") + QString::fromUtf8(failure.what()));
        error_ = kUnreachable;
    }
    rebuild();
}

QCoro::Task<> MemberProfilePage::loadControls() {
    const QString path = QStringLiteral("/api/conversations/") + QString::number(userId_) + QStringLiteral("/settings");
    ApiClient::GetOptions options;
    options.token = services_.token();
    try {
        auto reading = guarded(this, services_.account.api().get(path, options));
        const Json answer = co_await reading;
        // The block list is awaited before controlsLoaded_ is set, so the flag means that both the
        // settings and the blocks have been read. A failure of either skips the lines below and
        // leaves the earlier values in place.
        auto readingBlocks = guarded(this, services_.blocks.load());
        co_await readingBlocks;
        const bool offline = json::flag(answer, "appearOffline");
        services_.appearOffline.remember(userId_, offline);
        appearOffline_ = offline;
        controlsLoaded_ = true;
        rebuild();
    } catch (const std::exception& failure) {
        // The controls that need the settings stay disabled.
        debugLine(QStringLiteral("member controls: ") + QString::fromUtf8(failure.what()));
    }
}

// None of their devices is reached right now: wake their phone, and reload when it answers.
// Otherwise a battery reading gone stale is asked for once, and the page reloads a little later.
void MemberProfilePage::freshenDevice() {
    // waking_ is never cleared, so a page wakes the phone at most once and connects to the answers
    // only once; a second connection would reload twice for each answer.
    if (!profile_ || waking_) return;
    if (profile_->lastReached && *profile_->lastReached != QLatin1String("now")) {
        waking_ = true;
        connect(&services_.waker, &PhoneWaker::answers, this, [this](qint64 answered) {
            // The waker is shared and announces answers for other members as well, so the id
            // decides whether this page reloads.
            if (answered == userId_) startOwnedTask(this, QStringLiteral("member profile"), [this] { return load(); });
        });
        startTask(QStringLiteral("member wake"), wakePhone(services_.waker, userId_));
        return;
    }
    const std::optional<MemberBattery> known = services_.batteries.of(userId_);
    if (!known) return;
    // A reading without a time counts as stale. For example, a reading 45 minutes old is asked for
    // unless some page asked within the last 30 minutes; no reading at all means there is nothing
    // to freshen, and no ask is made.
    if (known->at && within(*known->at, kBatteryFreshSeconds)) return;
    const auto asked = batteryAskedAt().constFind(userId_);
    if (asked != batteryAskedAt().constEnd() && within(*asked, kBatteryFreshSeconds)) return;
    // Noted before the ask is started, so another page of the same member opened meanwhile does
    // not ask again. The note stays even when askOnce() reports that nothing was asked.
    batteryAskedAt().insert(userId_, Clock::nowUtc());
    startOwnedTask(this, QStringLiteral("battery ask"), [this]() -> QCoro::Task<> {
        auto asking = guarded(this, services_.batteries.askOnce(userId_));
        const bool asked = co_await asking;
        if (!asked) co_return;
        batteryReload_ = Timer::singleShot(
            kReloadAfterAsk, [this] { startOwnedTask(this, QStringLiteral("member profile"), [this] { return load(); }); },
            this);
    });
}

QCoro::Task<> MemberProfilePage::askBattery() {
    const QPointer<MemberProfilePage> page(this);
    // The ask gets a guarded pointer instead of `this`, because its callback can run after the
    // page has been destroyed.
    auto asking = guarded(this, services_.batteries.ask(userId_, [page] { return reloadWhileShown(page); }));
    const std::optional<QString> refused = co_await asking;
    if (refused) NotificationBar::show(this, *refused);
}

// The battery ask goes on after the page is gone; it reloads only a page still shown.
QCoro::Task<> MemberProfilePage::reloadWhileShown(QPointer<MemberProfilePage> page) {
    if (!page) co_return;
    try {
        // The page can also go away while the load is waiting; OwnerGone then ends the reload
        // quietly, since nothing is left to draw.
        auto loading = page->load();
        co_await loading;
    } catch (const OwnerGone&) {
    }
}

// Work that writes to this page is started as owned by it, while the refreshes of shared services
// are started on their own and do not depend on the page staying open. The tasks run side by side,
// with no order between their results.
void MemberProfilePage::refresh() {
    startOwnedTask(this, QStringLiteral("member profile"), [this] { return load(); });
    startOwnedTask(this, QStringLiteral("member controls"), [this] { return loadControls(); });
    startTask(QStringLiteral("friend requests"), services_.requests.refresh());
    if (MemberPageFriends* friends = MemberPageHooks::hooks.friends) startTask(QStringLiteral("friends"), friends->refresh(false));
    startTask(QStringLiteral("chosen pictures"), services_.chosen.sync());
    for (const Action& extra : hooks.onRefresh) startTask(QStringLiteral("member page refresh"), extra());
}

// ---- The action runner

void MemberProfilePage::run(Action action, QString done) {
    // A second action while one is running is dropped, not queued, so a double tap sends one
    // request.
    if (busy_) return;
    startOwnedTask(this, QStringLiteral("member action"),
                   [this, action = std::move(action), done = std::move(done)] { return perform(action, done); });
}

QCoro::Task<> MemberProfilePage::perform(Action action, QString done) {
    setBusy(true);
    try {
        // `action` is a by-value parameter and so lives in this coroutine's frame during the wait.
        // That matters for actions that are coroutine lambdas, such as the one of "Add friend":
        // their captures sit in the function object and would be gone if it were destroyed first.
        auto running = guarded(this, action());
        co_await running;
        // The reload comes before the banner, so the page already shows the new relation when the
        // outcome is told. load() turns its own request failures into error_, so these do not
        // replace the message for an action that succeeded.
        co_await load();
        NotificationBar::show(this, done);
    } catch (const ApiException& failure) {
        NotificationBar::show(this, friendlyError(failure));
    } catch (const std::exception& failure) {
        debugLine(QStringLiteral("member action: ") + QString::fromUtf8(failure.what()));
        NotificationBar::show(this, kUnreachable);
    }
    setBusy(false);
}

void MemberProfilePage::setBusy(bool busy) {
    busy_ = busy;
    // Each control keeps its own `allowed`, so leaving the busy state does not enable one that was
    // disallowed when it was built. The pointer is null for a control destroyed since the last
    // rebuild.
    for (auto& [control, allowed] : idleControls_)
        if (control) control->setEnabled(allowed && !busy_);
}

QWidget* MemberProfilePage::whileIdle(QWidget* control, bool allowed) {
    idleControls_.emplace_back(control, allowed);
    // Takes the current busy state into account because load() rebuilds in the middle of an
    // action: the new buttons start disabled, and setBusy(false) enables them at the end.
    control->setEnabled(allowed && !busy_);
    return control;
}

// ---- Building

void MemberProfilePage::rebuild() {
    // The lists of controls and button pairs describe the content being replaced, so they are
    // emptied before buildContent() fills them again. The live-location state is noted here
    // because chatsChanged() compares against what was last drawn.
    setTitle(shownName());
    shownLiveLocation_ = liveLocationShown();
    idleControls_.clear();
    pairs_.clear();
    if (content_) {
        content_->hide();
        // Deleted later, not at once, since a rebuild can be caused by a widget inside the old
        // content whose signal is still being handled. Hiding it keeps the two contents from
        // showing together until then.
        content_->deleteLater();
    }
    content_ = buildContent();
    bodyLayout()->addWidget(content_);
    layOutPairs();
}

bool MemberProfilePage::liveLocationShown() const {
    return MemberPageHooks::hooks.hasLiveLocation && MemberPageHooks::hooks.hasLiveLocation(userId_);
}

void MemberProfilePage::chatsChanged() {
    if (liveLocationShown() != shownLiveLocation_) rebuild();
}

void MemberProfilePage::presencesChanged() {
    const auto now = std::make_pair(services_.presences.of(userId_), services_.presences.reachedOf(userId_));
    // Notices about other members, or ones that change nothing, end here and leave the header
    // alone.
    if (now == shownPresence_) return;
    if (!header_ || !header_->parentWidget()) return rebuild();
    QWidget* old = header_;
    QWidget* fresh = header(old->parentWidget());
    // replaceWidget() hands back the layout item of the old widget, which the caller owns, hence
    // the delete. The widget itself is not deleted with the item and is disposed of below.
    delete old->parentWidget()->layout()->replaceWidget(old, fresh);
    old->hide();
    old->deleteLater();
}

QBoxLayout* MemberProfilePage::buttonPair() {
    auto* pair = new QBoxLayout(QBoxLayout::LeftToRight);
    pairs_.emplace_back(pair);
    return pair;
}

void MemberProfilePage::layOutPairs() {
    // Pairs stack below 440 pixels: a page 439 wide puts the buttons under each other, one 440
    // wide puts them side by side. This runs on each resize and after each rebuild, as
    // buttonPair() makes them horizontal at first.
    const auto direction = width() < kNarrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    for (const QPointer<QBoxLayout>& pair : pairs_)
        if (pair) pair->setDirection(direction);
}

void MemberProfilePage::resizeEvent(QResizeEvent* event) {
    PageFrame::resizeEvent(event);
    layOutPairs();
}

QWidget* MemberProfilePage::actionsRow(QWidget* parent) {
    std::vector<ProfileAction> actions;
    const auto add = [&](VeltoAction kind, const QString& label, const MemberPageHooks::MemberAction& hook) {
        // An action whose hook no feature has set is left out. If none remains the method returns
        // null and buildContent() adds no row.
        if (!hook) return;
        actions.push_back({kind, label, [this, hook] {
                               startOwnedTask(this, QStringLiteral("member page action"),
                                              [this, hook] { return hook(this, userId_); });
                           }});
    };
    add(VeltoAction::chat, QStringLiteral("Chat"), MemberPageHooks::chatAction());
    add(VeltoAction::call, QStringLiteral("Call"), MemberPageHooks::hooks.callMember);
    add(VeltoAction::videoMessage, QStringLiteral("Video"), MemberPageHooks::hooks.recordVideoNote);
    add(VeltoAction::voiceNote, QStringLiteral("Voice note"), MemberPageHooks::hooks.recordVoiceNote);
    if (MemberPageHooks::hooks.hasLiveLocation && MemberPageHooks::hooks.hasLiveLocation(userId_))
        add(VeltoAction::liveLocation, QStringLiteral("Live location"), MemberPageHooks::hooks.openLiveLocation);
    if (actions.empty()) return nullptr;
    return new ProfileActionButtons(std::move(actions), {}, parent);
}

QWidget* MemberProfilePage::buildContent() {
    const Theme& theme = Theme::of(this);
    auto* content = new QWidget(body());
    QVBoxLayout* column = flushColumn(content, theme.metrics.spacing.m);
    const bool known = profile_.has_value();
    const bool mutual = known && profile_->mutualZavevid;

    column->addWidget(headerRow(content));
    if (services_.chosen.notice(userId_)) column->addWidget(HowYouSeeThem::newPictureNotice(*this, content));
    if (QWidget* actions = actionsRow(content)) column->addWidget(actions);
    // The error and the spinner exclude each other, and the spinner shows only while there is
    // neither a profile nor an error. An error can appear together with a known profile.
    if (error_) {
        auto* error = new QLabel(*error_, content);
        error->setObjectName("memberError");
        error->setAlignment(Qt::AlignCenter);
        error->setWordWrap(true);
        theme.text.bodyMedium.withColour(theme.scheme.error).applyTo(error);
        column->addWidget(error);
    } else if (!known) {
        auto* spinner = new BusySpinner(28, 3, theme.scheme.primary, content);
        spinner->setAccessibleName(QStringLiteral("Loading their profile"));
        column->addWidget(spinner, 0, Qt::AlignCenter);
    }
    if (known && !mutual) column->addWidget(friendRequestRow(content));
    if (known)
        for (const CardBuilder& card : hooks.topCards)
            if (QWidget* built = card(content, userId_)) column->addWidget(built);
    if (known) column->addWidget(HowYouSeeThem::card(*this, content));
    // A card builder may return null to add nothing for this member. These cards are built without
    // a profile too, so they can rely on the user id only.
    for (const CardBuilder& card : hooks.cards)
        if (QWidget* built = card(content, userId_)) column->addWidget(built);
    if (mutual) {
        column->addWidget(new MemberBatteryCard(VeltoFolds::instance(), services_.batteries, services_.batteryShares, userId_,
                                                shownName(),
                                                [this] {
                                                    startOwnedTask(this, QStringLiteral("battery ask"),
                                                                   [this] { return askBattery(); });
                                                },
                                                content));
        if (MemberPageHooks::hooks.locationCard)
            if (QWidget* built = MemberPageHooks::hooks.locationCard(content, userId_, shownName())) column->addWidget(built);
    }
    // The relation controls need a known profile and are left out on the user's own page.
    if (known && userId_ != services_.ownId()) column->addWidget(RelationControls::box(*this, content));
    column->addStretch();
    return content;
}

QWidget* MemberProfilePage::friendRequestRow(QWidget* parent) {
    const Theme& theme = Theme::of(this);
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    const QString name = shownName();
    // A received request is looked for first, so if there are requests both ways the page offers
    // to answer theirs instead of showing "Requested".
    if (const auto request = services_.requests.from(userId_)) {
        auto* wants = new WrappedLabel(outsideRun(name) + QStringLiteral(" wants to be your friend."), row);
        wants->setAlignment(Qt::AlignCenter);
        theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(wants);
        column->addWidget(wants);
        QBoxLayout* buttons = buttonPair();
        auto* decline = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Decline"), {}, row);
        auto* accept = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Accept"), {}, row);
        // The request is copied into the handler, because the optional it came from ends with this
        // method while the button lives on.
        connect(decline, &QPushButton::clicked, this, [this, request = *request] {
            run([this, request] { return services_.requests.decline(request); }, QStringLiteral("Declined."));
        });
        connect(accept, &QPushButton::clicked, this, [this, request = *request] {
            run([this, request] { return services_.requests.accept(request); },
                QStringLiteral("You are Velto One friends now."));
        });
        buttons->addWidget(whileIdle(decline));
        buttons->addWidget(whileIdle(accept));
        column->addLayout(buttons);
    } else if (services_.requests.sentTo(userId_)) {
        auto* requested = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Requested"), {}, row);
        requested->setEnabled(false);
        column->addWidget(requested);
    } else {
        auto* add = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Add friend"),
                                    QStringLiteral("person_add"), row);
        connect(add, &QPushButton::clicked, this, [this] {
            run([this]() -> QCoro::Task<> {
                    const std::optional<QString> via;
                    co_await services_.requests.send(userId_, via);
                },
                QStringLiteral("Request sent."));
        });
        column->addWidget(whileIdle(add));
    }
    return row;
}

}  // namespace velto

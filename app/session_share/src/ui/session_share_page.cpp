/*
 * Runs the page on which a member starts, joins, follows and leaves a sharing session. The session
 * holder is the source of truth: its notices, and those of the session followed, queue one redraw,
 * which picks the waiting block or the live block and updates the title bar. The changing part of
 * each block is rebuilt only when a text key of what it shows differs from the last, so focus and
 * presses survive unrelated notices. Buttons start owned coroutines, which check after a wait that
 * the page is still on screen before they go on. The flags starting_ and hostingReturned_ cover
 * the time in which a start is under way but no session exists yet.
 */
#include "session_share/src/ui/session_share_page.h"

#include "session_share/src/services/session_input.h"
#include "session_share/src/services/velto_sessions.h"
#include "session_share/src/ui/join_session_page.h"
#include "session_share/src/ui/mutual_contacts_section.h"
#include "session_share/src/ui/past_connections_card.h"
#include "session_share/src/ui/session_flows.h"
#include "session_share/src/ui/session_people.h"
#include "session_share/src/ui/session_people_legend.h"
#include "session_share/src/ui/session_texts.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/pull_to_refresh.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_icons.h"
#include "words/src/public_pin_text.h"
#include "zavevid/src/velto_zavevid.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The area name passed along with each task this page starts.
const QString pageArea = QStringLiteral("connect page");
constexpr int startHeight = 56;
constexpr int smallSpinner = 18;
constexpr int exitIconSize = 18;

const QString privacy = QStringLiteral(
    "Your devices compare scrambled numbers, and each of you is shown only the contacts you both have. Everyone in "
    "the session gets your scrambled numbers, so share with people you trust.");

// Left counts only together with Alt, so the plain arrow key keeps its normal use.
bool isBackKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_Escape || key->key() == Qt::Key_Back ||
           (key->key() == Qt::Key_Left && key->modifiers().testFlag(Qt::AltModifier));
}

VeltoButton* bigButton(VeltoButton::Kind kind, const QString& label, const QString& icon, QWidget* parent) {
    auto* button = new VeltoButton(kind, label, icon, parent);
    button->setFixedHeight(startHeight);
    return button;
}

}  // namespace

// Idle and live have no line, even when a detail is given. In the other phases a detail replaces
// the words but keeps the spinner setting: connecting with the detail "Trying again" shows that
// text with a spinner.
std::optional<SessionStatusLine> sessionStatusLine(SessionPhase phase, const QString& errorText,
                                                   const std::optional<QString>& detail) {
    std::optional<SessionStatusLine> chosen;
    switch (phase) {
        case SessionPhase::idle:
        case SessionPhase::live: return std::nullopt;
        case SessionPhase::loadingContacts: chosen = {QStringLiteral("Reading your contacts…"), true}; break;
        case SessionPhase::waitingForPeer: chosen = {QStringLiteral("Waiting for someone to scan the code…"), true}; break;
        case SessionPhase::connecting: chosen = {QStringLiteral("Connecting…"), true}; break;
        case SessionPhase::exchanging: chosen = {QStringLiteral("Comparing contacts…"), true}; break;
        case SessionPhase::failed:
            chosen = {errorText.isEmpty() ? QStringLiteral("The session stopped.") : errorText, false};
            break;
    }
    // The phases without a line have returned above, and each case that reaches this point has
    // filled chosen.
    if (detail) chosen->text = *detail;
    return chosen;
}

// ---- The page

SessionSharePage::SessionSharePage(QWidget* bottomBar, QList<QWidget*> extraActions, QWidget* parent,
                                   ConnectHistory* history)
    : QWidget(parent), extraActions_(std::move(extraActions)) {
    setObjectName(QStringLiteral("sessionSharePage"));
    setAccessibleName(title);
    const Theme& theme = Theme::of(this);
    QVBoxLayout* outer = flushColumn(this);
    frame_ = new PageFrame(title, this);
    frame_->setFillsHeight(true);
    outer->addWidget(frame_, 1);
    if (bottomBar) {
        bottomBar->setParent(this);
        outer->addWidget(bottomBar);
    }
    // The page holds the extra actions, hidden, until drawBar places them in a title bar.
    for (QWidget* action : extraActions_) {
        action->setParent(this);
        action->hide();
    }

    QVBoxLayout* body = frame_->bodyLayout();
    body->setSpacing(0);
    legendBar_ = new QWidget(frame_->body());
    legendBar_->setObjectName(QStringLiteral("legendBar"));
    // Without its own fill the bar would let the background behind it show through instead of the
    // raised colour.
    legendBar_->setAutoFillBackground(true);
    QPalette raised = legendBar_->palette();
    raised.setColor(QPalette::Window, theme.scheme.surfaceContainerLow.value_or(theme.scheme.surface));
    legendBar_->setPalette(raised);
    auto* legendRow = new QVBoxLayout(legendBar_);
    legendRow->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.s, theme.metrics.spacing.l,
                                  theme.metrics.spacing.s);
    // Starts without a session; follow() hands over the controller, here and to the sections made
    // later.
    legend_ = new SessionPeopleLegend(nullptr, legendBar_);
    legendRow->addWidget(legend_);
    legendBar_->hide();
    // Added to the page body and not to the scrolling content, so the legend stays in place while
    // the contacts scroll under it.
    body->addWidget(legendBar_);

    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.l, theme.metrics.spacing.l,
                               theme.metrics.spacing.l);
    column->setSpacing(theme.metrics.spacing.l);

    waitingBox_ = new QWidget(content);
    QVBoxLayout* waitingColumn = flushColumn(waitingBox_, theme.metrics.spacing.l);
    // Holds only the part that drawWaiting rebuilds. The privacy words and the past connections
    // below it are made once and stay.
    waitingTop_ = new QVBoxLayout();
    waitingTop_->setContentsMargins(0, 0, 0, 0);
    waitingColumn->addLayout(waitingTop_);
    waitingColumn->addWidget(sessionText(privacy, theme.text.bodySmall.withColour(theme.mutedText()), waitingBox_));
    past_ = new PastConnectionsCard(history, nullptr, waitingBox_);
    waitingColumn->addWidget(past_);
    column->addWidget(waitingBox_);

    liveBox_ = new QWidget(content);
    liveColumn_ = flushColumn(liveBox_, theme.metrics.spacing.l);
    // The same split as in the waiting block: drawLiveCards rebuilds what is in here, while the
    // status row and the contacts below it are kept.
    liveTop_ = new QVBoxLayout();
    liveTop_->setContentsMargins(0, 0, 0, 0);
    liveColumn_->addLayout(liveTop_);
    statusRow_ = new QWidget(liveBox_);
    QHBoxLayout* statusLayout = flushRow(statusRow_, theme.metrics.spacing.s);
    statusSpinner_ = new BusySpinner(smallSpinner, 2, theme.scheme.primary, statusRow_);
    statusSpinner_->setAccessibleName(QStringLiteral(" "));
    statusLayout->addWidget(statusSpinner_);
    statusText_ = sessionText({}, theme.text.bodyMedium.withColour(theme.mutedText()), statusRow_);
    // Spoken as it changes, like every live region of the kit.
    statusText_->setAccessibleDescription(QStringLiteral("live"));
    statusLayout->addWidget(statusText_, 1);
    liveColumn_->addWidget(statusRow_);
    column->addWidget(liveBox_);
    liveBox_->hide();
    column->addStretch(1);

    list_ = new PullToRefresh(content, [] { return VeltoZavevid::instance().refresh(); }, frame_->body());
    body->addWidget(list_, 1);

    connect(&sessions(), &Listenable::changed, this, &SessionSharePage::redrawSoon);
    // Comes last because redraw uses the widgets made above. It sets the right block and the first
    // title bar before the page is shown.
    redraw();
}

// Takes the page off both lists that know it, so neither the navigator nor the session holder
// calls on a deleted page. A page that was never shown has no navigator to leave.
SessionSharePage::~SessionSharePage() {
    if (navigator_) navigator_->removeObserver(this);
    sessions().screenShowing(this, false);
}

VeltoSessions& SessionSharePage::sessions() const { return sessionFlowServices().sessions(); }

bool SessionSharePage::isShownNow() const {
    // A page whose route was popped is gone from the screen, even before it is deleted.
    if (hadRoute_) return route_ && route_->isActive() && route_->isCurrent();
    // Looked up until a route is found and then remembered. hadRoute_ tells a page that never had
    // a route, which counts as shown, from one whose route is gone, which does not.
    Navigator* navigator = Navigator::of(this);
    Route* route = navigator ? navigator->routeOf(this) : nullptr;
    if (route) {
        route_ = route;
        hadRoute_ = true;
    }
    return !route || route->isCurrent();
}

// True only while a start can be taken back. waiting_ dates from the last redraw, so the answer is
// as fresh as that redraw.
bool SessionSharePage::canGoBack() const { return waiting_ && starting_; }

void SessionSharePage::didPush(Route*, Route*) { redrawSoon(); }
void SessionSharePage::didPop(Route* route, Route*, const std::optional<QVariant>&) {
    // The page's own route is gone, so the holder is told at once and not only at the queued
    // redraw. Other routes coming and going matter too, since they change whether this page is the
    // current one.
    if (route == route_) sessions().screenShowing(this, false);
    redrawSoon();
}
void SessionSharePage::didRemove(Route* route, Route*) {
    if (route == route_) sessions().screenShowing(this, false);
    redrawSoon();
}

void SessionSharePage::redrawSoon() {
    // One redraw for a burst of notices, after the step that caused them has ended: a notice or a
    // wait that ends while the window is being torn down then changes nothing.
    if (redrawQueued_) return;
    redrawQueued_ = true;
    Deferred::afterThisFrame(guardedCallback(this, [this] {
        // Cleared before the redraw, so a notice that arrives during it can queue another one and
        // is not lost.
        redrawQueued_ = false;
        redraw();
    }));
}

void SessionSharePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Registers as observer at the first show that finds a navigator, and only once, however often
    // the page is shown again.
    if (!navigator_) {
        navigator_ = Navigator::of(this);
        if (navigator_) navigator_->addObserver(this);
    }
    // Drawn directly and not queued, so the page appears with its current state and takeFocus
    // finds the button that is really there.
    redraw();
    takeFocus(false);
}

bool SessionSharePage::event(QEvent* event) {
    // While a start is under way, back and Escape return to the start buttons and stay here.
    // The key is taken as the shortcuts are looked up, before any control inside (a scroll area
    // that moves on Alt+Left) or the page frame's own back can act on it.
    if (event->type() == QEvent::ShortcutOverride && canGoBack() && isBackKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        backToStart();
        return true;
    }
    return QWidget::event(event);
}

void SessionSharePage::follow(SessionController* controller) {
    // Nothing to do for the same session. A null controller goes on while a stored connection is
    // still live, so that the connection is dropped and the sections are told.
    if (followed_ == controller && (controller || !following_)) return;
    disconnect(following_);
    following_ = {};
    followed_ = controller;
    if (controller) following_ = connect(controller, &Listenable::changed, this, &SessionSharePage::redrawSoon);
    legend_->setController(controller);
    // These two do not exist until the first live draw, which makes them with the controller of
    // that moment.
    if (mutual_) mutual_->setController(controller);
    if (people_) people_->setController(controller);
}

// Brings the whole page in line with the session. The order matters: the start flags are settled
// first, then waiting_, and the bar, the back rule and the blocks are derived from them. A call
// that comes in while one is running returns at once.
void SessionSharePage::redraw() {
    if (redrawing_) return;
    redrawing_ = true;
    VeltoSessions& holder = sessions();
    holder.screenShowing(this, isShownNow());
    SessionController* controller = holder.current();
    // A session seen at the last redraw has gone, so the start that led to it is over and the
    // start buttons may return. Before a first session has appeared the flags are kept; otherwise
    // the opening row would vanish at once.
    if (!controller && sessionSeen_) {
        starting_ = false;
        hostingReturned_ = false;
    }
    sessionSeen_ = controller != nullptr;
    follow(controller);
    // Also true whenever there is no controller, which is what allows drawLive to take a reference
    // below.
    waiting_ = !controller || !holder.started();
    drawBar(controller);
    // The route refuses back under the same condition that gives the bar its own back action, so
    // going back ends the start and does not leave the page.
    if (Navigator* navigator = Navigator::of(this))
        if (Route* route = navigator->routeOf(this)) route->setRefusesBack(canGoBack());
    legendBar_->setVisible(!waiting_);
    waitingBox_->setVisible(waiting_);
    liveBox_->setVisible(!waiting_);
    if (waiting_) drawWaiting(controller);
    else drawLive(*controller);
    redrawing_ = false;
}

void SessionSharePage::drawBar(SessionController* controller) {
    QString exitLabel;
    if (controller && !waiting_) {
        // A host that can be reached and has not closed ends the session for others, so the button
        // says End. A guest, or a host that is closed or has no way in, sees Exit.
        const bool hostingOpen = controller->role() == SessionRole::hub &&
                                 (controller->hasLanHost() || controller->hasRelayHost()) && !controller->isClosed();
        exitLabel = hostingOpen ? QStringLiteral("End Session") : QStringLiteral("Exit Session");
    }
    // Label and back state make up the whole key: "End Session|-" for an open host, "|b" while
    // starting. An unchanged key keeps the bar, and with it the focus or a press on its buttons.
    // Whatever else the bar is made to depend on must go into the key.
    const QString key = exitLabel + QLatin1Char('|') + (canGoBack() ? QLatin1Char('b') : QLatin1Char('-'));
    if (key == barKey_) return;
    barKey_ = key;
    std::vector<QWidget*> actions;
    if (!exitLabel.isEmpty()) {
        const Theme& theme = Theme::of(this);
        auto* exit = new QPushButton(exitLabel);
        exit->setFlat(true);
        exit->setCursor(Qt::PointingHandCursor);
        exit->setIcon(VeltoIcons::pixmap(QStringLiteral("logout"), exitIconSize, theme.scheme.primary));
        exit->setAccessibleName(exitLabel);
        theme.text.labelLarge.withColour(theme.scheme.primary).applyTo(exit);
        connect(exit, &QPushButton::clicked, this,
                [this] { startOwnedTask(this, pageArea, [this] { return exitSession(this); }); });
        actions.push_back(exit);
    }
    // The extra actions move from the old bar to the new one.
    for (QWidget* action : extraActions_) {
        // Moved back to the page before the bar is replaced, so the actions do not share the fate
        // of the old bar.
        action->setParent(this);
        actions.push_back(action);
    }
    AppBarParts parts{.title = title, .actions = actions};
    // Without the override the bar's back would act on the route, which refuses back at this time.
    if (canGoBack()) parts.backOverride = [this] { backToStart(); };
    frame_->setTitleBar(new VeltoAppBar(std::move(parts), frame_));
}

// Returns the outer card for the caller to place and sets inside to the padded column that takes
// the content.
QWidget* SessionSharePage::card(QWidget* parent, QWidget*& inside) {
    const Theme& theme = Theme::of(this);
    inside = new QWidget();
    flushColumn(inside, theme.metrics.spacing.m);
    const int pad = theme.metrics.spacing.l;
    return new VeltoCard(inside, QMargins(pad, pad, pad, pad), QMargins(), parent);
}

// What the waiting block shows, as one key: a held guest code to rejoin, then a retry after a
// failed start, the opening row, the start buttons or the own code.
QString SessionSharePage::waitingKeyFor(SessionController* controller, const QString& held) const {
    // Sample keys are "-|start", "held|opening" and "-|retry|". The error text is part of the key,
    // so a different error rebuilds the card. A failure without text adds "?", which keeps it
    // apart from a retry that has no session at all.
    const bool failed = controller && controller->phase() == SessionPhase::failed;
    const std::optional<SessionPayload>& payload = controller ? controller->code() : std::nullopt;
    QString key = held.isEmpty() ? QStringLiteral("-|") : QStringLiteral("held|");
    // The second half covers a start whose hosting call has returned without leaving a session:
    // the member gets a button to try again, not an endless spinner.
    if (failed || (!controller && starting_ && hostingReturned_))
        key += QStringLiteral("retry|") + (failed ? (controller->errorText().isEmpty() ? QStringLiteral("?")
                                                                                       : controller->errorText())
                                                  : QString());
    else if (!payload && starting_) key += QStringLiteral("opening");
    else if (!payload) key += QStringLiteral("start");
    else key += QStringLiteral("code|") + payload->encode();
    return key;
}

// Rebuilds the changing part of the waiting block from its key. A held code adds the rejoin card
// on top, and exactly one of retry, opening, start or own code follows.
void SessionSharePage::drawWaiting(SessionController* controller) {
    const QString held = sessions().heldGuestCode();
    const QString key = waitingKeyFor(controller, held);
    if (key == waitingKey_ && waitingDynamic_) return;
    waitingKey_ = key;
    // Has to be read before the delete, because a deleted widget loses the focus and the answer
    // would be lost with it.
    const bool hadFocus = waitingDynamic_ && waitingDynamic_->isAncestorOf(QApplication::focusWidget());
    delete waitingDynamic_;
    waitingDynamic_ = new QWidget(waitingBox_);
    QVBoxLayout* column = flushColumn(waitingDynamic_, Theme::of(this).metrics.spacing.l);
    waitingTop_->addWidget(waitingDynamic_);

    if (!held.isEmpty()) column->addWidget(rejoinCard(held, waitingDynamic_));
    QWidget* first = nullptr;
    // Tested first and anywhere in the key, because a retry key ends with free error text that
    // might look like one of the endings below. The last branch is reached only with a code in the
    // key, so a controller with a code exists there.
    if (key.contains(QStringLiteral("|retry|"))) column->addWidget(retryCard(controller, waitingDynamic_, first));
    else if (key.endsWith(QStringLiteral("|opening"))) column->addWidget(openingRow(waitingDynamic_));
    else if (key.endsWith(QStringLiteral("|start"))) first = addStartButtons(column);
    else column->addWidget(ownCodeCard(controller->code()->encode(), waitingDynamic_));
    // Retry and start name their own button, so Start wins over Rejoin when both are there.
    // Otherwise the first push button in the block is used; an opening row on its own has none,
    // and takeFocus then does nothing.
    if (!first) first = waitingDynamic_->findChild<QPushButton*>();
    firstControl_ = first;
    takeFocus(hadFocus);
}

QWidget* SessionSharePage::rejoinCard(const QString& held, QWidget* parent) {
    const Theme& theme = Theme::of(this);
    QWidget* inside = nullptr;
    QWidget* box = card(parent, inside);
    inside->layout()->addWidget(sessionText(QStringLiteral("You left a sharing session."), theme.text.bodyLarge, inside));
    auto* rejoin = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Rejoin"), QStringLiteral("refresh"), inside);
    // The code is copied into the handler, so the tap joins the session this card was drawn for.
    // Queued, because the join may redraw the block and delete this button.
    connect(rejoin, &QPushButton::clicked, this, [this, held] { join(held); }, Qt::QueuedConnection);
    inside->layout()->addWidget(rejoin);
    return box;
}

QWidget* SessionSharePage::retryCard(SessionController* controller, QWidget* parent, QWidget*& button) {
    const Theme& theme = Theme::of(this);
    QWidget* inside = nullptr;
    QWidget* box = card(parent, inside);
    // The error is shown only for a failed session. When hosting returned without one, the card is
    // just the button.
    if (controller && controller->phase() == SessionPhase::failed) {
        const QString error =
            controller->errorText().isEmpty() ? QStringLiteral("Your code could not open.") : controller->errorText();
        inside->layout()->addWidget(sessionText(error, theme.text.bodyMedium.withColour(theme.scheme.error), inside));
    }
    auto* again = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Show my code"), QStringLiteral("qr_code"), inside);
    connect(again, &QPushButton::clicked, this, [this] { startOwnedTask(this, pageArea, [this] { return showMyCode(); }); },
            Qt::QueuedConnection);
    inside->layout()->addWidget(again);
    // Handed back so that drawWaiting can give it the focus.
    button = again;
    return box;
}

QWidget* SessionSharePage::openingRow(QWidget* parent) {
    const Theme& theme = Theme::of(this);
    auto* row = new QWidget(parent);
    QHBoxLayout* layout = flushRow(row, theme.metrics.spacing.s);
    // A stretch on either side keeps the spinner and its words in the middle.
    layout->addStretch(1);
    auto* spinner = new BusySpinner(smallSpinner, 2, theme.scheme.primary, row);
    spinner->setAccessibleName(QStringLiteral(" "));
    layout->addWidget(spinner);
    layout->addWidget(sessionText(QStringLiteral("Opening your code…"), theme.text.bodyMedium, row));
    layout->addStretch(1);
    return row;
}

QWidget* SessionSharePage::addStartButtons(QVBoxLayout* column) {
    auto* startButton = bigButton(VeltoButton::Kind::filled, QStringLiteral("Start a session"), QStringLiteral("qr_code"),
                                  waitingDynamic_);
    // Queued: the press ends before the redraw that it starts takes its button away.
    connect(startButton, &QPushButton::clicked, this, &SessionSharePage::start, Qt::QueuedConnection);
    column->addWidget(startButton);
    auto* joinButton = bigButton(VeltoButton::Kind::outlined, QStringLiteral("Join a session"),
                                 QStringLiteral("qr_code_scanner"), waitingDynamic_);
    connect(joinButton, &QPushButton::clicked, this, [this] { startOwnedTask(this, pageArea, [this] { return scan(); }); },
            Qt::QueuedConnection);
    column->addWidget(joinButton);
    // Returned as the block's first control, to take the focus.
    return startButton;
}

// Two ways lead on from here: the action inside the code layout scans while this session stays
// open, while the button below goes through joinInstead, which ends it first.
QWidget* SessionSharePage::ownCodeCard(const QString& code, QWidget* parent) {
    const Theme& theme = Theme::of(this);
    QWidget* inside = nullptr;
    QWidget* box = card(parent, inside);
    inside->layout()->addWidget(new SessionCodeLayout(code, true, [this] {
        startOwnedTask(this, pageArea, [this] { return scan(); });
    }, inside));
    inside->layout()->addWidget(sessionText(QStringLiteral("Waiting for someone to scan your code…"), theme.text.bodyMedium,
                                     inside, Qt::AlignHCenter));
    auto* joinButton =
        new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Join a session"), QStringLiteral("qr_code_scanner"), inside);
    connect(joinButton, &QPushButton::clicked, this,
            [this] { startOwnedTask(this, pageArea, [this] { return joinInstead(); }); });
    inside->layout()->addWidget(joinButton);
    return box;
}

void SessionSharePage::takeFocus(bool hadFocus) {
    // The first start button takes the focus when the page arrives; a rebuilt block that held
    // the focus, or a page left without any, gives it to its first button, so keys keep working.
    if (!firstControl_ || !isVisible()) return;
    // Focus is taken if the rebuilt block had it, on the page's first arrival, or if it is
    // nowhere, in another window or outside the page. The last case does not apply under a modal
    // route, so a dialog keeps its focus. Focus on another control of this page stays there.
    QWidget* focused = QApplication::focusWidget();
    if (hadFocus || focusStart_ || !focused || focused->window() != window() ||
        (!isAncestorOf(focused) && !Navigator::of(this)->current()->isModal())) {
        firstControl_->setFocus();
        focusStart_ = false;
    }
}

QWidget* SessionSharePage::codeCardFor(SessionController& controller, const QString& code) {
    const bool host = controller.role() == SessionRole::hub;
    // The fold is set only when a new host code appears. Later rebuilds with the same code leave
    // it as the member last put it, and a guest's fold is never set here.
    if (host && code != lastHostCode_) {
        lastHostCode_ = code;
        VeltoFolds::instance().set(hostFold, true);
    }
    // Made without a parent; drawLiveCards puts the finished card into its block.
    auto* body = new SessionCodeLayout(code, host, [this] { startOwnedTask(this, pageArea, [this] { return scan(); }); });
    auto* fold = new VeltoFoldCard(
        VeltoFolds::instance(), host ? hostFold : guestFold,
        {.icon = QStringLiteral("qr_code"),
         .title = QStringLiteral("Session code"),
         .subtitle = host ? QStringLiteral("Let them scan it with Velto One")
                          : QStringLiteral("Show it, so the next person can scan it from you"),
         .body = body},
        std::nullopt, host);
    fold->setObjectName(QStringLiteral("sessionCodeCard"));
    return fold;
}

void SessionSharePage::drawLive(SessionController& controller) {
    drawLiveCards(controller);
    const std::optional<SessionStatusLine> status =
        sessionStatusLine(controller.phase(), controller.errorText(), controller.detailText());
    statusRow_->setVisible(status.has_value());
    if (status) {
        statusSpinner_->setVisible(status->spinner);
        // The text is spoken as it changes, so it is set only when it differs.
        if (statusText_->text() != status->text) statusText_->setText(status->text);
    }

    // Made at the first live draw and then kept, so scrolling and open rows do not depend on later
    // redraws; a new session reaches both through follow(). The people section is handed to the
    // contacts section, and only that one is added to the column.
    if (!mutual_) {
        people_ = new SessionPeopleSection(&controller);
        mutual_ = new MutualContactsSection(&controller, people_, liveBox_);
        liveColumn_->addWidget(mutual_);
    }
}

// The code the live view shows, or nothing: a host's once someone can reach it, a guest's once
// it has joined, neither once the session is over.
QString SessionSharePage::liveCode(SessionController& controller) {
    // A host with neither a LAN nor a relay host yet gives an empty string, and so does a guest
    // that is still connecting. Callers read the empty string as no code card.
    if (!controller.code() || controller.isEnded() || controller.phase() == SessionPhase::failed) return {};
    const bool shown = controller.role() == SessionRole::hub
                           ? (controller.hasLanHost() || controller.hasRelayHost()) && !controller.isClosed()
                           : controller.phase() == SessionPhase::exchanging || controller.phase() == SessionPhase::live;
    return shown ? controller.code()->encode() : QString();
}

// The cards above the people: the error, the end, Rejoin and the session code, built again only
// when what they show changes.
void SessionSharePage::drawLiveCards(SessionController& controller) {
    VeltoSessions& holder = sessions();
    const bool host = controller.role() == SessionRole::hub;
    const bool over = controller.isEnded() || controller.phase() == SessionPhase::failed;
    // Only a guest can rejoin, only once the session has ended or failed, and only while the
    // holder still has the code.
    const bool rejoin = over && !host && !holder.heldGuestCode().isEmpty();
    const QString code = liveCode(controller);
    // A running guest session with code XYZ gives "|||gXYZ"; one that ended without text or held
    // code gives "|ended|||g". The word "ended" is needed because an end may come without a text.
    // The role letter is there because host and guest get different code cards.
    const QString key = controller.errorText() + QLatin1Char('|') + (controller.isEnded() ? QStringLiteral("ended|") : QString()) +
                        controller.endText() + QLatin1Char('|') + (rejoin ? holder.heldGuestCode() : QString()) +
                        QLatin1Char('|') + (host ? QLatin1Char('h') : QLatin1Char('g')) + code;
    if (key == liveKey_ && liveDynamic_) return;
    liveKey_ = key;
    // Asked before the delete, as in drawWaiting, since the focus goes with the old block.
    const bool hadFocus = liveDynamic_ && liveDynamic_->isAncestorOf(QApplication::focusWidget());
    delete liveDynamic_;
    const Theme& theme = Theme::of(this);
    liveDynamic_ = new QWidget(liveBox_);
    QVBoxLayout* column = flushColumn(liveDynamic_, theme.metrics.spacing.l);
    liveTop_->addWidget(liveDynamic_);
    // Error and end are separate cards, so a session that ended with an error shows both, the
    // error first.
    if (!controller.errorText().isEmpty())
        column->addWidget(noticeCard(controller.errorText(), theme.text.bodyMedium.withColour(theme.scheme.error), liveDynamic_));
    if (controller.isEnded()) {
        const QString words = controller.endText().isEmpty() ? QStringLiteral("The session is over.") : controller.endText();
        column->addWidget(noticeCard(words, theme.text.bodyLarge, liveDynamic_));
    }
    if (rejoin) {
        auto* again = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Rejoin"), QStringLiteral("refresh"), liveDynamic_);
        const QString held = holder.heldGuestCode();
        // Queued, so the press is over before a redraw can delete the button, and bound to the
        // code held when it was drawn.
        connect(again, &QPushButton::clicked, this, [this, held] { join(held); }, Qt::QueuedConnection);
        column->addWidget(again, 0, Qt::AlignHCenter);
    }
    if (!code.isEmpty()) {
        QWidget* fold = codeCardFor(controller, code);
        fold->setParent(liveDynamic_);
        column->addWidget(fold);
        codeCard_ = fold;
    } else {
        // The earlier card was deleted with the old block, so the pointer must not keep it.
        codeCard_ = nullptr;
    }
    // May be null when the block has no push button; the focus is then left where it is.
    firstControl_ = liveDynamic_->findChild<QPushButton*>();
    takeFocus(hadFocus);
}

QWidget* SessionSharePage::noticeCard(const QString& words, const TextStyle& style, QWidget* parent) {
    QWidget* inside = nullptr;
    QWidget* box = card(parent, inside);
    inside->layout()->addWidget(sessionText(words, style, inside));
    return box;
}

// ---- Moves

void SessionSharePage::start() {
    // Set before the redraw, which then swaps the start buttons for the opening row. This deletes
    // the pressed button, so start() has to be reached through a queued connection.
    starting_ = true;
    redraw();
    startOwnedTask(this, pageArea, [this] { return host(); });
}

// Opens hosting and waits for the call to return, whether or not a session came of it.
QCoro::Task<> SessionSharePage::host() {
    // The result of an earlier attempt must not count for this one, or the retry card would stay
    // up while the new attempt runs.
    hostingReturned_ = false;
    redraw();
    auto hosting = guarded(this, startHostingSession(this, false));
    co_await hosting;
    // The member may have left the page during the wait; the flags are then left alone.
    if (!isShownNow()) co_return;
    // Matters only if there is still no session: together with starting_ it turns the opening row
    // into the retry card.
    hostingReturned_ = true;
    redrawSoon();
}

// A failed session is ended first, so that hosting starts without it. A session in another phase
// is left as it is.
QCoro::Task<> SessionSharePage::showMyCode() {
    SessionController* controller = sessions().current();
    if (controller && controller->phase() == SessionPhase::failed) sessions().end();
    if (!isShownNow()) co_return;
    auto hosting = guarded(this, host());
    co_await hosting;
}

QCoro::Task<> SessionSharePage::scan() {
    auto opening = guarded(this, openJoinSessionPage(this));
    const std::optional<QString> text = co_await opening;
    // Nothing was scanned or entered, or the page is no longer in front.
    if (!text || !isShownNow()) co_return;
    // Session input comes first: only text that is not a session code is searched for a public
    // pin, which opens that person's profile. Text that is neither still goes to join, so the join
    // flow answers it.
    if (!parseSessionInput(*text)) {
        if (const std::optional<QString> pin = PublicPinText::pinIn(*text)) {
            auto profile = guarded(this, profileCodeScanned(this, *pin));
            co_await profile;
            co_return;
        }
    }
    if (isShownNow()) join(*text);
}

// The shared way in for scanned text and both Rejoin buttons. The text is captured by value
// because the task runs on after the caller has returned.
void SessionSharePage::join(const QString& text) {
    startOwnedTask(this, pageArea, [this, text] { return joinSessionFrom(this, text); });
}

// Ends the own session before the scanner opens, so closing the scanner without a code does not
// bring the old code back.
QCoro::Task<> SessionSharePage::joinInstead() {
    auto ending = guarded(this, endAndClear());
    co_await ending;
    // Ending can coincide with the page being left, and the scanner must not open over another
    // page.
    if (!isShownNow()) co_return;
    auto scanning = guarded(this, scan());
    co_await scanning;
}

QCoro::Task<> SessionSharePage::endAndClear() {
    if (sessions().current()) sessions().end();
    if (!isShownNow()) co_return;
    // Cleared by hand because redraw resets these flags only when a session it has seen
    // disappears. A start taken back before any session existed would otherwise stay on the
    // opening row.
    starting_ = false;
    hostingReturned_ = false;
    redrawSoon();
}

// Shared by the bar's back button and the back keys. As an owned task it returns to the caller, so
// the key event or click is not tied to the ending.
void SessionSharePage::backToStart() { startOwnedTask(this, pageArea, [this] { return endAndClear(); }); }

}  // namespace velto

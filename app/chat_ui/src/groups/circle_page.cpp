/*
 * Shows one circle as a conversation page, with its event history where the messages would be, and
 * passes what is written there to a CircleFanOut. redraw runs at construction and on each change
 * of VeltoCircles; it shows the waiting frame until the circle is known, then showCircle. The
 * conversation view is built once and calls back makeBar and makeHistory for its parts, so
 * barName_, hint_ and history_ can still be null when a redraw comes. Actions that go through
 * runReporting share busy_, which lets one run at a time and holds back the menu meanwhile.
 */
#include "chat_ui/src/groups/circle_page.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/groups/circle_fan_out.h"
#include "chat_ui/src/groups/circle_people_page.h"
#include "chat_ui/src/groups/circle_words.h"
#include "chat_ui/src/groups/group_kinds.h"
#include "chat_ui/src/lines/small_chat_views.h"
#include "chat_ui/src/page/chat_page_view.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit/src/ui/one_line_label.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/page_frame.h"
#include "words/src/velto_when.h"
#include "zavevid/src/ui/circle_picture.h"
#include "zavevid/src/velto_circles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velto {

namespace {

QString peopleWords(qsizetype count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" person") : QStringLiteral(" people"));
}

}  // namespace

CirclePage::CirclePage(Services services, qint64 circleId, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), circleId_(circleId), stack_(new QStackedWidget(this)) {
    setAccessibleName(QStringLiteral("Circle"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(stack_);
    auto* waiting = new PageFrame(QStringLiteral("Circle"), stack_);
    waiting->showLoading(QStringLiteral("the circle"));
    waiting_ = waiting;
    stack_->addWidget(waiting_);

    // Created before the connection below, whose lambda uses fanOut_ without a check. start has
    // already taken in the lines lying in the box, so that connection only has to deal with later
    // changes.
    fanOut_ = CircleFanOut::start({services_.chat, services_.circles, services_.offline, services_.members}, circleId_,
                                  guardedCallback(this, [this](QString text) { say(text); }));
    connect(&services_.chat, &VeltoChat::changed, this, [this] { fanOut_->boxChanged(); });
    // Connected before load and refreshEvents are started, so a change they signal right away
    // still redraws the page.
    connect(&services_.circles, &VeltoCircles::changed, this, &CirclePage::redraw);
    startTask(QStringLiteral("circle page"), services_.circles.load());
    startTask(QStringLiteral("circle page"), services_.circles.refreshEvents(circleId_));
    // The circle may be in memory already, in which case the page need not wait for a change
    // signal to show it.
    redraw();
}

// Letting go of fanOut_ does not end it while a queued send holds its own pointer, so its way of
// showing banners on this page is cut here.
CirclePage::~CirclePage() { fanOut_->stopSaying(); }

std::optional<FriendCircle> CirclePage::circle() const { return services_.circles.byId(circleId_); }

void CirclePage::say(const QString& text) { NotificationBar::show(this, text); }

void CirclePage::redraw() {
    const std::optional<FriendCircle> found = circle();
    // Also the way back: if the circle disappears while its page is open, the waiting frame
    // returns and conversation_ is kept for later.
    if (!found) {
        stack_->setCurrentWidget(waiting_);
        return;
    }
    showCircle(*found);
}

void CirclePage::showCircle(const FriendCircle& shown) {
    // Built on the first showing and reused afterwards. Later changes only refresh the texts and
    // the history, so the view keeps its state when, say, the circle is renamed.
    if (!conversation_) {
        VeltoChatPage page;
        page.circle = ChatCircleParts{.circleId = circleId_,
                                      .appBar = [this](QWidget* parent) { return makeBar(parent); },
                                      .history = [this](QWidget* parent) { return makeHistory(parent); }};
        conversation_ = new ChatPageView(page, stack_);
        stack_->addWidget(conversation_);
    }
    stack_->setCurrentWidget(conversation_);
    if (barName_) barName_->setText(shown.name);
    // For 4 members the hint begins "Each of the 4 gets it in your own chat with them". It is set
    // on each redraw because the count changes with the members.
    if (hint_) {
        hint_->setText(QStringLiteral("Each of the ") + QString::number(shown.members.size()) +
                       QStringLiteral(" gets it in your own chat with them, as if sent to them alone."));
    }
    fillHistory();
}

QWidget* CirclePage::makeBar(QWidget* parent) {
    auto* title = new TapBand([this] {
        // While an action runs, a tap on the title does nothing; the More button has the same
        // check.
        if (!busy_) startOwnedTask(this, QStringLiteral("circle menu"), [this] { return openMenu(); });
    }, parent);
    title->setAccessibleName(QStringLiteral("Circle menu"));
    QHBoxLayout* line = flushRow(title, Theme::of(this).metrics.spacing.s);
    line->addWidget(new CirclePicture(services_.circles, circleId_, 16, title));
    barName_ = new OneLineLabel(title);  // the name a member gave the circle, cut to fit
    // The conversation page may build its bar after the circle was first shown.
    if (const std::optional<FriendCircle> found = circle()) barName_->setText(found->name);
    line->addWidget(barName_, 1);
    auto* people = new BarAction(QStringLiteral("people"), QStringLiteral("People"), [this] {
        startOwnedTask(this, QStringLiteral("circle people"), [this] { return openPeople(); });
    });
    people->setAccessibleName(QStringLiteral("People"));
    auto* more = new BarAction(QStringLiteral("more_vert"), QStringLiteral("More"), [this] {
        if (!busy_) startOwnedTask(this, QStringLiteral("circle menu"), [this] { return openMenu(); });
    });
    more->setAccessibleName(QStringLiteral("More"));
    // The bar can be built while an action is already running, so the button takes over the
    // current state. runReporting later switches it through more_.
    more->setBusy(busy_);
    more_ = more;
    return new VeltoAppBar(AppBarParts{.titleElement = title, .actions = {people, more}}, parent);
}

QWidget* CirclePage::makeHistory(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins({});
    auto* scroll = new QScrollArea(holder);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is hidden but still exists and reports its range, which the connection below needs
    // to keep the view at the end.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAccessibleName(QStringLiteral("Circle history"));
    auto* rows = new QWidget(scroll);
    auto* rowsLayout = new QVBoxLayout(rows);
    const Spacing& spacing = Theme::of(this).metrics.spacing;
    rowsLayout->setContentsMargins(spacing.s, spacing.s, spacing.s, spacing.s);
    // The entries sit at the bottom while they are fewer than the view holds.
    rowsLayout->addStretch(1);
    history_ = new KeyedRowList(rows);
    // Takes the spacing of the surrounding layout, so the gaps between entries match the rest of
    // the column.
    history_->layout()->setSpacing(rowsLayout->spacing());
    rowsLayout->addWidget(history_);
    scroll->setWidget(rows);
    // The newest entry is at the bottom, in view when the page opens or the history grows.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, scroll,
            [scroll](int, int max) { scroll->verticalScrollBar()->setValue(max); });
    column->addWidget(scroll, 1);
    // Has no text yet; showCircle fills it in, since the wording depends on the number of members.
    auto* hint = new QLabel(holder);
    hint->setWordWrap(true);
    hint->setContentsMargins(spacing.m, spacing.xs, spacing.m, spacing.xs);
    QFont small = hint->font();
    // 85 percent of the label's own size, so a 10 point font becomes 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    hint->setFont(small);
    hint_ = hint;
    column->addWidget(hint);
    return holder;
}

void CirclePage::fillHistory() {
    // Cleared ahead of the null check, so historyShown never reports entries from an earlier fill.
    historyShown_.clear();
    if (!history_) return;
    // One entry of the history: a day's label or an event's card, known by what it shows, so a
    // new event adds its card and the cards already there stay as they are.
    struct Entry {
        QString key;
        std::function<QWidget*(QWidget* parent)> make;
    };
    std::vector<Entry> entries;
    QHash<QString, int> seen;
    const auto add = [&](const QStringList& shows, std::function<QWidget*(QWidget*)> make) {
        // The key is everything the entry shows plus a running number for equal looks. Two events
        // with the same words and caption end in 0 and 1; without the number they would share one
        // key.
        const QString look = shows.join(QLatin1Char('\n'));
        entries.push_back({look + QLatin1Char('\n') + QString::number(seen[look]++), std::move(make)});
    };
    std::optional<Timestamp> previous;
    for (const CircleEvent& event : services_.circles.eventsOf(circleId_)) {
        const Timestamp at = Timestamp::fromDateTime(event.at);
        // A label goes before the first event and wherever the chat day changes, so events on
        // Monday, Monday and Tuesday get two labels. This relies on eventsOf returning them in
        // order of time.
        if (!previous || !velto_when::sameChatDay(*previous, at)) {
            const QDate date = at.toLocal().date();
            // Worded relative to the current time. As the words are part of the key, a label whose
            // wording has changed since the last fill counts as a new entry.
            const QString day = velto_when::chatDay(at, Clock::nowUtc());
            add({QStringLiteral("day"), day}, [date](QWidget* parent) -> QWidget* { return new ChatDayLabel(date, parent); });
            historyShown_ << day;
        }
        previous = at;
        const QString words = circleEventWords(event, [this](qint64 userId) { return services_.members.labelOf(userId); });
        // The caption is the clock time, then the device name unless it is blank, then a note
        // while the event is unsaved, joined with dots.
        QStringList detail{velto_when::chatClock(at)};
        if (!event.deviceName.trimmed().isEmpty()) detail << event.deviceName.trimmed();
        if (event.pending()) detail << QStringLiteral("not saved yet");
        const QString caption = detail.join(QStringLiteral(" · "));
        const bool pending = event.pending();
        // pending is part of the key because the card is drawn from it: once the event is saved
        // its key changes and a new card replaces the old one. The values are captured by copy, as
        // event is only a reference within this loop.
        add({QStringLiteral("event"), words, caption, QString::number(pending)}, [this, words, caption, pending](QWidget* parent) -> QWidget* {
            auto* card = new LogLineCard(words, caption, {}, pending, parent);
            // The long press comes long after this function has returned, so the words are held by
            // copy. Only they go to the clipboard, not the caption.
            connect(card, &LogLineCard::longPressed, this, [this, words] {
                QGuiApplication::clipboard()->setText(words);
                say(QStringLiteral("Copied."));
            });
            return card;
        });
        historyShown_ << words;
    }
    // The update step is empty on purpose of the key: equal keys mean equal content, so a kept row
    // has nothing to refresh. Anything new that a card shows must therefore go into its key, or
    // kept cards would go stale.
    history_->setItems(entries, [](const Entry& entry) { return entry.key; },
                       [this](const Entry& entry) { return entry.make(history_); }, [](QWidget*, const Entry&) {});
}

// Having a conversation view is not enough, since the waiting frame may be on top of it again.
bool CirclePage::showsCircle() const { return conversation_ && stack_->currentWidget() == conversation_; }

QStringList CirclePage::historyShown() const { return historyShown_; }
QString CirclePage::hint() const { return hint_ ? hint_->text() : QString(); }

// Builds the list from the circle's present state, so it is made anew for each opening. The value
// strings are what openMenu hands to act, so the two have to agree on them.
std::vector<VeltoMenuItem> CirclePage::menuItems() const {
    std::vector<VeltoMenuItem> items;
    const std::optional<FriendCircle> found = circle();
    if (!found) return items;
    const bool pictured = found->pictureAt.has_value();
    const QColor slate = FixedRoles::actions.appearOffline;
    items.push_back({.icon = "people", .title = "People", .subtitle = "Who is in it; add or take off", .value = "people"});
    items.push_back({.icon = "edit", .title = "Rename", .value = "rename"});
    items.push_back({.icon = "image", .title = pictured ? "Change picture" : "Add a picture",
                     .subtitle = "A photo or an emoji; only you see it", .value = "picture"});
    if (pictured) items.push_back({.icon = "hide_image", .title = "Remove picture", .value = "unpicture"});
    items.push_back({.icon = "visibility_off", .colour = slate, .title = "Appear offline to everyone",
                     .subtitle = "Each person, as if your phone were off", .value = "offline"});
    // One hidden member is enough, and an unset answer from toPeer counts as not hidden. With 1 of
    // 3 members hidden, the offline and the online entry are both offered.
    const bool hiding = std::any_of(found->members.begin(), found->members.end(),
                                    [this](qint64 id) { return services_.offline.toPeer(id).value_or(false); });
    if (hiding)
        items.push_back({.icon = "visibility", .colour = slate, .title = "Appear online to everyone",
                         .subtitle = "Each person you appear offline to", .value = "online"});
    items.push_back({.icon = "block", .title = "Block everyone", .subtitle = "Each person, as blocking them one by one",
                     .value = "block", .destructive = true});
    // Works the same way: a single blocked member brings up the unblock entry, next to the block
    // entry for the others.
    const bool anyBlocked = std::any_of(found->members.begin(), found->members.end(),
                                        [this](qint64 id) { return services_.blocked.isBlocked(id); });
    if (anyBlocked) items.push_back({.icon = "lock_open", .title = "Unblock everyone", .value = "unblock"});
    items.push_back({.icon = "delete", .title = "Delete the circle", .value = "delete", .destructive = true});
    return items;
}

QCoro::Task<> CirclePage::openMenu() {
    const std::optional<FriendCircle> found = circle();
    // Checked again here, whatever the buttons checked before starting the task; an unknown circle
    // has no name or items to show.
    if (!found || busy_) co_return;
    ShowMenuSheet menu{.items = menuItems(),
                       .title = found->name,
                       .subtitle = peopleWords(found->members.size()) + QStringLiteral(" · only you see it"),
                       .leading = [this](QWidget* parent) -> QWidget* {
                           return new CirclePicture(services_.circles, circleId_, 24, parent);
                       }};
    auto showing = showVeltoMenuSheet(this, std::move(menu));
    auto answering = guarded(this, std::move(showing));
    const std::optional<QVariant> chosen = co_await answering;
    // Closing the sheet without a choice gives no value, and nothing is done.
    if (!chosen) co_return;
    auto acting = guarded(this, act(chosen->toString()));
    co_await acting;
}

QCoro::Task<> CirclePage::openPeople() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) co_return;
    CirclePeoplePage::Services people{services_.circles, services_.blocked, services_.members};
    const qint64 id = circleId_;
    // The route captures the services and the id by value, not this page, so building the next
    // page does not depend on this one.
    auto pushing = navigator->push(PageRoute::of([people, id] { return new CirclePeoplePage(people, id); }));
    auto answering = guarded(this, std::move(pushing));
    const std::optional<QVariant> picked = co_await answering;
    // A positive id picked on the people page closes this page too and is passed on as its result:
    // 42 closes with 42. Going back without a pick, or a value that converts to 0, leaves this
    // page open.
    if (picked && picked->toLongLong() > 0) Navigator::close(this, *picked);
}

// Fits an action without a result to runReporting by returning done after it, so done shows only
// on success, and an empty done shows no banner. A coroutine lambda reads its captures from the
// closure itself; runReporting keeps that closure as a parameter until the action has ended.
QCoro::Task<> CirclePage::run(std::function<QCoro::Task<>()> action, QString done) {
    auto reporting = guarded(this, runReporting([action = std::move(action), done]() -> QCoro::Task<QString> {
        auto acting = action();
        co_await acting;
        co_return done;
    }));
    co_await reporting;
}

QCoro::Task<> CirclePage::runReporting(std::function<QCoro::Task<QString>()> action) {
    if (busy_) co_return;
    // Set before the first co_await, so a second action started meanwhile finds it true and
    // returns without running or saying anything.
    busy_ = true;
    if (more_) more_->setBusy(true);
    QString banner;
    try {
        auto acting = guarded(this, action());
        banner = co_await acting;
    } catch (const std::exception& error) {
        // The failure is turned into banner text rather than passed on, so the lines below still
        // clear busy_ and free the More button.
        banner = groupFailure(error);
    }
    busy_ = false;
    if (more_) more_->setBusy(false);
    if (!banner.isEmpty()) say(banner);
}

}  // namespace velto

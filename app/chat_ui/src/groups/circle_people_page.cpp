/*
 * Lists the members of one circle and lets the user change that list. What is drawn comes from the
 * circle held by VeltoCircles, and redraw() is bound to its change signal, so an edit goes to the
 * service and is not written into the rows directly. Adding and taking off both read the current
 * members, build the whole new list and pass it to run(), which holds the busy flag and turns a
 * failure into a banner. Tapping a person closes the page with their user id.
 */
#include "chat_ui/src/groups/circle_people_page.h"

#include "account/src/ui/member_state_bars.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/groups/group_kinds.h"
#include "members/src/ui/friend_colours.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/bind_to.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/pick_zavevid.h"
#include "zavevid/src/velto_circles.h"

#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

CirclePeoplePage::CirclePeoplePage(Services services, qint64 circleId, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), circleId_(circleId), frame_(new PageFrame({}, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(frame_);
    QWidget* body = frame_->body();
    QVBoxLayout* column = frame_->bodyLayout();
    addButton_ = new VeltoButton(VeltoButton::Kind::tonal, QStringLiteral("Add people"), QStringLiteral("person_add"), body);
    connect(addButton_, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("circle people"), [this] { return add(); });
    });
    column->addWidget(addButton_, 0, Qt::AlignLeft);
    column->addSpacing(Theme::of(this).metrics.spacing.s);
    rows_ = new KeyedRowList(body);
    column->addWidget(rows_);
    column->addStretch();
    // Bound last because redraw() uses the frame, the button and the row list, which must all
    // exist by then.
    bindTo(this, &services_.circles, &VeltoCircles::changed, [this] { redraw(); });
}

QStringList CirclePeoplePage::shownPeople() const { return shown_; }

void CirclePeoplePage::redraw() {
    const std::optional<FriendCircle> circle = services_.circles.byId(circleId_);
    frame_->setTitle(circle ? circle->name + QStringLiteral(": people") : QStringLiteral("People"));
    // An unknown circle returns before the list is touched, so shownPeople() still gives the
    // labels of the last circle drawn.
    if (!circle) {
        frame_->showLoading(QStringLiteral("the circle"));
        return;
    }
    frame_->showContent();
    shown_.clear();
    // A row's key carries its name and colour, so a row is made again only when those change
    // and the other rows keep their widgets and focus.
    std::vector<Person> people;
    // Counts how often an id has come up, so a member listed twice still gets two different keys:
    // id 7 gives "7", "0" the first time and "7", "1" the second, followed by name and colour.
    QHash<qint64, int> seen;
    for (qint64 member : circle->members) {
        Person person{member, services_.members.labelOf(member), colourOf(member)};
        person.key = QStringList{QString::number(member), QString::number(seen[member]++), person.label,
                                 person.colour ? person.colour->name() : QString()}.join(QLatin1Char('\n'));
        shown_ << person.label;
        people.push_back(std::move(person));
    }
    rows_->setItems(people, [](const Person& person) { return person.key; },
        [this](const Person& person) { return personRow(person, rows_); }, [](QWidget*, const Person&) {});
    // Rows made just now start with an enabled close button. Applying the flag again keeps them
    // disabled when the redraw happens in the middle of a change.
    setBusy(busy_);
}

// Ids below 1 have no colour, and the name then keeps the label's default. The user's own id takes
// a separate path from friends.
std::optional<QColor> CirclePeoplePage::colourOf(qint64 userId) const {
    if (userId < 1) return std::nullopt;
    return userId == VeltoChat::instance().me() ? FriendColours::mine(this) : FriendColours::of(this, userId);
}

QWidget* CirclePeoplePage::personRow(const Person& person, QWidget* parent) {
    // Copied out because the click handlers outlive `person`, which belongs to a list local to
    // redraw().
    const qint64 userId = person.userId;
    const QString label = person.label;
    auto* row = new TapBand([this, userId] { Navigator::close(this, QVariant(userId)); }, parent);
    row->setAccessibleName(label);
    auto* line = new QHBoxLayout(row);
    const Spacing& gap = Theme::of(this).metrics.spacing;
    line->setContentsMargins(0, gap.xs + gap.xxs, 0, gap.xs + gap.xxs);
    line->addWidget(new MemberPicture(MemberPictureOptions{.userId = userId, .name = label, .radius = 20, .withStatus = true}, row));
    auto* name = new QLabel(label, row);
    name->setTextFormat(Qt::PlainText);
    // A long name gives way to the button rather than widening the page.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (person.colour) name->setStyleSheet(QStringLiteral("color: %1;").arg(person.colour->name()));
    line->addWidget(name, 1);
    line->addWidget(new BlockedBadge(services_.blocked, userId, {}, row));
    auto* takeOffButton = new QToolButton(row);
    takeOffButton->setAutoRaise(true);
    takeOffButton->setIcon(QIcon(VeltoIcons::pixmap(QStringLiteral("close"), 20, Theme::of(this).mutedText())));
    // setBusy() finds the buttons by this object name, so the two strings must stay the same.
    takeOffButton->setObjectName(QStringLiteral("takeOff"));
    takeOffButton->setToolTip(QStringLiteral("Take off the circle"));
    takeOffButton->setAccessibleName(QStringLiteral("Take off the circle"));
    connect(takeOffButton, &QToolButton::clicked, this, [this, userId] {
        startOwnedTask(this, QStringLiteral("circle people"), [this, userId] { return takeOff(userId); });
    });
    line->addWidget(takeOffButton);
    return row;
}

void CirclePeoplePage::setBusy(bool busy) {
    busy_ = busy;
    addButton_->setEnabled(!busy);
    for (QWidget* button : rows_->findChildren<QWidget*>(QStringLiteral("takeOff"))) button->setEnabled(!busy);
}

// A call while busy ends at once, without a banner. The flag is set before the first await, so a
// second click cannot start another change in between. `action` is held by value, which keeps the
// lambda's captures alive until the work it started has finished.
QCoro::Task<> CirclePeoplePage::run(std::function<QCoro::Task<>()> action, QString done) {
    if (busy_) co_return;
    setBusy(true);
    QString banner = done;
    try {
        auto acting = guarded(this, action());
        co_await acting;
    } catch (const std::exception& error) {
        // The failure sentence replaces the success words, so one banner at most is shown.
        banner = groupFailure(error);
    }
    setBusy(false);
    if (!banner.isEmpty()) NotificationBar::show(this, banner);
}

// Busy is checked here to avoid opening the picker for nothing, and again in run(), because a
// change may start while the picker is open. In that case the picked people are dropped.
QCoro::Task<> CirclePeoplePage::add() {
    const std::optional<FriendCircle> circle = services_.circles.byId(circleId_);
    if (!circle || busy_) co_return;
    PickZavevidOptions options{.action = QStringLiteral("Add"), .empty = QStringLiteral("Every friend is in this circle already.")};
    for (qint64 member : circle->members) options.leave.insert(member);
    auto picking = pickZavevid(this, QStringLiteral("Add to the circle"), std::move(options));
    auto answering = guarded(this, std::move(picking));
    const std::optional<QList<qint64>> picked = co_await answering;
    if (!picked || picked->isEmpty()) co_return;
    const QList<qint64> ids = *picked;
    auto adding = guarded(this, run([&circles = services_.circles, circleId = circleId_, ids]() -> QCoro::Task<> {
        // The members as they are now, in case they changed while the picker was open.
        QList<qint64> members = circles.byId(circleId).value_or(FriendCircle{}).members;
        for (qint64 id : ids)
            if (!members.contains(id)) members.append(id);
        // The service gets the full list, not the difference: members 3 and 5 with 5 and 8 picked
        // sends 3, 5, 8. The contains() test keeps 5 from being added twice.
        auto changing = circles.change(circleId, std::nullopt, members);
        co_await changing;
    }, QStringLiteral("Added. They are not told.")));
    co_await adding;
}

QCoro::Task<> CirclePeoplePage::takeOff(qint64 userId) {
    auto takingOff = guarded(this, run([&circles = services_.circles, circleId = circleId_, userId]() -> QCoro::Task<> {
        // When the circle is gone the list is empty, nothing is removed and no call is made.
        // removeAll also clears repeats, so taking 4 off 4, 9, 4 leaves just 9.
        QList<qint64> members = circles.byId(circleId).value_or(FriendCircle{}).members;
        // Someone already taken off asks nothing of the service.
        if (!members.removeAll(userId)) co_return;
        auto changing = circles.change(circleId, std::nullopt, members);
        co_await changing;
    }));
    co_await takingOff;
}

}  // namespace velto

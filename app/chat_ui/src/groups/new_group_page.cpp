/*
 * Builds the form for a new group, or for a circle when it is given circles, and sends it to the
 * service. The ticked boxes, others_, kind_ and welcome_ hold what the member chose; a change to
 * one of them ends in redraw(), which derives the explanation, the two setting rows and the button
 * label from them. The search only hides boxes and leaves the choice alone. Making reads the same
 * state at that moment, closes the page with the new chat's key on success, and on failure shows a
 * banner and leaves the form as it was.
 */
#include "chat_ui/src/groups/new_group_page.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/group_records.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/groups/group_kinds.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/page_task.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_search_field.h"
#include "ui/src/controls/velto_tool_button.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/page_frame.h"
#include "zavevid/src/velto_circles.h"

#include <QCheckBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace velto {

namespace {

QLabel* smallText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    return label;
}

QLabel* sectionTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The mutual friends, by their label in lower case.
QList<ListedFriend> pickableFriends() {
    // With no friends hook set the list stays empty, and the page then shows its sentence about
    // having no friends.
    QList<ListedFriend> friends;
    if (ChatsListSources::hooks.friends)
        for (const ListedFriend& person : ChatsListSources::hooks.friends())
            if (person.mutual) friends.append(person);
    // Being stable, the sort leaves friends whose labels differ only in case in the order the hook
    // gave them.
    std::stable_sort(friends.begin(), friends.end(), [](const ListedFriend& a, const ListedFriend& b) {
        return a.label.toLower() < b.label.toLower();
    });
    return friends;
}

// A user id becomes its decimal digits and a pin or handle stays as typed. The text is for showing
// and for row keys; makeGroup() goes back to the QVariant's type, which tells the id 42 from the
// text "42".
QString otherText(const QVariant& other) {
    return other.typeId() == QMetaType::LongLong ? QString::number(other.toLongLong()) : other.toString();
}

}  // namespace

// The order matters at both ends: circles_ is set before the body is built, because the builders
// choose their words by it, and redraw() comes last because it writes to explain_, both setting
// rows and makeButton_ and counts the boxes in picks_.
NewGroupPage::NewGroupPage(VeltoChat& engine, VeltoCircles* circles, QWidget* parent)
    : QWidget(parent), engine_(engine), circles_(circles),
      frame_(new PageFrame(circles ? QStringLiteral("New circle") : QStringLiteral("New group"), this)),
      search_(new TextController({}, this)), kind_(GroupKind::open) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(frame_);
    QWidget* body = frame_->body();
    QVBoxLayout* column = frame_->bodyLayout();

    explain_ = smallText({}, body);
    column->addWidget(explain_);
    column->addWidget(buildName(body));

    kindRow_ = new KeyedRowList(body);
    welcomeRow_ = new KeyedRowList(body);
    column->addWidget(kindRow_);
    column->addWidget(welcomeRow_);

    makeButton_ = new VeltoButton(VeltoButton::Kind::filled, {}, circles_ ? QStringLiteral("bubble_chart") : QStringLiteral("group_add"), body);
    column->addWidget(makeButton_);
    const Spacing& spacing = Theme::of(this).metrics.spacing;
    if (!circles_) {
        column->addSpacing(spacing.xs);
        column->addWidget(smallText(QStringLiteral("Each person is invited and sees nothing of the group until they accept."), body));
    }
    column->addSpacing(spacing.m);
    column->addWidget(sectionTitle(circles_ ? QStringLiteral("Who is in it") : QStringLiteral("Invite"), body));
    column->addSpacing(spacing.xs);
    column->addWidget(new VeltoSearchField(search_, QStringLiteral("Search by name or pin"), body));

    column->addWidget(buildPicks(body));

    auto* others = new KeyedRowList(body);
    // The rows keep the gaps of an ordinary column.
    others->setSpacing(spacing.xs + spacing.xxs);
    // The list starts empty and is first filled by redrawOthers(), once someone is added.
    othersRows_ = others;
    column->addWidget(others);
    auto* someoneElse = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Someone else, by ID #, pin or @handle"),
                                        QStringLiteral("add"), body);
    column->addWidget(someoneElse);
    // A circle is the member's own list of friends: nobody is added by pin or handle.
    kindRow_->setVisible(!circles_);
    welcomeRow_->setVisible(!circles_);
    others->setVisible(!circles_);
    someoneElse->setVisible(!circles_);
    column->addStretch();
    // Long labels are cut rather than widening the page past a narrow window.
    for (VeltoButton* button : {makeButton_, someoneElse}) button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    // The button's busy state is bound to this one task, which runs makeGroup() for circles as
    // well as groups.
    making_ = new PageTask(this, QStringLiteral("new group"), [this] { return makeGroup(); });
    bindBusy(makeButton_, making_);
    connect(someoneElse, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("new group"), [this] { return askSomeoneElse(); });
    });
    // Typing goes to filterPicks() and not to redraw(), since a search changes neither the choice
    // nor the count on the button.
    connect(search_, &TextController::changed, this, &NewGroupPage::filterPicks);
    redraw();
}

QLineEdit* NewGroupPage::buildName(QWidget* body) {
    name_ = new QLineEdit(body);
    const QString nameLabel = circles_ ? QStringLiteral("Circle name") : QStringLiteral("Group name");
    name_->setPlaceholderText(nameLabel);
    name_->setAccessibleName(nameLabel);
    name_->setMaxLength(100);
    return name_;
}

// A tick for each friend who can be picked, or the sentence that there are none.
QWidget* NewGroupPage::buildPicks(QWidget* body) {
    auto* picks = new QWidget(body);
    picksLayout_ = new QVBoxLayout(picks);
    picksLayout_->setContentsMargins({});
    noFriends_ = new QLabel(QStringLiteral("No Velto One friends yet."), picks);
    picksLayout_->addWidget(noFriends_);
    // The friends are read once, while the page is built, so picks_ keeps the same people and
    // order for as long as the page is open.
    for (const ListedFriend& person : pickableFriends()) {
        QString text = person.label;
        if (person.subtitle) text += QStringLiteral(" · ") + *person.subtitle;
        auto* box = new QCheckBox(text, picks);
        // The accessible name is the label alone, without the subtitle that the visible text adds
        // after the dot.
        box->setAccessibleName(person.label);
        // Ticks by hand and ticks through tick() both reach redraw() this way, so neither has to
        // update the button itself.
        connect(box, &QCheckBox::toggled, this, &NewGroupPage::redraw);
        picksLayout_->addWidget(box);
        // The box itself holds whether the friend is chosen; there is no second list of ticked ids
        // to keep in step.
        picks_.push_back({person, box});
    }
    noFriends_->setVisible(picks_.empty());
    return picks;
}

// True means the friend is offered, not that anything changed: setChecked() on a box already in
// that state emits no toggled signal, so no redraw follows. A friend hidden by the search can
// still be ticked here.
bool NewGroupPage::tick(qint64 userId, bool ticked) {
    for (Pick& pick : picks_)
        if (pick.person.userId == userId) {
            pick.box->setChecked(ticked);
            return true;
        }
    return false;
}

// Both redraws are needed: the first adds the row, the second brings the count on the button up to
// date. A repeated person is not refused here.
void NewGroupPage::addOther(const QVariant& other) {
    others_.append(other);
    redrawOthers();
    redraw();
}

void NewGroupPage::setKind(const QString& kind) {
    kind_ = kind;
    redraw();
}

void NewGroupPage::setWelcome(std::optional<QString> welcome) {
    // Blank text counts as no welcome, so "  Hi  " is kept as "Hi" while "   " becomes none. The
    // group is therefore never made with an empty or padded welcome.
    welcome_ = welcome && !welcome->trimmed().isEmpty() ? std::optional<QString>(welcome->trimmed()) : std::nullopt;
    redraw();
}

QString NewGroupPage::explanation() const { return explain_->text(); }
QString NewGroupPage::makeLabel() const { return makeButton_->text(); }
QString NewGroupPage::welcomeShown() const { return welcome_.value_or(QStringLiteral("None")); }

// Reads the boxes in row order and passes over friends without a positive user id. Visibility
// plays no part, so a ticked friend whom the search has hidden is still included.
QList<qint64> NewGroupPage::chosen() const {
    QList<qint64> ids;
    for (const Pick& pick : picks_)
        if (pick.box->isChecked() && pick.person.userId > 0) ids.append(pick.person.userId);
    return ids;
}

// Safe to call after every change, because it recomputes all it shows from the page's state and
// keeps nothing of its own.
void NewGroupPage::redraw() {
    explain_->setText(circles_ ? QStringLiteral("A circle is yours alone: nobody is told they are in it. A message to it goes to "
                                                "each person in your own chat with them, as if sent to them alone.")
                               : groupKindWords(kind_).explanation);
    // Each row is known by what it says, so it is made again only when that changed, not on
    // every tick.
    kindRow_->setItems(std::vector<QString>{kind_}, [](const QString& kind) { return kind; },
        [this](const QString& kind) {
            // The tile's press starts a question as a task of its own; the answer comes back
            // through setKind(), whose redraw gives the row a new key and so a new tile.
            return groupKindTile(kind, [this] {
                startOwnedTask(this, QStringLiteral("new group"), [this] { return askKind(); });
            }, kindRow_);
        }, [](QWidget*, const QString&) {});
    welcomeRow_->setItems(std::vector<std::optional<QString>>{welcome_},
        [](const std::optional<QString>& welcome) { return welcome ? QStringLiteral("text:") + *welcome : QStringLiteral("none"); },
        [this](const std::optional<QString>& welcome) {
            return groupWelcomeTile(welcome, [this] {
                startOwnedTask(this, QStringLiteral("new group"), [this] { return askWelcome(); });
            }, welcomeRow_);
        }, [](QWidget*, const std::optional<QString>&) {});
    const qsizetype ticked = std::count_if(picks_.begin(), picks_.end(), [](const Pick& pick) { return pick.box->isChecked(); });
    QString label = circles_ ? QStringLiteral("Make the circle") : QStringLiteral("Make the group");
    // With 3 friends ticked and 2 people added by hand the label ends in "(5)" for a group; a
    // circle with 3 ticked ends in "(3)", as others_ is not part of it.
    if (ticked > 0) label += QStringLiteral(" (") + QString::number(ticked + (circles_ ? 0 : others_.size())) + QLatin1Char(')');
    makeButton_->setText(label);
    makeButton_->setAccessibleName(label);
}

void NewGroupPage::filterPicks() {
    // Query and names are both lowered, so " AN " finds "Joanna". A blank query shows everyone
    // again.
    const QString query = search_->text().trimmed().toLower();
    for (Pick& pick : picks_) {
        const bool shown = query.isEmpty() || pick.person.label.toLower().contains(query) ||
                           pick.person.subtitle.value_or(QString()).toLower().contains(query);
        pick.box->setVisible(shown);
    }
}

void NewGroupPage::redrawOthers() {
    // Someone added twice is listed twice; the second is told apart by its place among the same.
    struct Other {
        QVariant value;
        QString key;
    };
    std::vector<Other> rows;
    QHash<QString, int> seen;
    for (const QVariant& other : others_) {
        const QString text = otherText(other);
        // The key is the text, a line break and how many equal texts came before it: "@ana" added
        // twice gives "@ana" with 0 and "@ana" with 1. The id 42 and the text "42" share one
        // count, so their keys differ too.
        rows.push_back({other, text + QLatin1Char('\n') + QString::number(seen[text]++)});
    }
    othersRows_->setItems(rows, [](const Other& other) { return other.key; },
        [this](const Other& other) {
            auto* row = new QWidget(othersRows_);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins({});
            auto* shown = new QLabel(otherText(other.value), row);
            // Plain text keeps a typed entry that looks like markup from being rendered as rich
            // text by the label.
            shown->setTextFormat(Qt::PlainText);
            line->addWidget(shown, 1);
            // The row remembers the value and not its index, because indexes shift when an earlier
            // person is taken off.
            const QVariant value = other.value;
            line->addWidget(new VeltoToolButton(QStringLiteral("close"), QStringLiteral("Take off"), [this, value] {
                // Removes one equal entry, not all of them: with "@ana" listed twice, a press on
                // either row leaves one.
                others_.removeOne(value);
                redrawOthers();
                redraw();
            }, row));
            return row;
        }, [](QWidget*, const Other&) {});
}

void NewGroupPage::make() {
    if (!making_->start()) return;
}

// Checks the input in order, one banner at a time: first the name, then the people. Each early
// return leaves the page open with its input kept.
QCoro::Task<> NewGroupPage::makeGroup() {
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        NotificationBar::show(this, circles_ ? QStringLiteral("Give the circle a name first.") : QStringLiteral("Give the group a name first."));
        co_return;
    }
    const QList<qint64> ids = chosen();
    // The circle branch ends here, before others_ is looked at, so only ticked friends can enter a
    // circle.
    if (circles_) {
        if (ids.isEmpty()) NotificationBar::show(this, QStringLiteral("Choose who is in it."));
        else {
            auto making = guarded(this, makeCircle(name, ids));
            co_await making;
        }
        co_return;
    }
    if (ids.isEmpty() && others_.isEmpty()) {
        NotificationBar::show(this, QStringLiteral("Choose someone to invite."));
        co_return;
    }
    // Ids go as numbers and pins or handles as strings, ticked friends first: ticks on 12 and 40
    // plus "@ana" give 12, 40, "@ana".
    QList<Json> members;
    for (qint64 id : ids) members.append(Json(id));
    for (const QVariant& other : others_)
        members.append(other.typeId() == QMetaType::LongLong ? Json(other.toLongLong()) : Json(other.toString().toStdString()));
    try {
        auto creating = guarded(this, engine_.memberGroups().create(name, members, kind_, welcome_));
        const QString key = co_await creating;
        Navigator::close(this, QVariant(key));
    } catch (const std::exception& error) {
        // The page is not closed on failure, so the member can press the button again without
        // filling in the form anew.
        NotificationBar::show(this, groupFailure(error));
    }
}

// Takes name and members by value, so the coroutine owns them across its wait whatever becomes of
// the caller's copies.
QCoro::Task<> NewGroupPage::makeCircle(QString name, QList<qint64> members) {
    try {
        auto creating = guarded(this, circles_->create(name, members));
        const FriendCircle made = co_await creating;
        // The "c" sets a circle's key apart from a group's: a circle with id 7 closes the page
        // with "c7".
        Navigator::close(this, QVariant(QStringLiteral("c") + QString::number(made.id)));
    } catch (const std::exception& error) {
        NotificationBar::show(this, groupFailure(error));
    }
}

QCoro::Task<> NewGroupPage::askKind() {
    auto asking = guarded(this, askGroupKind(this, kind_));
    // No answer leaves the kind as it was.
    const std::optional<QString> chosenKind = co_await asking;
    if (chosenKind) setKind(*chosenKind);
}

QCoro::Task<> NewGroupPage::askWelcome() {
    auto asking = guarded(this, askGroupWelcome(this, welcome_));
    const std::optional<QString> answer = co_await asking;
    // No answer keeps the present welcome, while a blank answer clears it, because setWelcome()
    // turns blank text into none.
    if (answer) setWelcome(*answer);
}

QCoro::Task<> NewGroupPage::askSomeoneElse() {
    auto asking = guarded(this, askGroupInvitee(this, QStringLiteral("Invite someone")));
    const std::optional<QVariant> who = co_await asking;
    // The answer keeps its QVariant type on the way to addOther(), and makeGroup() later sends it
    // as a number or a string by that type.
    if (who) addOther(*who);
}

}  // namespace velto

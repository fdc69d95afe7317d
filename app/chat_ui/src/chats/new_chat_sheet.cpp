#include "chat_ui/src/chats/new_chat_sheet.h"

#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/chats/friend_colours.h"
#include "chat_ui/src/hooks/velto_chat_hooks.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/velto_action.h"
#include "ui/src/velto_button.h"
#include "ui/src/velto_menu_sheet.h"
#include "ui/src/velto_no_zavevid_yet.h"
#include "ui/src/velto_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

}  // namespace

QList<ListedFriend> newChatFriends(QList<ListedFriend> friends) {
    std::stable_sort(friends.begin(), friends.end(),
                     [](const ListedFriend& a, const ListedFriend& b) { return a.label.toLower() < b.label.toLower(); });
    return friends;
}

NewChatSheet::NewChatSheet(QList<ListedFriend> friends, QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("New chat"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pills = new QHBoxLayout;
    pills->setContentsMargins(16, 0, 16, 8);
    const auto pill = [this, pills](const QString& label, const QString& icon, qint64 code) {
        auto* button = new VeltoButton(VeltoButton::Kind::filled, label, icon, this);
        button->setObjectName(QStringLiteral("pill"));
        connect(button, &QPushButton::clicked, this, [this, code] { answer(code); });
        pills->addWidget(button, 1);
    };
    pill(QStringLiteral("New group"), QStringLiteral("group_add"), newChatAnswer::newGroup);
    pill(QStringLiteral("New circle"), QStringLiteral("bubble_chart"), newChatAnswer::newCircle);
    if (VeltoChatHooks::addFriend) pill(QStringLiteral("Add friend"), QStringLiteral("person_add"), newChatAnswer::addFriend);
    layout->addLayout(pills);
    layout->addWidget(divider(this));
    circlesLayout_ = new QVBoxLayout;
    circlesLayout_->setContentsMargins({});
    circlesLayout_->setSpacing(0);
    layout->addLayout(circlesLayout_);
    circlesDivider_ = divider(this);
    layout->addWidget(circlesDivider_);
    redrawCircles();
    if (ChatsListSources::watchCircles) ChatsListSources::watchCircles(this, [this] { redrawCircles(); });
    if (ChatsListSources::loadCircles) startTask(QStringLiteral("new chat"), ChatsListSources::loadCircles());

    if (friends.isEmpty()) {
        layout->addWidget(new VeltoNoZavevidYet(false, {16, 16, 16, 16}, this));
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget(scroll);
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins({});
    rowsLayout->setSpacing(0);
    for (const ListedFriend& person : friends) {
        const qint64 userId = person.userId;
        const QString name = person.label;
        VeltoMenuItem item{.leading = [userId, name](QWidget* parent) -> QWidget* {
                               return new MemberPicture(MemberPictureOptions{.userId = userId, .name = name}, parent);
                           },
                           .title = name,
                           .subtitle = person.subtitle.value_or(QString()),
                           .onTap = [this, userId] { answer(userId); },
                           .popsWithValue = false};
        rowsLayout->addWidget(new VeltoMenuTile(std::move(item), {}, rows));
    }
    rowsLayout->addStretch();
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
}

void NewChatSheet::redrawCircles() {
    while (QLayoutItem* old = circlesLayout_->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    const QList<ListedCircle> circles = ChatsListSources::circles ? ChatsListSources::circles() : QList<ListedCircle>();
    for (const ListedCircle& circle : circles) {
        const qint64 id = circle.id;
        VeltoMenuItem item{.leading = [](QWidget* parent) -> QWidget* {
                               return new VeltoIconCircle(QStringLiteral("bubble_chart"), parent->palette().color(QPalette::Highlight),
                                                          40, {}, parent);
                           },
                           .title = circle.name,
                           .subtitle = QStringLiteral("Circle · ") + QString::number(circle.memberCount) +
                                       (circle.memberCount == 1 ? QStringLiteral(" person") : QStringLiteral(" people")),
                           .onTap = [this, id] { answer(newChatAnswer::circle(id)); },
                           .popsWithValue = false};
        auto* tile = new VeltoMenuTile(std::move(item), {}, this);
        tile->setObjectName(QStringLiteral("circle"));
        tile->setAccessibleName(circle.name);
        circlesLayout_->addWidget(tile);
    }
    circlesDivider_->setVisible(!circles.isEmpty());
}

QStringList NewChatSheet::circles() const {
    QStringList names;
    for (const QWidget* tile : findChildren<QWidget*>(QStringLiteral("circle"))) names << tile->accessibleName();
    return names;
}

QStringList NewChatSheet::pills() const {
    QStringList labels;
    for (const QPushButton* button : findChildren<QPushButton*>(QStringLiteral("pill"))) labels << button->text();
    return labels;
}

void NewChatSheet::answer(qint64 code) { Navigator::close(this, QVariant(code)); }

QCoro::Task<std::optional<qint64>> askNewChat(const QWidget* context, QList<ListedFriend> friends) {
    const QList<ListedFriend> sorted = newChatFriends(std::move(friends));
    // Named before the await: a temporary made inside a co_await expression may be destroyed
    // twice, which would drop the friends list the open sheet still holds.
    SheetBuilder builder = [sorted](QWidget* parent) -> QWidget* { return new NewChatSheet(sorted, parent); };
    const VeltoSheetOptions options{.dragHandle = true, .scrollable = true};
    co_return co_await veltoSheet<qint64>(context, std::move(builder), options);
}

}  // namespace velto

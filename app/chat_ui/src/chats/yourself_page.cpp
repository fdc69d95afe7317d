#include "chat_ui/src/chats/yourself_page.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/friend_colours/velto_friend_colours.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/chats/chats_colours.h"
#include "chat_ui/src/chats/friend_colours.h"
#include "chat_ui/src/chats/yourself_words.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/velto_action.h"
#include "ui/src/velto_app_bar.h"
#include "ui/src/velto_card.h"
#include "words/src/velto_when.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantMap>

namespace velto {

using namespace velto_when;

namespace {

QString thisDeviceId() { return QStringLiteral("this-device"); }

struct ThreadLook {
    QString id;
    QString name;
    QString icon;
    QColor tint;
    QString defaultSubtitle;
    bool always;
};

const std::vector<ThreadLook>& threadLooks() {
    static const std::vector<ThreadLook> looks{
        {ChatThread::otherDevices, QStringLiteral("To Your Other Devices"), QStringLiteral("devices"), chats_colours::otherDevices, QStringLiteral("Write here to reach your other signed-in devices."), true},
        {ChatThread::veltoLocate, QStringLiteral("Velto Locate"), QStringLiteral("location_searching"), chats_colours::locate, {}, false},
        {ChatThread::accountSecurity, QStringLiteral("Account Security"), QStringLiteral("admin_panel_settings"), chats_colours::accountSecurity, {}, false},
        {thisDeviceId(), QStringLiteral("On This Device"), QStringLiteral("phonelink_lock"), chats_colours::thisDevice, QStringLiteral("Stays on this computer — never sent anywhere"), true},
        {ChatThread::system, QStringLiteral("System Messages"), QStringLiteral("info"), chats_colours::systemMessages, QStringLiteral("What happens on your account: sign-ins, backups, sessions and more."), true},
    };
    return looks;
}

// A row on a card, a small gap under it.
QWidget* yourselfCard(const QWidget* page, QWidget* row) {
    const Spacing& gap = Theme::of(page).metrics.spacing;
    return new VeltoCard(row, QMargins(gap.xs, gap.xs, gap.xs, gap.xs), QMargins(0, 0, 0, gap.s));
}

QWidget* threadCard(QWidget* page, const ThreadLook& look, const std::vector<ChatLine>& lines) {
    const ChatLine* newest = lines.empty() ? nullptr : &lines.back();
    int unseen = 0;
    for (const ChatLine& line : lines) unseen += Conversation::isUnseen(line) ? 1 : 0;
    QString subtitle = newest ? yourselfWords(*newest) : look.defaultSubtitle;
    if (newest && look.id == thisDeviceId()) subtitle += QLatin1Char('\n') + look.defaultSubtitle;
    QWidget* trailing = nullptr;
    if (newest || unseen > 0) {
        QStringList parts;
        if (newest) parts << chatWhen(newest->at);
        if (unseen > 0) parts << QString::number(unseen);
        auto* label = new QLabel(parts.join(QLatin1Char('\n')));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setAccessibleName(unseen > 0 ? QString::number(unseen) + QStringLiteral(" unseen") : parts.value(0));
        trailing = label;
    }
    const QString id = look.id;
    auto* row = new ListRow(ListRowParts{.leading = new VeltoIconCircle(look.icon, look.tint, 48),
                                         .title = look.name,
                                         .subtitle = subtitle,
                                         .trailing = trailing,
                                         .onTap = [page, id] { startTask(QStringLiteral("yourself thread"), YourselfPage::openThread(page, id)); },
                                         .subtitleLines = 2});
    row->setFocusPolicy(Qt::StrongFocus);
    row->setAccessibleName(look.name);
    if (unseen > 0) {
        QFont bold = row->subtitleWidget() ? row->subtitleWidget()->font() : QFont();
        bold.setBold(true);
        if (row->subtitleWidget()) row->subtitleWidget()->setFont(bold);
    }
    return yourselfCard(page, row);
}

// A row another feature registers (the notes), redrawn with the page when its listenable moves.
QWidget* featureCard(QWidget* page, const YourselfRow& look) {
    QWidget* trailing = nullptr;
    if (const std::optional<Timestamp> changed = look.lastChanged ? look.lastChanged() : std::nullopt) {
        auto* label = new QLabel(chatWhen(*changed));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        trailing = label;
    }
    const auto open = look.open;
    auto* row = new ListRow(ListRowParts{.leading = new VeltoIconCircle(look.icon, look.colour, 48),
                                         .title = look.title,
                                         .subtitle = look.subtitle ? look.subtitle() : QString(),
                                         .trailing = trailing,
                                         .onTap = [page, open] {
                                             if (open) startTask(QStringLiteral("yourself row"), open(page));
                                         },
                                         .subtitleLines = 2});
    row->setFocusPolicy(Qt::StrongFocus);
    row->setAccessibleName(look.title);
    return yourselfCard(page, row);
}

}  // namespace

YourselfPage::YourselfPage(QWidget* parent) : QWidget(parent) {
    auto* bar = new VeltoAppBar(AppBarParts{.title = QStringLiteral("Yourself"), .background = FriendColours::yourselfBar(this)}, this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll);
    // The cards follow the page's width; their words wrap or are cut inside them.
    inner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cards_ = new QVBoxLayout(inner);
    const Spacing& gap = Theme::of(this).metrics.spacing;
    cards_->setContentsMargins(gap.m, gap.xs, gap.m, gap.m);
    cards_->setSpacing(0);
    scroll->setWidget(inner);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);
    connect(&VeltoChat::instance(), &VeltoChat::changed, this, &YourselfPage::redraw);
    connect(&VeltoFriendColours::instance(), &VeltoFriendColours::changed, this, &YourselfPage::redraw);
    for (const YourselfRow& row : VeltoChatHooks::hooks.yourselfRows)
        if (row.listenable) connect(row.listenable, &Listenable::changed, this, &YourselfPage::redraw);
    redraw();
}

void YourselfPage::redraw() {
    while (QLayoutItem* item = cards_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    shown_.clear();
    VeltoChat& engine = VeltoChat::instance();
    const Conversation yourself = engine.yourself();
    const Conversation here = engine.here();
    for (const YourselfRow& row : VeltoChatHooks::hooks.yourselfRows) cards_->addWidget(featureCard(this, row));
    for (const ThreadLook& look : threadLooks()) {
        const bool thisDevice = look.id == thisDeviceId();
        std::vector<ChatLine> lines;
        if (thisDevice)
            for (const ChatLine& line : here.lines()) lines.push_back(line);
        else
            lines = yourself.linesIn(look.id);
        if (!look.always && lines.empty()) continue;
        shown_ << look.id;
        cards_->addWidget(threadCard(this, look, lines));
    }
    cards_->addStretch();
}

QCoro::Task<> YourselfPage::openThread(QWidget* context, QString id) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return;
    if (id == ChatThread::system || id == ChatThread::veltoLocate) {
        const QVariantMap arguments{{QStringLiteral("id"), id}};
        co_await RouteRegistry::push(navigator, chatsPages::yourselfThread, arguments);
        co_return;
    }
    const bool here = id == thisDeviceId();
    const QString key = here ? QStringLiteral("here") : QStringLiteral("self");
    QString thread;
    if (!here) thread = id == ChatThread::accountSecurity ? id : ChatThread::otherDevices;
    co_await chatsPages::openChat(context, key, thread);
}

}  // namespace velto

#include "chat_ui/src/chats/yourself_page.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/friend_colours/velto_friend_colours.h"
#include "chat_ui/src/chats/chats_colours.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/chats/yourself_words.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "members/src/ui/friend_colours.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/controls/velto_card.h"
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

// What a thread's card says: its newest line (or what the thread is for), and its time and
// unseen count at the end.
struct ThreadWords {
    QString subtitle;
    QStringList trailing;
    int unseen = 0;
};

ThreadWords threadWords(const ThreadLook& look, const std::vector<ChatLine>& lines) {
    const ChatLine* newest = lines.empty() ? nullptr : &lines.back();
    ThreadWords words;
    for (const ChatLine& line : lines) words.unseen += Conversation::isUnseen(line) ? 1 : 0;
    words.subtitle = newest ? yourselfWords(*newest) : look.defaultSubtitle;
    if (newest && look.id == thisDeviceId()) words.subtitle += QLatin1Char('\n') + look.defaultSubtitle;
    if (newest) words.trailing << chatWhen(newest->at);
    if (words.unseen > 0) words.trailing << QString::number(words.unseen);
    return words;
}

QWidget* threadCard(QWidget* page, const ThreadLook& look, const ThreadWords& words) {
    const QString& subtitle = words.subtitle;
    const int unseen = words.unseen;
    QWidget* trailing = nullptr;
    if (!words.trailing.isEmpty()) {
        const QStringList& parts = words.trailing;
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

// The property of a card's holder that keeps the words the card was made with.
constexpr const char* saysMark = "yourselfCardSays";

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
    auto* column = new QVBoxLayout(inner);
    const Spacing& gap = Theme::of(this).metrics.spacing;
    column->setContentsMargins(gap.m, gap.xs, gap.m, gap.m);
    column->setSpacing(0);
    cards_ = new KeyedRowList(inner);
    column->addWidget(cards_);
    column->addStretch();
    scroll->setWidget(inner);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);
    connect(&VeltoChat::instance(), &VeltoChat::changed, this, &YourselfPage::redraw);
    connect(&VeltoFriendColours::instance(), &VeltoFriendColours::changed, this, [this] {
        ++colourChanges_;
        redraw();
    });
    for (const YourselfRow& row : VeltoChatHooks::hooks.yourselfRows)
        if (row.listenable) connect(row.listenable, &Listenable::changed, this, &YourselfPage::redraw);
    redraw();
}

void YourselfPage::redraw() {
    // A card, known by what it stands for, with the words it shows; it is made again only when
    // those changed, so a change elsewhere leaves it, its focus included, as it is.
    struct Card {
        QString key;
        QString says;
        std::function<QWidget*()> make;
    };
    std::vector<Card> cards;
    shown_.clear();
    VeltoChat& engine = VeltoChat::instance();
    const Conversation yourself = engine.yourself();
    const Conversation here = engine.here();
    const QString colours = QString::number(colourChanges_);
    const std::vector<YourselfRow>& features = VeltoChatHooks::hooks.yourselfRows;
    for (std::size_t index = 0; index < features.size(); ++index) {
        const YourselfRow& row = features[index];
        const std::optional<Timestamp> changed = row.lastChanged ? row.lastChanged() : std::nullopt;
        const QStringList says{colours, row.title, row.subtitle ? row.subtitle() : QString(), changed ? chatWhen(*changed) : QString()};
        cards.push_back({QStringLiteral("feature:") + QString::number(index), says.join(QChar(0)),
                         [this, row] { return featureCard(this, row); }});
    }
    for (const ThreadLook& look : threadLooks()) {
        const bool thisDevice = look.id == thisDeviceId();
        std::vector<ChatLine> lines;
        if (thisDevice)
            for (const ChatLine& line : here.lines()) lines.push_back(line);
        else
            lines = yourself.linesIn(look.id);
        if (!look.always && lines.empty()) continue;
        shown_ << look.id;
        const ThreadWords words = threadWords(look, lines);
        const QStringList says{colours, words.subtitle, words.trailing.join(QChar(0)), QString::number(words.unseen)};
        cards.push_back({QStringLiteral("thread:") + look.id, says.join(QChar(0)),
                         [this, look, words] { return threadCard(this, look, words); }});
    }
    cards_->setItems(
        cards, [](const Card& card) { return card.key; },
        [](const Card&) {
            auto* holder = new QWidget;
            auto* layout = new QVBoxLayout(holder);
            layout->setContentsMargins({});
            return holder;
        },
        [](QWidget* holder, const Card& card) {
            if (holder->layout()->count() > 0 && holder->property(saysMark).toString() == card.says) return;
            holder->setProperty(saysMark, card.says);
            while (QLayoutItem* old = holder->layout()->takeAt(0)) {
                delete old->widget();
                delete old;
            }
            QWidget* shown = card.make();
            holder->layout()->addWidget(shown);
            shown->show();
        });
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
    co_await appRoutes::open(context, appRoutes::chat, appRoutes::chatOf(key, thread));
}

}  // namespace velto

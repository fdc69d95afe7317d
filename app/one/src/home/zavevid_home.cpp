#include "one/src/home/zavevid_home.h"

#include "ui/src/kit_accessible.h"

#include "account/src/services/login_practice.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/page/velto_chat_page.h"
#include "media/src/velto_web.h"
#include "one/src/friend_flows.h"
#include "one/src/home/camera_share.h"
#include "one/src/home/zavevid_bottom_bar.h"
#include "one/src/shell_pages.h"
#include "one/src/velto_one.h"
#include "platform/src/preferences.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/controls/velto_loading.h"
#include "ui/src/controls/velto_pulse.h"
#include "ui/src/nav_history.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/velto_zavevid.h"

#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantMap>
#include <algorithm>

namespace velto {

namespace {

const QString chatId = QStringLiteral("chat");
const QString cameraId = QStringLiteral("camera");
const QString feedId = QStringLiteral("broadcast");
constexpr std::chrono::milliseconds pulsePeriod{900};

// The first registered place that is not the camera, else the built-in chat place.
VeltoOnePlace firstPlace() {
    for (const VeltoOnePlace& place : VeltoOne::places()) {
        if (place.id != cameraId) return place;
    }
    return builtInPlaces().front();
}

int indexOf(const QString& id) {
    const auto& places = VeltoOne::places();
    auto found = std::find_if(places.begin(), places.end(), [&](const VeltoOnePlace& p) { return p.id == id; });
    return found == places.end() ? -1 : int(found - places.begin());
}

// The home without any place of its own in this build: its title and the way to the settings.
QWidget* placelessPage(QWidget* parent, QWidget* profileIcon) {
    auto* frame = new PageFrame(VeltoOne::hooks.appName, parent);
    frame->setReadableWidth(true);
    profileIcon->setParent(frame->body());
    frame->bodyLayout()->addWidget(profileIcon);
    frame->bodyLayout()->addStretch();
    return frame;
}

QCoro::Task<> openSettings(Navigator* navigator) {
    auto opening = RouteRegistry::push(navigator, shellPages::settings);
    co_await opening;
}

}  // namespace

ZavevidHome::ZavevidHome(VeltoChat& chat, Preferences& prefs, QWidget* parent)
    : QWidget(parent), chat_(chat), prefs_(prefs), current_(firstPlace()), stack_(new QStackedLayout(this)),
      loading_(new VeltoLoading(VeltoOne::hooks.appName, this)) {
    setObjectName("zavevidHome");
    stack_->addWidget(loading_);
    startTask(QStringLiteral("chat start"), chat_.start());
    startOwnedTask(this, QStringLiteral("friends"), [this]() -> QCoro::Task<> {
        auto loading = VeltoZavevid::instance().load();
        co_await loading;
        friendsRead_.complete();
    });

    // The history switches places itself when it walks back or forward, without hearing of it.
    NavHistory::instance().attachShell([this] { return QVariant(current_.id); },
                                       [this](const QVariant& place) { showFromHistory(place.toString()); }, this);
    // A hook may choose the place itself, and then no chat is reopened over it; the place
    // restored afterwards still wins, as the member left it.
    auto goToId = guardedCallback(this, [this](const QString& id) { goTo(id); });
    bool placeChosen = false;
    for (const auto& started : VeltoOne::hooks.homeStarted) placeChosen = started(this, goToId) || placeChosen;
    AppLifecycle::instance().afterFirstFrame(guardedCallback(this, [this, placeChosen] { comeBack(!placeChosen); }));
    webFiles_ = VeltoWeb::takeFiles();

    for (QKeySequence key : {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &ZavevidHome::back);
        connect(shortcut, &QShortcut::activatedAmbiguously, this, &ZavevidHome::back);
    }
    // The counts follow the chat engine and the login-practice pulse.
    connect(&chat_, &VeltoChat::changed, this, [this] {
        if (ready_) ZavevidBottomBar::changed();
    });
    connect(&LoginPractice::passed(), &Listenable::changed, this, [this] {
        if (ready_) ZavevidBottomBar::changed();
    });
}

ZavevidHome::~ZavevidHome() {
    VeltoWeb::stopTaking(webFiles_);
    for (const auto& ended : VeltoOne::hooks.homeEnded) ended();
    if (ZavevidBottomBar::home() == this) {
        ZavevidBottomBar::home() = nullptr;
        ZavevidBottomBar::changed();
    }
    NavHistory::instance().detachShell(this);
}

void ZavevidHome::comeBack(bool reopenChat) {
    if (const auto stored = prefs_.getText(placeKey)) {
        const auto place = VeltoOne::placeOf(*stored);
        if (place && place->id != cameraId && place->id != current_.id) current_ = *place;
    }
    startOwnedTask(this, QStringLiteral("home"), [this, reopenChat]() -> QCoro::Task<> {
        // The home shows after 10 s whatever the engine does.
        auto firstSync = attempt(guarded(this, withTimeLimit(chat_.synced(), firstSyncWait)));
        co_await firstSync;
        ready_ = true;
        showPage();
        ZavevidBottomBar::home() = this;
        ZavevidBottomBar::changed();
        // The conversation that was open when the app was last left comes back over the home.
        if (reopenChat) VeltoChatPage::reopen(Navigator::of(this), prefs_);
    });
}

void ZavevidHome::showFromHistory(const QString& id) {
    // Walking the history only switches the place: no pages are closed and no camera opens.
    const auto place = VeltoOne::placeOf(id);
    if (!place || place->id == cameraId) return;
    const bool moved = place->id != current_.id;
    current_ = *place;
    prefs_.setText(placeKey, place->id);
    if (moved && ready_) showPage();
    ZavevidBottomBar::changed();
}

QWidget* ZavevidHome::profileIcon() {
    if (hooks.makeProfileIcon) return hooks.makeProfileIcon(this);
    // Until the profile menu comes: its friend entries, then the settings, as plain rows.
    auto* entries = new QWidget(this);
    auto* column = new QVBoxLayout(entries);
    column->setContentsMargins(0, 0, 0, 0);
    const QColor ink = Theme::of(this).scheme.onSurface;
    const auto addRow = [&](const QString& icon, const QString& label, std::function<void(QWidget*)> action) {
        auto* row = new ListRow(ListRowParts{.leading = new VeltoIcon(icon, 24, ink), .title = label}, entries);
        row->setOnTap([row, action] { action(row); });
        KitAccessible::markButton(row);
        column->addWidget(row);
    };
    addRow(*VeltoActions::icon(VeltoAction::addFriend), VeltoActions::label(VeltoAction::addFriend), friendFlows::addFriend);
    addRow(*VeltoActions::icon(VeltoAction::myCode), VeltoActions::label(VeltoAction::myCode), friendFlows::showMyCode);
    addRow(QStringLiteral("account_circle"), VeltoOne::hooks.appName + QStringLiteral(" Settings"), [](QWidget* row) {
        if (Navigator* navigator = Navigator::of(row)) startTask(QStringLiteral("settings"), openSettings(navigator));
    });
    return entries;
}

QWidget* ZavevidHome::makePage(const VeltoOnePlace& place) {
    QWidget* icon = profileIcon();
    const QList<QWidget*> actions{icon};
    QWidget* made = nullptr;
    if (place.builder) made = place.builder(this, actions, nullptr);
    const QVariantMap arguments{{QStringLiteral("actions"), QVariant::fromValue(actions)}};
    if (!made) made = RouteRegistry::make(VeltoOne::pageName(place.id), arguments, this);
    if (!made) made = RouteRegistry::make(VeltoOne::pageName(chatId), arguments, this);
    if (!made) made = placelessPage(this, icon);
    if (icon->parentWidget() == this) delete icon;  // the page had no app bar for it
    return made;
}

void ZavevidHome::showPage() {
    QWidget* next = makePage(current_);
    stack_->addWidget(next);
    stack_->setCurrentWidget(next);
    delete page_;
    page_ = next;
}

void ZavevidHome::go(const VeltoOnePlace& place) {
    if (Navigator* root = Navigator::root()) root->popUntilFirst();
    if (place.id == cameraId) {
        runCamera();
        return;
    }
    if (place.id == chatId) LoginPractice::passed().setValue(false);
    const bool moved = place.id != current_.id;
    if (moved) NavHistory::instance().shellMoved(QVariant(current_.id));
    current_ = place;
    prefs_.setText(placeKey, place.id);
    if (moved && ready_) showPage();
    ZavevidBottomBar::changed();
}

void ZavevidHome::goTo(int index) {
    const auto& places = VeltoOne::places();
    if (index >= 0 && index < int(places.size())) go(places[size_t(index)]);
}

void ZavevidHome::goTo(const QString& id) {
    if (const auto place = VeltoOne::placeOf(id)) go(*place);
}

bool ZavevidHome::back() {
    Navigator* navigator = Navigator::of(this);
    Route* route = navigator ? navigator->routeOf(this) : nullptr;
    if (route && !route->isCurrent()) return false;
    if (current_.id == chatId) return false;
    goTo(chatId);
    return true;
}

void ZavevidHome::runCamera() {
    cameraOpen_ = true;
    ZavevidBottomBar::changed();
    startOwnedTask(this, QStringLiteral("camera"), [this]() -> QCoro::Task<> {
        struct Closing {
            ZavevidHome* home;
            QPointer<ZavevidHome> watched;
            ~Closing() {
                if (!watched) return;
                home->cameraOpen_ = false;
                ZavevidBottomBar::changed();
            }
        } closing{this, this};
        auto sharing = CameraShare::run(this, chat_);
        co_await sharing;
    });
}

VeltoBarItem ZavevidHome::barItemOf(const VeltoOnePlace& place, int unseen, int unseenChats, bool pulse, int feed) {
    VeltoBarItem item;
    item.label = place.label;
    item.icon = place.fontIcon ? VeltoBarItem::named(*place.fontIcon, 21) : VeltoBarItem::named(place.icon);
    if (place.id == chatId) {
        item.count = unseen;
        item.from = unseenChats;
        if (pulse) {
            item.icon = [inner = item.icon](const QColor& colour, QWidget* parent) -> QWidget* {
                return new VeltoPulse(inner(colour, nullptr), pulsePeriod, parent);
            };
        }
    }
    if (place.id == feedId) item.count = feed;
    return item;
}

std::vector<VeltoBarItem> ZavevidHome::barItems() const {
    const int unseen = chat_.unread();
    const int unseenChats = chat_.unreadFrom();
    const bool pulse = LoginPractice::passed().value();
    const int feed = hooks.feedCount ? hooks.feedCount() : 0;
    std::vector<VeltoBarItem> items;
    for (const VeltoOnePlace& place : VeltoOne::places()) items.push_back(barItemOf(place, unseen, unseenChats, pulse, feed));
    return items;
}

int ZavevidHome::selectedIndex() const {
    return std::max(0, indexOf(cameraOpen_ ? cameraId : current_.id));
}

}  // namespace velto

#include "find_device/src/ui/find_device_page.h"

#include "find_device/src/ui/find_colours.h"
#include "find_device/src/ui/find_device_health.h"
#include "find_device/src/ui/find_device_views.h"
#include "find_device/src/ui/find_panel.h"
#include "find_device/src/ui/locate_zavevid_pane.h"
#include "find_device/src/velto_find_device.h"
#include "map/src/ui/velto_map_view.h"
#include "places/src/place_search.h"
#include "platform/src/preferences.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/friendly_error.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/open_in_maps.h"
#include "ui/src/velto_icons.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int kMapHeight = 280;
constexpr int kIconSide = 20;
constexpr int kFactIconSide = 18;
constexpr double kCardZoom = 15;
constexpr double kBigZoom = 13;
constexpr int kBusyDot = 18;

QWidget* flatColumn(QWidget* parent, int spacing) {
    auto* holder = new QWidget(parent);
    flushColumn(holder, spacing);
    return holder;
}

}  // namespace

FindDevicePage::FindDevicePage(FindDeviceServices services, QString title, bool friendsSwitch, std::optional<LocateRequest> session,
                               QWidget* parent)
    : PageFrame(title, parent),
      services_(std::move(services)),
      session_(std::move(session)),
      listening_(*this, services_.find),
      commands_(*this, services_.find, services_.prefs, listening_) {
    setFillsHeight(true);
    buildShell(friendsSwitch);
    loadDays();
    ticker_ = new WidgetTimer(this);
    ticker_->startPeriodic(1000, [this] { tick(); });
    reload();
    redraw();
}

FindDevicePage::~FindDevicePage() { ticker_->cancel(); }

QCoro::Task<> FindDevicePage::openOwn(const QWidget* context, FindDeviceServices services) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return;
    co_await navigator->push(PageRoute::of([services] { return new FindDevicePage(services, ownTitle, true, std::nullopt); }));
}

QCoro::Task<> FindDevicePage::openSession(const QWidget* context, LocateRequest session, FindDeviceServices services) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return;
    co_await navigator->push(PageRoute::of([session, services] {
        return new FindDevicePage(services, session.ownerName + QStringLiteral("'s devices"), false, session);
    }));
}

FindDevicePage::DeviceState& FindDevicePage::of(qint64 deviceId) {
    std::unique_ptr<DeviceState>& state = states_[deviceId];
    if (!state) state = std::make_unique<DeviceState>();
    return *state;
}

std::optional<FoundDevice> FindDevicePage::deviceById(qint64 deviceId) const {
    if (devices_)
        for (const FoundDevice& device : *devices_)
            if (device.deviceId == deviceId) return device;
    return std::nullopt;
}

QString FindDevicePage::titleOf(qint64 deviceId) const {
    const std::optional<FoundDevice> device = deviceById(deviceId);
    return device ? device->title() : QStringLiteral("The device");
}

QList<find_words::Note> FindDevicePage::notesOf(qint64 deviceId) const {
    const auto found = states_.find(deviceId);
    return found == states_.end() ? QList<find_words::Note>() : found->second->notes;
}

void FindDevicePage::note(qint64 deviceId, const QString& text, bool ok) {
    DeviceState& state = of(deviceId);
    state.notes.prepend({text, ok});
    while (state.notes.size() > notesKept) state.notes.removeLast();
    // A screen reader hears each new note at once.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

bool FindDevicePage::stillShown() const { return StillShown(const_cast<FindDevicePage*>(this)).isShown(); }

void FindDevicePage::run(const QString& area, std::function<QCoro::Task<>()> work) { startOwnedTask(this, area, std::move(work)); }

void FindDevicePage::reload() {
    run(QStringLiteral("find devices"), [this] { return load(); });
}

void FindDevicePage::buildShell(bool friendsSwitch) {
    const Theme& theme = Theme::of(this);
    QVBoxLayout* column = bodyLayout();
    column->setSpacing(theme.metrics.spacing.m);
    if (friendsSwitch) {
        auto* selector = new QWidget(body());
        QHBoxLayout* row = flushRow(selector);
        auto* group = new QButtonGroup(selector);
        const auto side = [&](const QString& label, const QString& icon, bool friends) {
            auto* button = new QPushButton(QIcon(VeltoIcons::pixmap(icon, kIconSide, theme.scheme.onSurface)), label, selector);
            button->setCheckable(true);
            button->setChecked(!friends);
            button->setMinimumHeight(theme.metrics.height.button);
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; padding: 0 %4px; color: %3; }"
                                                 "QPushButton:checked { background: %2; }")
                                      .arg(theme.scheme.outline.name(QColor::HexArgb),
                                           theme.scheme.secondaryContainer.value_or(theme.scheme.surface).name(QColor::HexArgb),
                                           theme.scheme.onSurface.name(QColor::HexArgb))
                                      .arg(theme.metrics.spacing.l));
            group->addButton(button);
            row->addWidget(button, 1);
            connect(button, &QPushButton::clicked, this, [this, friends] { showSide(friends); });
        };
        side(QStringLiteral("My devices"), QStringLiteral("devices"), false);
        side(QStringLiteral("Zavevid"), QStringLiteral("group"), true);
        column->addWidget(selector);
    }
    sides_ = new QStackedWidget(body());
    bodyStates_ = new QStackedWidget(sides_);
    waiting_ = new QWidget(bodyStates_);
    new QVBoxLayout(waiting_);
    bodyStates_->addWidget(waiting_);
    auto* scroll = new QScrollArea(bodyStates_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column_ = new FindSections(scroll);
    column_->setSpacing(theme.metrics.spacing.m);
    scroll->setWidget(column_);
    bodyStates_->addWidget(scroll);
    sides_->addWidget(bodyStates_);
    column->addWidget(sides_, 1);
    // What pulling the list down does on a phone.
    auto* refresh = new QShortcut(QKeySequence::Refresh, bodyStates_);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { reload(); });
}

void FindDevicePage::showSide(bool friends) {
    friendsPane_ = friends;
    if (friends && !pane_) {
        const FindDeviceServices services = services_;
        pane_ = new LocateZavevidPane(services_, [services](const QWidget* context, LocateRequest request) {
            startOwnedTask(context, QStringLiteral("locate session"), [context, request, services] { return openSession(context, request, services); });
        }, sides_);
        sides_->addWidget(pane_);
    }
    sides_->setCurrentWidget(friends ? pane_ : static_cast<QWidget*>(bodyStates_));
}

void FindDevicePage::loadDays() { seenDays_ = find_words::seenDaysFrom(services_.prefs.getInt(seenDaysKey)); }

void FindDevicePage::setSeenDays(int days) {
    seenDays_ = days;
    redraw();
    services_.prefs.setInt(seenDaysKey, days);
}

void FindDevicePage::tick() {
    if (!stillShown()) return;
    if (commands_.anyRunning() || listening_.anyListening()) redraw();
}

QCoro::Task<QList<FoundDevice>> FindDevicePage::devicesNow() {
    if (session_) return services_.locate.devices(session_->id);
    return services_.find.devices();
}

QCoro::Task<FindAsk> FindDevicePage::askNow(qint64 deviceId, QString command, std::optional<double> volume, bool wait) {
    if (session_) return services_.locate.command(session_->id, deviceId, std::move(command), volume, wait);
    return services_.find.ask(deviceId, std::move(command), volume, wait);
}

QCoro::Task<FindAsk> FindDevicePage::followNow(qint64 askId) {
    if (session_) return services_.locate.follow(session_->id, askId);
    return services_.find.follow(askId);
}

QCoro::Task<> FindDevicePage::load() {
    StillShown shown(this);
    auto loading = attempt([&]() -> QCoro::Task<> {
        auto listing = guarded(this, devicesNow());
        QList<FoundDevice> listed = co_await listing;
        listed = find_words::ordered(std::move(listed), Clock::nowUtc());
        if (!shown) co_return;
        // A friend's phone is never told where the owner's devices are.
        if (session_)
            for (FoundDevice& device : listed) device.location.reset();
        devices_ = listed;
        loadError_.reset();
        if (!firstPickDone_) {
            firstPickDone_ = true;
            if (const std::optional<qint64> pick = find_words::firstPick(listed)) ticked_.insert(*pick);
        }
        for (const FoundDevice& device : listed)
            if (ticked_.contains(device.deviceId)) lookUpAddress(device);
    });
    const Attempt<> loaded = co_await loading;
    if (!shown) co_return;
    if (!loaded) loadError_ = friendlyError(loaded.failure());
    redraw();
}

void FindDevicePage::lookUpAddress(const FoundDevice& device) {
    if (!device.location || session_) return;
    const QString key = find_words::addressKey(*device.location);
    DeviceState& state = of(device.deviceId);
    if (state.addressKey == key) return;
    state.addressKey = key;
    const qint64 id = device.deviceId;
    const MapPoint point(device.location->latitude, device.location->longitude);
    run(QStringLiteral("find address"), [this, id, key, point]() -> QCoro::Task<> {
        StillShown shown(this);
        auto lookUp = guarded(this, PlaceSearch::addressAt(point));
        const std::optional<FoundPlace> found = co_await lookUp;
        DeviceState& state = of(id);
        if (!shown || state.addressKey != key) co_return;
        if (!found) state.address.reset();
        else state.address = found->detail.isEmpty() ? found->name : found->detail;
        redraw();
    });
}

void FindDevicePage::toggle(qint64 deviceId) {
    if (ticked_.remove(deviceId)) {
        redraw();
        return;
    }
    ticked_.insert(deviceId);
    if (const std::optional<FoundDevice> device = deviceById(deviceId)) lookUpAddress(*device);
    redraw();
}

void FindDevicePage::redraw() {
    if (!devices_) {
        showWaiting();
        return;
    }
    bodyStates_->setCurrentWidget(column_->parentWidget()->parentWidget());
    const Timestamp now = Clock::nowUtc();
    const QList<FoundDevice> shown = find_words::shown(*devices_, ticked_, seenDays_, now);
    column_->show(pageSections(now));

    // The seen-days card keeps its slider while it is moved; only its words follow.
    if (auto* title = column_->findChild<QLabel*>(QStringLiteral("seenTitle"))) title->setText(find_words::seenTitle(seenDays_));
    if (auto* count = column_->findChild<QLabel*>(QStringLiteral("seenCount")))
        count->setText(QStringLiteral("%1 of %2").arg(shown.size()).arg(devices_->size()));
    if (auto* step = column_->findChild<QLabel*>(QStringLiteral("seenStep"))) step->setText(find_words::seenStep(std::clamp(seenDays_, 1, 15)));
    showDevices(shown, now);
}

void FindDevicePage::showWaiting() {
    const Theme& theme = Theme::of(this);
    bodyStates_->setCurrentWidget(waiting_);
    const QString shows = loadError_.value_or(QString());
    if (waiting_->property("shows").toString() == shows && waiting_->layout()->count() > 0) return;
    waiting_->setProperty("shows", shows);
    auto* column = static_cast<QVBoxLayout*>(waiting_->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (loadError_) {
        auto* sentence = wrappedWords(*loadError_, theme.text.bodyMedium.withColour(theme.scheme.onSurface), waiting_);
        sentence->setAlignment(Qt::AlignCenter);
        column->addWidget(sentence, 0, Qt::AlignCenter);
        auto* again = new QPushButton(QStringLiteral("Try again"), waiting_);
        inkButton(again, theme.scheme.primary);
        connect(again, &QPushButton::clicked, this, [this] {
            loadError_.reset();
            redraw();
            reload();
        });
        column->addWidget(again, 0, Qt::AlignCenter);
    } else {
        column->addWidget(veltoBusyDot(kBusyDot, theme.scheme.primary, waiting_), 0, Qt::AlignCenter);
    }
}

std::vector<FindSection> FindDevicePage::pageSections(Timestamp now) {
    std::vector<FindSection> parts;
    if (session_) {
        parts.push_back({QStringLiteral("banner"), {find_words::sessionTitle(*session_, now), find_words::sessionText(*session_)},
                         [this](QWidget* parent) { return sessionBanner(services_.locate, *session_, this, parent); }});
    } else {
        parts.push_back({QStringLiteral("owner asks"), {}, [this](QWidget* parent) -> QWidget* {
                             return new LocateOwnerAsks(services_.locate, parent);
                         }});
        parts.push_back({QStringLiteral("problems"), {}, [this](QWidget* parent) -> QWidget* {
                             return new FindDeviceProblemsBox(services_.health, services_.find, parent);
                         }});
    }
    parts.push_back({QStringLiteral("seen"), {}, [this](QWidget* parent) { return seenCard(parent); }});
    parts.push_back({QStringLiteral("list"), {}, [this](QWidget* parent) -> QWidget* {
                         const Theme& theme = Theme::of(parent);
                         deviceList_ = new FindSections;
                         listCard_ = new SectionCard(deviceList_, QMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs), parent);
                         return listCard_;
                     }});
    QList<FoundDevice> placed;
    QStringList placedKey;
    for (const FoundDevice& device : *devices_)
        if (ticked_.contains(device.deviceId) && device.location) {
            placed << device;
            placedKey << QString::number(device.deviceId) << find_words::addressKey(*device.location)
                      << find_words::dateTime(find_words::pinTime(device).value_or(Timestamp::fromMillis(0)), now)
                      << QString::number(find_words::pinFresh(find_words::pinTime(device), now)) << device.title();
        }
    if (!placed.isEmpty())
        parts.push_back({QStringLiteral("big map"), placedKey, [this, placed](QWidget* parent) { return bigMap(placed, parent); }});
    parts.push_back({QStringLiteral("footnote"), {}, [this](QWidget* parent) { return footnote(parent); }});
    return parts;
}

void FindDevicePage::showDevices(const QList<FoundDevice>& shown, Timestamp now) {
    std::vector<FindSection> rows;
    for (const FoundDevice& device : shown) {
        const bool ticked = ticked_.contains(device.deviceId);
        rows.push_back({QStringLiteral("row-%1").arg(device.deviceId),
                        {find_words::titleLine(device), find_words::lineOf(device, now), QString::number(ticked), device.platform},
                        [this, device](QWidget* parent) { return deviceRow(device, parent); }});
        if (!ticked || device.thisDevice) continue;
        rows.push_back({QStringLiteral("card-%1").arg(device.deviceId), {device.title()}, [this, device](QWidget* parent) -> QWidget* {
                            const Theme& theme = Theme::of(parent);
                            auto* group = new FindSections(parent);
                            group->setObjectName(QStringLiteral("card-%1").arg(device.deviceId));
                            group->setAccessibleName(device.title());
                            KitAccessible::markGroup(group);
                            group->setSpacing(theme.metrics.spacing.s);
                            group->setContentsMargins(theme.metrics.padding.card);
                            return group;
                        }});
    }
    deviceList_->show(rows);
    for (const FoundDevice& device : shown)
        if (auto* card = deviceList_->findChild<FindSections*>(QStringLiteral("card-%1").arg(device.deviceId)))
            card->show(cardSections(device));
}

QWidget* FindDevicePage::seenCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* inside = flatColumn(parent, theme.metrics.spacing.xs);
    auto* head = new QHBoxLayout();
    head->setSpacing(theme.metrics.spacing.s);
    auto* mark = new QLabel(inside);
    mark->setPixmap(VeltoIcons::pixmap(QStringLiteral("schedule"), kIconSide, theme.mutedText()));
    head->addWidget(mark);
    auto* title = wrappedWords(QString(), theme.text.titleSmall.withWeight(700).withColour(theme.scheme.onSurface), inside);
    title->setObjectName(QStringLiteral("seenTitle"));
    head->addWidget(title, 1);
    auto* count = wrappedWords(QString(), theme.text.bodySmall.withColour(theme.mutedText()), inside);
    count->setObjectName(QStringLiteral("seenCount"));
    head->addWidget(count);
    static_cast<QVBoxLayout*>(inside->layout())->addLayout(head);
    auto* line = new QHBoxLayout();
    auto* slider = new QSlider(Qt::Horizontal, inside);
    slider->setAccessibleName(QStringLiteral("Seen days"));
    slider->setRange(1, find_words::allDays);
    slider->setPageStep(1);
    slider->setValue(std::clamp(seenDays_, 1, find_words::allDays));
    connect(slider, &QSlider::valueChanged, this, [this](int value) { setSeenDays(value); });
    line->addWidget(slider, 1);
    auto* step = wrappedWords(QString(), theme.text.bodySmall.withColour(theme.scheme.onSurface), inside);
    step->setObjectName(QStringLiteral("seenStep"));
    line->addWidget(step);
    static_cast<QVBoxLayout*>(inside->layout())->addLayout(line);
    return new SectionCard(inside, theme.metrics.padding.card, parent);
}

QWidget* FindDevicePage::deviceRow(const FoundDevice& device, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const qint64 id = device.deviceId;
    const bool ticked = ticked_.contains(id);
    auto* row = new DeviceRow(ticked, device.thisDevice ? std::function<void()>() : [this, id] { toggle(id); }, parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(theme.metrics.padding.card);
    line->setSpacing(theme.metrics.spacing.m);
    const bool phone = device.platform == QLatin1String("android") || device.platform == QLatin1String("ios");
    auto* icon = new QLabel(row);
    icon->setPixmap(VeltoIcons::pixmap(phone ? QStringLiteral("phone") : QStringLiteral("devices"), kIconSide, theme.scheme.onSurface));
    line->addWidget(icon);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(theme.metrics.spacing.xxs);
    texts->addWidget(wrappedWords(find_words::titleLine(device), theme.text.bodyLarge.withWeight(700).withColour(theme.scheme.onSurface), row));
    texts->addWidget(wrappedWords(find_words::lineOf(device, Clock::nowUtc()), theme.text.bodySmall.withColour(theme.mutedText()), row));
    line->addLayout(texts, 1);
    if (!device.thisDevice) {
        auto* box = new QCheckBox(row);
        box->setChecked(ticked);
        box->setAccessibleName(device.title());
        connect(box, &QCheckBox::clicked, this, [this, id] { toggle(id); });
        line->addWidget(box);
    }
    for (QLabel* label : row->findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

std::vector<FindSection> FindDevicePage::cardSections(const FoundDevice& device) {
    const Timestamp now = Clock::nowUtc();
    const qint64 id = device.deviceId;
    DeviceState& state = of(id);
    std::vector<FindSection> parts;
    if (device.location) {
        parts.push_back({QStringLiteral("map"), {QString::number(state.mapOpen), find_words::addressKey(*device.location),
                                                 find_words::dateTime(find_words::pinTime(device).value_or(Timestamp::fromMillis(0)), now),
                                                 QString::number(find_words::pinFresh(find_words::pinTime(device), now))},
                         [this, device](QWidget* parent) { return mapFold(device, parent); }});
    }
    parts.push_back({QStringLiteral("facts"),
                     {ownDevices() ? find_words::placeFact(device, state.address, now) : QString(), find_words::lastSeenFact(device, now),
                      find_words::batteryFact(device, now), QString::number(device.batteryPercent.value_or(-1))},
                     [this, device](QWidget* parent) { return facts(device, parent); }});
    parts.push_back(commands_.areaSection(device));
    if (std::optional<FindSection> photos = commands_.photoSection(id)) parts.push_back(std::move(*photos));
    if (std::optional<FindSection> clips = listening_.clipSection(id)) parts.push_back(std::move(*clips));
    if (!state.notes.isEmpty()) {
        QStringList shows;
        for (const find_words::Note& note : state.notes) shows << note.text << QString::number(note.ok);
        parts.push_back({QStringLiteral("notes"), shows, [this, id](QWidget* parent) { return notesView(id, parent); }});
    }
    if (device.location) {
        const double latitude = device.location->latitude;
        const double longitude = device.location->longitude;
        parts.push_back({QStringLiteral("directions"), {find_words::addressKey(*device.location)}, [latitude, longitude](QWidget* parent) -> QWidget* {
                             const Theme& theme = Theme::of(parent);
                             auto* button = new QPushButton(QIcon(VeltoIcons::pixmap(QStringLiteral("directions"), kIconSide, theme.scheme.primary)),
                                                            QStringLiteral("Directions"), parent);
                             inkButton(button, theme.scheme.primary);
                             QObject::connect(button, &QPushButton::clicked, button,
                                              [button, latitude, longitude] { openDirections(button, latitude, longitude); });
                             return button;
                         }});
    }
    return parts;
}

QWidget* FindDevicePage::mapFold(const FoundDevice& device, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const qint64 id = device.deviceId;
    auto* holder = flatColumn(parent, theme.metrics.spacing.s);
    const bool open = of(id).mapOpen;
    auto* fold = new QPushButton(QIcon(VeltoIcons::pixmap(QStringLiteral("map"), kIconSide, theme.scheme.onSurface)), QStringLiteral("Map"), holder);
    inkButton(fold, theme.scheme.onSurface);
    fold->setCheckable(true);
    fold->setChecked(open);
    connect(fold, &QPushButton::clicked, this, [this, id] {
        of(id).mapOpen = !of(id).mapOpen;
        redraw();
    });
    auto* foldRow = new QHBoxLayout();
    foldRow->addWidget(fold);
    foldRow->addStretch(1);
    auto* arrow = new QLabel(holder);
    arrow->setPixmap(VeltoIcons::pixmap(open ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"), kIconSide,
                                        theme.mutedText()));
    foldRow->addWidget(arrow);
    static_cast<QVBoxLayout*>(holder->layout())->addLayout(foldRow);
    if (open) {
        MapViewSettings settings;
        settings.center = MapPoint(device.location->latitude, device.location->longitude);
        settings.zoom = kCardZoom;
        settings.pins = {devicePin(device, false, Clock::nowUtc())};
        settings.showMe = false;
        settings.refit = true;
        settings.lookUp = true;
        auto* map = new VeltoMapView(settings, holder);
        map->setFixedHeight(kMapHeight);
        holder->layout()->addWidget(map);
    }
    return holder;
}

QWidget* FindDevicePage::facts(const FoundDevice& device, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const Timestamp now = Clock::nowUtc();
    auto* holder = flatColumn(parent, theme.metrics.spacing.xs);
    const auto fact = [&](const QString& icon, const QString& text) {
        auto* row = new QHBoxLayout();
        row->setSpacing(theme.metrics.spacing.s);
        auto* mark = new QLabel(holder);
        mark->setPixmap(VeltoIcons::pixmap(icon, kFactIconSide, theme.mutedText()));
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addWidget(wrappedWords(text, theme.text.bodyMedium.withColour(theme.scheme.onSurface), holder), 1);
        static_cast<QVBoxLayout*>(holder->layout())->addLayout(row);
    };
    if (ownDevices()) fact(QStringLiteral("place"), find_words::placeFact(device, of(device.deviceId).address, now));
    fact(QStringLiteral("schedule"), find_words::lastSeenFact(device, now));
    fact(device.batteryPercent ? (device.batteryCharging ? QStringLiteral("bolt") : QStringLiteral("battery_std"))
                               : QStringLiteral("battery_unknown"),
         find_words::batteryFact(device, now));
    return holder;
}

QWidget* FindDevicePage::notesView(qint64 deviceId, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* holder = flatColumn(parent, theme.metrics.spacing.xs);
    for (const find_words::Note& note : of(deviceId).notes) {
        auto* row = new QHBoxLayout();
        row->setSpacing(theme.metrics.spacing.s);
        auto* mark = new QLabel(holder);
        mark->setPixmap(VeltoIcons::pixmap(note.ok ? QStringLiteral("check_circle") : QStringLiteral("error"), kFactIconSide,
                                           note.ok ? FixedRoles::status.good : theme.scheme.error));
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addWidget(wrappedWords(note.text, theme.text.bodySmall.withColour(theme.scheme.onSurface), holder), 1);
        static_cast<QVBoxLayout*>(holder->layout())->addLayout(row);
    }
    return holder;
}

QWidget* FindDevicePage::bigMap(const QList<FoundDevice>& placed, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* holder = flatColumn(parent, theme.metrics.spacing.s);
    holder->layout()->addWidget(
        wrappedWords(QStringLiteral("Ticked devices on the map"), theme.text.titleSmall.withWeight(700).withColour(theme.scheme.primary), holder));
    MapViewSettings settings;
    const Timestamp now = Clock::nowUtc();
    for (const FoundDevice& device : placed) settings.pins.push_back(devicePin(device, true, now));
    settings.zoom = kBigZoom;
    settings.showMe = false;
    settings.refit = true;
    settings.lookUp = true;
    auto* map = new VeltoMapView(settings, holder);
    map->setFixedHeight(kMapHeight);
    holder->layout()->addWidget(map);
    return holder;
}

QWidget* FindDevicePage::footnote(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const QString text =
        ownDevices()
            ? QStringLiteral("Only you see this, on devices logged in to your account. Your friends never see your devices, and finding one does not show you as online.")
            : QStringLiteral("Only this phone sees these, for the time they allowed. Ring them, check they are on and their battery; where they are is never shown. Their devices are told.");
    return wrappedWords(text, theme.text.bodySmall.withColour(theme.mutedText()), parent);
}

}  // namespace velto

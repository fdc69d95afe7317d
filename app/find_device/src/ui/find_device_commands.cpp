#include "find_device/src/ui/find_device_commands.h"

#include "find_device/src/ui/find_card_host.h"
#include "find_device/src/ui/find_colours.h"
#include "find_device/src/ui/find_device_listening.h"
#include "find_device/src/ui/find_device_words.h"
#include "find_device/src/ui/find_panel.h"
#include "find_device/src/velto_find_device.h"
#include "media/src/ui/media_viewer_page.h"
#include "media/src/viewable_media.h"
#include "platform/src/preferences.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace velto {

namespace {

constexpr int kButtonIcon = 18;
constexpr int kPhotoWidth = 72;
constexpr int kPhotoHeight = 96;
constexpr double kPhotoRadius = 12;
constexpr int kPhotoCaption = 10;
constexpr qint64 kFriendPingSeconds = 30;

bool isPhoto(const QString& command) { return command == QLatin1String("PHOTO_FRONT") || command == QLatin1String("PHOTO_BACK"); }

QPushButton* commandButton(const QString& label, const QString& icon, bool danger, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const QColor fill = danger ? theme.scheme.errorContainer.value_or(theme.scheme.error)
                               : theme.scheme.secondaryContainer.value_or(theme.scheme.surface);
    const QColor ink = danger ? theme.scheme.onErrorContainer.value_or(theme.scheme.onError)
                              : theme.scheme.onSecondaryContainer.value_or(theme.scheme.onSurface);
    auto* button = new QPushButton(QIcon(VeltoIcons::pixmap(icon, kButtonIcon, ink)), label, parent);
    button->setMinimumHeight(kPanelButtonHeight);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(kButtonIcon, kButtonIcon));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px; padding: 0 %4px; }"
                                         "QPushButton:disabled { color: %5; }")
                              .arg(fill.name(QColor::HexArgb), ink.name(QColor::HexArgb))
                              .arg(kPanelButtonHeight / 2)
                              .arg(theme.metrics.spacing.m)
                              .arg(theme.mutedText().name(QColor::HexArgb)));
    return button;
}

QPushButton* wideDangerButton(const QString& label, const QString& icon, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* button = new QPushButton(QIcon(VeltoIcons::pixmap(icon, kButtonIcon, theme.scheme.onError)), label, parent);
    button->setMinimumHeight(kPanelButtonHeight);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px; }")
                              .arg(theme.scheme.error.name(QColor::HexArgb), theme.scheme.onError.name(QColor::HexArgb))
                              .arg(kPanelButtonHeight / 2));
    return button;
}

// A panel's head: an icon, a bold line and a text under it.
QWidget* panelWords(const QString& icon, QColor mark, const QString& bold, const QString& text, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* holder = new QWidget(parent);
    QHBoxLayout* row = flushRow(holder, theme.metrics.spacing.m);
    auto* badge = new QLabel(holder);
    badge->setPixmap(VeltoIcons::pixmap(icon, kPanelIcon, mark));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout();
    words->setSpacing(theme.metrics.spacing.xxs);
    auto* title = new QLabel(bold, holder);
    title->setWordWrap(true);
    theme.text.bodyMedium.withWeight(700).withColour(find_colours::panelInk).applyTo(title);
    words->addWidget(title);
    auto* more = new QLabel(text, holder);
    more->setWordWrap(true);
    theme.text.bodySmall.withColour(find_colours::panelMutedInk).applyTo(more);
    words->addWidget(more);
    row->addLayout(words, 1);
    return holder;
}

QWidget* inPanel(QWidget* content, QColor fill, std::optional<QColor> border, QWidget* parent) {
    auto* panel = new FindPanel(fill, border, Theme::of(parent).metrics.radius.medium, parent);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    content->setParent(panel);
    column->addWidget(content);
    return panel;
}

// One photo of the strip: cropped to fill, with its caption band along the foot.
class PhotoTile : public QAbstractButton {
public:
    PhotoTile(const QByteArray& bytes, QString caption, QWidget* parent) : QAbstractButton(parent), caption_(std::move(caption)) {
        picture_.loadFromData(bytes);
        setFixedSize(kPhotoWidth, kPhotoHeight);
        setAccessibleName(caption_);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), kPhotoRadius, kPhotoRadius);
        painter.setClipPath(clip);
        if (!picture_.isNull()) {
            const QImage filled = picture_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            painter.drawImage(QPoint((width() - filled.width()) / 2, (height() - filled.height()) / 2), filled);
        } else {
            painter.fillRect(rect(), Theme::of(this).scheme.surfaceContainerHighest.value_or(Theme::of(this).scheme.surface));
        }
        QFont font = painter.font();
        font.setPixelSize(kPhotoCaption);
        painter.setFont(font);
        const int band = QFontMetrics(font).height() + Theme::of(this).metrics.spacing.xs;
        const QRect foot(0, height() - band, width(), band);
        painter.fillRect(foot, find_colours::captionBand);
        painter.setPen(find_colours::pinInk);
        painter.drawText(foot, Qt::AlignCenter, QFontMetrics(font).elidedText(caption_, Qt::ElideRight, width()));
    }

private:
    QImage picture_;
    QString caption_;
};

}  // namespace

FindDeviceCommands::FindDeviceCommands(FindCardHost& host, VeltoFindDevice& find, Preferences& prefs, FindDeviceListening& listening)
    : host_(host), page_(host.page()), find_(find), prefs_(prefs), listening_(listening) {}

FindDeviceCommands::~FindDeviceCommands() {
    for (auto& [id, state] : states_) {
        if (state.follow) state.follow->cancel();
    }
}

FindSection FindDeviceCommands::areaSection(const FoundDevice& device) {
    return {QStringLiteral("area"), areaShows(device), [this, device](QWidget* parent) { return commandArea(device, parent); }};
}

std::optional<FindSection> FindDeviceCommands::photoSection(qint64 deviceId) {
    const State& state = of(deviceId);
    if (state.photos.isEmpty()) return std::nullopt;
    QStringList shows;
    for (const Photo& photo : state.photos) shows << QString::number(photo.receivedAt.micros());
    return FindSection{QStringLiteral("photos"), shows, [this, deviceId](QWidget* parent) { return photoStrip(deviceId, parent); }};
}

int FindDeviceCommands::photosOf(qint64 deviceId) const {
    const auto found = states_.find(deviceId);
    return found == states_.end() ? 0 : int(found->second.photos.size());
}

bool FindDeviceCommands::anyRunning() const {
    return std::any_of(states_.begin(), states_.end(), [](const auto& entry) { return entry.second.current && entry.second.current->running(); });
}

void FindDeviceCommands::run(const QString& area, std::function<QCoro::Task<>()> work) { startOwnedTask(&page_, area, std::move(work)); }

QStringList FindDeviceCommands::areaShows(const FoundDevice& device) {
    const State& state = of(device.deviceId);
    const Timestamp now = Clock::nowUtc();
    QStringList shows{device.commands.join(QStringLiteral(",")), QString::number(state.busy()), QString::number(state.sending),
                      QString::number(state.pinging), QString::number(state.cantReach)};
    if (state.current) shows << state.current->command << state.current->status;
    if (state.current && state.current->command == QLatin1String("RING") && !state.current->over())
        shows << find_words::ringingTitle(*state.current, device.title(), now);
    else if (listening_.listening(device.deviceId))
        shows << listening_.panelShows(device, now);
    return shows;
}

QWidget* FindDeviceCommands::commandArea(const FoundDevice& device, QWidget* parent) {
    const State& state = of(device.deviceId);
    if (state.current && state.current->command == QLatin1String("RING") && !state.current->over()) return ringing(device, parent);
    if (listening_.listening(device.deviceId)) return listening_.panel(device, parent);
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    const Theme& theme = Theme::of(parent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme.metrics.spacing.s);
    column->addWidget(buttons(device, holder));
    if (state.cantReach) column->addWidget(cantReach(device, holder));
    return holder;
}

QWidget* FindDeviceCommands::buttons(const FoundDevice& device, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const qint64 id = device.deviceId;
    const State& state = of(id);
    const bool busy = state.busy() || state.sending;
    const QString busyCommand = state.busy() ? state.current->command : QString();
    auto* grid = new QWidget(parent);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme.metrics.spacing.s);
    int at = 0;
    const auto add = [&](QPushButton* button, bool enabled, std::function<void()> action) {
        button->setEnabled(enabled);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        QObject::connect(button, &QPushButton::clicked, &page_, std::move(action));
        layout->addWidget(button, at / 2, at % 2);
        ++at;
    };
    const auto label = [&](const QString& plain, const QString& command, const QString& busyLabel) {
        return busyCommand == command && !busyLabel.isEmpty() ? busyLabel : plain;
    };
    const auto sender = [this, id](QString command, bool wait) {
        return [this, id, command, wait] { run(QStringLiteral("find command"), [this, id, command, wait] { return send(id, command, std::nullopt, wait); }); };
    };
    if (host_.ownDevices() || device.canBattery())
        add(commandButton(state.pinging ? QStringLiteral("Pinging...") : QStringLiteral("Silent ping"), QStringLiteral("location_searching"), false, grid),
            !state.pinging, [this, id] { run(QStringLiteral("find ping"), [this, id] { return ping(id); }); });
    if (device.canLocate())
        add(commandButton(label(QStringLiteral("Update location"), QStringLiteral("LOCATE"), QStringLiteral("Locating...")), QStringLiteral("my_location"), false, grid),
            !busy, sender(QStringLiteral("LOCATE"), false));
    if (device.canBattery())
        add(commandButton(label(QStringLiteral("Update battery"), QStringLiteral("BATTERY"), QStringLiteral("Asking...")), QStringLiteral("bolt"), false, grid),
            !busy, sender(QStringLiteral("BATTERY"), false));
    if (device.canRing()) add(commandButton(QStringLiteral("Ring"), QStringLiteral("notifications"), true, grid), !busy, sender(QStringLiteral("RING"), false));
    if (device.canLoudPing())
        add(commandButton(label(QStringLiteral("Loud Ping"), QStringLiteral("LOUD_PING"), QStringLiteral("Pinging...")), QStringLiteral("volume_up"), false, grid),
            !busy, [this, id] { run(QStringLiteral("find loud ping"), [this, id] { return loudPing(id); }); });
    if (host_.ownDevices() && device.canPhoto()) {
        add(commandButton(label(QStringLiteral("Front photo"), QStringLiteral("PHOTO_FRONT"), QStringLiteral("Taking...")), QStringLiteral("camera_front"), false, grid),
            !busy, sender(QStringLiteral("PHOTO_FRONT"), true));
        add(commandButton(label(QStringLiteral("Back photo"), QStringLiteral("PHOTO_BACK"), QStringLiteral("Taking...")), QStringLiteral("photo_camera"), false, grid),
            !busy, sender(QStringLiteral("PHOTO_BACK"), true));
    }
    if (host_.ownDevices() && device.canListen())
        add(commandButton(QStringLiteral("Listen"), QStringLiteral("mic"), false, grid), !busy,
            [this, id] { run(QStringLiteral("find listen"), [this, id] { return startListen(id); }); });
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    return grid;
}

QWidget* FindDeviceCommands::ringing(const FoundDevice& device, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const qint64 id = device.deviceId;
    const FindAsk& ask = *of(id).current;
    auto* holder = new QWidget(parent);
    QVBoxLayout* column = flushColumn(holder, theme.metrics.spacing.s);
    const QString title = find_words::ringingTitle(ask, device.title(), Clock::nowUtc());
    column->addWidget(inPanel(panelWords(QStringLiteral("notifications"), find_colours::amberMark, title, find_words::ringingText(ask), holder),
                              find_colours::amberBox, std::nullopt, holder));
    auto* stop = wideDangerButton(QStringLiteral("Stop ringing"), QStringLiteral("notifications_off"), holder);
    stop->setEnabled(!of(id).sending);
    QObject::connect(stop, &QPushButton::clicked, &page_,
            [this, id] { run(QStringLiteral("find stop ring"), [this, id] { return send(id, QStringLiteral("STOP_RING")); }); });
    column->addWidget(stop);
    return holder;
}

QWidget* FindDeviceCommands::cantReach(const FoundDevice& device, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const qint64 id = device.deviceId;
    auto* holder = new QWidget(parent);
    QVBoxLayout* column = flushColumn(holder, theme.metrics.spacing.xs);
    auto* bold = new QLabel(QStringLiteral("No answer from ") + device.title() + QStringLiteral(" in time"), holder);
    bold->setWordWrap(true);
    theme.text.bodyMedium.withWeight(700).withColour(theme.scheme.onSurface).applyTo(bold);
    column->addWidget(bold);
    auto* text = new QLabel(QStringLiteral("It may be off or offline. Ask now and it answers when it's back."), holder);
    text->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(text);
    column->addWidget(text);
    auto* row = new QHBoxLayout();
    row->setSpacing(theme.metrics.spacing.s);
    const bool sending = of(id).sending;
    const auto whenBack = [&](const QString& label, const QString& icon, const QString& command, bool danger) {
        QPushButton* button = commandButton(label, icon, danger, holder);
        button->setEnabled(!sending);
        QObject::connect(button, &QPushButton::clicked, &page_, [this, id, command] {
            run(QStringLiteral("find command"), [this, id, command] { return send(id, command, std::nullopt, true); });
        });
        row->addWidget(button);
    };
    if (device.canRing()) whenBack(QStringLiteral("Ring when it's back"), QStringLiteral("notifications"), QStringLiteral("RING"), true);
    if (device.canLocate()) whenBack(QStringLiteral("Locate when it's back"), QStringLiteral("my_location"), QStringLiteral("LOCATE"), false);
    auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), holder);
    inkButton(dismiss, theme.scheme.primary);
    QObject::connect(dismiss, &QPushButton::clicked, &page_, [this, id] {
        of(id).cantReach = false;
        host_.redraw();
    });
    row->addWidget(dismiss);
    row->addStretch(1);
    column->addLayout(row);
    return holder;
}

QWidget* FindDeviceCommands::photoStrip(qint64 deviceId, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(kPhotoHeight + theme.metrics.spacing.l);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* strip = new QWidget(scroll);
    QHBoxLayout* row = flushRow(strip, theme.metrics.spacing.s);
    for (const Photo& photo : of(deviceId).photos) {
        const QString caption = (photo.back ? QStringLiteral("Back") : QStringLiteral("Front")) + QStringLiteral(" · ") + find_words::clock(photo.receivedAt);
        auto* tile = new PhotoTile(photo.bytes, caption, strip);
        QObject::connect(tile, &QAbstractButton::clicked, &page_, [this, photo] { run(QStringLiteral("find photo"), [this, photo] { return openPhoto(photo); }); });
        row->addWidget(tile);
    }
    row->addStretch(1);
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    return scroll;
}

QCoro::Task<> FindDeviceCommands::send(qint64 deviceId, QString command, std::optional<double> volume, bool wait) {
    State& state = of(deviceId);
    // One press sends one command: a second press while it goes out does nothing.
    if (state.sending) co_return;
    state.sending = true;
    host_.redraw();
    StillShown shown(&page_);
    auto asking = attempt([&] { return guarded(&page_, host_.askNow(deviceId, command, volume, wait)); });
    const Attempt<FindAsk> ask = co_await asking;
    if (!shown) co_return;
    state.sending = false;
    if (ask) {
        state.cantReach = false;
        // A stop leaves the ring current and followed until the ring itself ends.
        if (command != QLatin1String("STOP_RING")) {
            state.current = *ask;
            state.askedAt = Clock::nowUtc();
            state.photoWaitNoted = false;
            follow(deviceId, ask->id);
        }
        if (wait) host_.note(deviceId, find_words::waitNote(command), true);
    } else {
        host_.note(deviceId, find_words::sendFailure(ask.failure(), host_.titleOf(deviceId)), false);
    }
    host_.redraw();
}

QCoro::Task<> FindDeviceCommands::startListen(qint64 deviceId) {
    State& state = of(deviceId);
    if (listening_.listening(deviceId) || state.sending) co_return;
    state.sending = true;
    host_.redraw();
    StillShown shown(&page_);
    auto asking = attempt([&] { return guarded(&page_, host_.askNow(deviceId, QStringLiteral("LISTEN"), std::nullopt, true)); });
    const Attempt<FindAsk> ask = co_await asking;
    if (!shown) co_return;
    state.sending = false;
    if (ask) {
        state.cantReach = false;
        listening_.begin(deviceId, *ask);
    } else {
        host_.note(deviceId, find_words::listenFailure(ask.failure(), host_.titleOf(deviceId)), false);
    }
    host_.redraw();
}

void FindDeviceCommands::follow(qint64 deviceId, qint64 askId) {
    State& state = of(deviceId);
    if (state.follow) state.follow->deleteLater();
    auto* timer = new WidgetTimer(&page_);
    state.follow = timer;
    QPointer<WidgetTimer> watched(timer);
    timer->startPeriodic(int(followEvery.count()), [this, deviceId, askId, watched] {
        run(QStringLiteral("find follow"), [this, deviceId, askId, watched]() -> QCoro::Task<> {
            StillShown shown(&page_);
            auto reading = attempt([&] { return guarded(&page_, host_.followNow(askId)); });
            const Attempt<FindAsk> read = co_await reading;
            if (!read) co_return;  // the next tick tries again
            const FindAsk& fresh = *read;
            State& state = of(deviceId);
            if (!shown || !state.current || state.current->id != askId) {
                if (watched) watched->cancel();
                co_return;
            }
            if (!watched || !watched->isActive()) co_return;  // an answer that came after the end
            state.current = fresh;
            if (fresh.running() || fresh.over()) {
                state.photoWaitNoted = false;
            } else if (isPhoto(fresh.command) && !state.photoWaitNoted && state.askedAt &&
                       Clock::nowUtc().micros() - state.askedAt->micros() > qint64(find_words::appNotOpenSeconds) * 1000000) {
                state.photoWaitNoted = true;
                if (const std::optional<FoundDevice> device = host_.deviceById(deviceId)) host_.note(deviceId, find_words::photoWaitNote(*device), true);
            }
            if (fresh.over()) {
                watched->cancel();
                ended(deviceId, fresh);
            }
            host_.redraw();
        });
    });
}

void FindDeviceCommands::ended(qint64 deviceId, const FindAsk& ask) {
    State& state = of(deviceId);
    if (ask.status == QLatin1String("expired")) {
        state.cantReach = true;
    } else if (const std::optional<find_words::Note> said = find_words::endedNote(ask, host_.titleOf(deviceId), Clock::nowUtc())) {
        host_.note(deviceId, said->text, said->ok);
        if (ask.status == QLatin1String("done") && isPhoto(ask.command)) {
            const qint64 askId = ask.id;
            const bool back = ask.command == QLatin1String("PHOTO_BACK");
            run(QStringLiteral("find photo"), [this, deviceId, askId, back] { return fetchPhoto(deviceId, askId, back); });
        }
    }
    host_.reload();
}

QCoro::Task<> FindDeviceCommands::fetchPhoto(qint64 deviceId, qint64 askId, bool back) {
    StillShown shown(&page_);
    auto fetching = guarded(&page_, find_.photo(askId));
    const std::optional<QByteArray> bytes = co_await fetching;
    if (!shown) co_return;
    State& state = of(deviceId);
    if (bytes) {
        state.photos.prepend({*bytes, back, Clock::nowUtc()});
        while (state.photos.size() > photosKept) state.photos.removeLast();
    } else {
        host_.note(deviceId, QStringLiteral("The photo could not be fetched. Try again in a moment."), false);
    }
    host_.redraw();
}

QCoro::Task<> FindDeviceCommands::openPhoto(Photo photo) {
    ViewableMedia media;
    media.bytes = photo.bytes;
    media.name = QStringLiteral("velto-locate-") + (photo.back ? QStringLiteral("back") : QStringLiteral("front")) + QStringLiteral("-") +
                 QString::number(photo.receivedAt.millis()) + QStringLiteral(".jpg");
    media.isVideo = false;
    auto opening = guarded(&page_, MediaViewerPage::open(&page_, {media}));
    co_await opening;
}

QCoro::Task<> FindDeviceCommands::loudPing(qint64 deviceId) {
    const double stored = std::clamp(prefs_.getDouble(loudPingVolumeKey).value_or(1.0), 0.1, 1.0);
    const QString title = host_.titleOf(deviceId);
    VeltoDialogParts parts;
    parts.icon = DialogIcon{QStringLiteral("volume_up")};
    parts.title = QStringLiteral("Loud Ping ") + title;
    auto chosen = std::make_shared<int>(int(std::lround(stored * 10)));
    parts.content = [chosen](QWidget* parent) -> QWidget* {
        const Theme& theme = Theme::of(parent);
        auto* holder = new QWidget(parent);
        QVBoxLayout* column = flushColumn(holder, theme.metrics.spacing.m);
        column->addWidget(VeltoDialogFrame::words(QStringLiteral("One loud dong, even on silent. How loud?"), holder));
        auto* row = new QHBoxLayout();
        auto* quiet = new QLabel(holder);
        quiet->setPixmap(VeltoIcons::pixmap(QStringLiteral("volume_off"), kPanelIcon, theme.mutedText()));
        row->addWidget(quiet);
        auto* slider = new QSlider(Qt::Horizontal, holder);
        slider->setRange(1, 10);
        slider->setPageStep(1);
        slider->setValue(*chosen);
        slider->setAccessibleName(QStringLiteral("Volume"));
        row->addWidget(slider, 1);
        auto* loud = new QLabel(holder);
        loud->setPixmap(VeltoIcons::pixmap(QStringLiteral("volume_up"), kPanelIcon, theme.mutedText()));
        row->addWidget(loud);
        column->addLayout(row);
        auto* shown = new QLabel(QStringLiteral("%1% volume").arg(*chosen * 10), holder);
        theme.text.bodyLarge.withWeight(700).withColour(theme.scheme.onSurface).applyTo(shown);
        shown->setAlignment(Qt::AlignHCenter);
        column->addWidget(shown);
        slider->setToolTip(QStringLiteral("%1%").arg(*chosen * 10));
        QObject::connect(slider, &QSlider::valueChanged, holder, [chosen, shown, slider](int value) {
            *chosen = value;
            shown->setText(QStringLiteral("%1% volume").arg(value * 10));
            slider->setToolTip(QStringLiteral("%1%").arg(value * 10));
        });
        return holder;
    };
    parts.actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, QVariant()),
                     DialogAction{QStringLiteral("Send"), DialogButtonKind::filled, [chosen](QWidget* button) {
                                      Navigator::close(button, QVariant(*chosen / 10.0));
                                  }}};
    auto asking = guarded(&page_, veltoDialog<double>(&page_, std::move(parts)));
    const std::optional<double> volume = co_await asking;
    if (!volume) co_return;
    prefs_.setDouble(loudPingVolumeKey, *volume);
    auto sending = guarded(&page_, send(deviceId, QStringLiteral("LOUD_PING"), *volume, false));
    co_await sending;
}

QCoro::Task<> FindDeviceCommands::ping(qint64 deviceId) {
    of(deviceId).pinging = true;
    host_.redraw();
    StillShown shown(&page_);
    auto pinging = attempt([&]() -> QCoro::Task<std::optional<std::chrono::milliseconds>> {
        if (!host_.ownDevices()) {
            auto asking = guarded(&page_, friendPing(deviceId));
            co_return co_await asking;
        }
        const std::optional<FoundDevice> device = host_.deviceById(deviceId);
        if (!device) co_return std::nullopt;
        auto asking = guarded(&page_, find_.silentPing(*device));
        co_return co_await asking;
    });
    const Attempt<std::optional<std::chrono::milliseconds>> took = co_await pinging;
    if (!shown) co_return;
    if (took) {
        host_.note(deviceId, find_words::pingNote(*took), took->has_value());
        if (*took) host_.reload();
    } else {
        host_.note(deviceId, friendlyError(took.failure()), false);
    }
    of(deviceId).pinging = false;
    host_.redraw();
}

QCoro::Task<std::optional<std::chrono::milliseconds>> FindDeviceCommands::friendPing(qint64 deviceId) {
    const Timestamp start = Clock::nowUtc();
    const auto secondsSince = [start] { return (Clock::nowUtc().micros() - start.micros()) / 1000000; };
    // This ask is not the current one, so the battery button stays free.
    auto asking = guarded(&page_, host_.askNow(deviceId, QStringLiteral("BATTERY"), std::nullopt, false));
    FindAsk ask = co_await asking;
    while (!ask.over() && secondsSince() < kFriendPingSeconds) {
        auto waiting = guarded(&page_, delay(followEvery));
        co_await waiting;
        auto reading = guarded(&page_, host_.followNow(ask.id));
        ask = co_await reading;
    }
    if (!ask.over() || ask.status == QLatin1String("expired")) co_return std::nullopt;
    co_return std::chrono::milliseconds((Clock::nowUtc().micros() - start.micros()) / 1000);
}

}  // namespace velto

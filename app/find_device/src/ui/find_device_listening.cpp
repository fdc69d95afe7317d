#include "find_device/src/ui/find_device_listening.h"

#include "find_device/src/ui/find_card_host.h"
#include "find_device/src/ui/find_colours.h"
#include "find_device/src/ui/find_device_words.h"
#include "find_device/src/ui/find_panel.h"
#include "find_device/src/velto_find_device.h"
#include "media/src/media_player.h"
#include "platform/src/app_folders.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/velto_icons.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int kIcon = 18;
constexpr int kChipsPerRow = 3;
constexpr std::chrono::milliseconds kPlayCheck{100};

// Plays one clip file on the player until it completes, or at most `atMost`.
QCoro::Task<> playToEnd(QPointer<MediaPlayer> player, QString path, std::chrono::milliseconds atMost) {
    co_await player->open(MediaSource::of(path));
    if (!player) co_return;
    auto done = std::make_shared<bool>(false);
    const QMetaObject::Connection ended = QObject::connect(player, &MediaPlayer::completed, player, [done] { *done = true; });
    player->play();
    const Timestamp until = Clock::nowUtc().plusMillis(atMost.count());
    while (player && !*done && Clock::nowUtc().micros() < until.micros()) co_await delay(kPlayCheck);
    QObject::disconnect(ended);
}

}  // namespace

FindDeviceListening::FindDeviceListening(FindCardHost& host, VeltoFindDevice& find) : host_(host), page_(host.page()), find_(find) {}

FindDeviceListening::~FindDeviceListening() {
    for (auto& [id, state] : states_) {
        if (state.poll) state.poll->cancel();
        state.playQueue.clear();
        state.queuePlayer.reset();
        state.replayPlayer.reset();
        state.playing = false;
        state.replaying.reset();
    }
    for (const QString& path : clipFiles_) QFile::remove(path);
}

bool FindDeviceListening::listening(qint64 deviceId) const {
    const auto found = states_.find(deviceId);
    return found != states_.end() && found->second.listening();
}

bool FindDeviceListening::anyListening() const {
    return std::any_of(states_.begin(), states_.end(), [](const auto& entry) { return entry.second.listening(); });
}

QStringList FindDeviceListening::panelShows(const FoundDevice& device, Timestamp now) const {
    const auto found = states_.find(device.deviceId);
    if (found == states_.end()) return {};
    const State& state = found->second;
    return {find_words::listeningWords(device, state.ask, state.started, state.clipCount, state.playing, now).first,
            QString::number(state.clipCount), QString::number(state.playing)};
}

std::optional<FindSection> FindDeviceListening::clipSection(qint64 deviceId) {
    const State& state = of(deviceId);
    if (state.clips.isEmpty()) return std::nullopt;
    return FindSection{QStringLiteral("clips"),
                       {QString::number(state.clips.size()), QString::number(state.replaying.value_or(-1)), QString::number(state.listening())},
                       [this, deviceId](QWidget* parent) { return clipStrip(deviceId, parent); }};
}

bool FindDeviceListening::stillShown() const { return StillShown(&page_).isShown(); }

void FindDeviceListening::run(const QString& area, std::function<QCoro::Task<>()> work) { startOwnedTask(&page_, area, std::move(work)); }

QString FindDeviceListening::writeClip(qint64 deviceId, qint64 seq, const QByteArray& bytes) {
    const QString folder = AppFolders::temporaryChild(QStringLiteral("find_device"));
    if (folder.isEmpty()) return {};
    const QString path = QDir(folder).filePath(QStringLiteral("clip-%1-%2-%3.m4a").arg(quintptr(&page_)).arg(deviceId).arg(seq));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) return {};
    clipFiles_ << path;
    return path;
}

QWidget* FindDeviceListening::panel(const FoundDevice& device, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const qint64 id = device.deviceId;
    const State& state = of(id);
    auto* holder = new QWidget(parent);
    QVBoxLayout* column = flushColumn(holder, theme.metrics.spacing.s);
    const auto [bold, text] =
        find_words::listeningWords(device, state.ask, state.started, state.clipCount, state.playing, Clock::nowUtc());
    auto* panel = new FindPanel(find_colours::listenBox, find_colours::listenMark, theme.metrics.radius.medium, holder);
    QHBoxLayout* row = flushRow(panel, theme.metrics.spacing.m);
    auto* mark = new QLabel(panel);
    mark->setPixmap(VeltoIcons::pixmap(QStringLiteral("mic"), kPanelIcon, find_colours::listenMark));
    row->addWidget(mark, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout();
    words->setSpacing(theme.metrics.spacing.xxs);
    auto* title = new QLabel(bold, panel);
    title->setWordWrap(true);
    theme.text.bodyMedium.withWeight(700).withColour(find_colours::panelInk).applyTo(title);
    words->addWidget(title);
    auto* more = new QLabel(text, panel);
    more->setWordWrap(true);
    theme.text.bodySmall.withColour(find_colours::panelMutedInk).applyTo(more);
    words->addWidget(more);
    row->addLayout(words, 1);
    column->addWidget(panel);
    auto* stop = new QPushButton(QIcon(VeltoIcons::pixmap(QStringLiteral("stop_circle"), kIcon, theme.scheme.onError)),
                                 QStringLiteral("Stop listening"), holder);
    stop->setMinimumHeight(kPanelButtonHeight);
    stop->setCursor(Qt::PointingHandCursor);
    stop->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px; }")
                            .arg(theme.scheme.error.name(QColor::HexArgb), theme.scheme.onError.name(QColor::HexArgb))
                            .arg(kPanelButtonHeight / 2));
    QObject::connect(stop, &QPushButton::clicked, &page_, [this, id] { run(QStringLiteral("stop listen"), [this, id] { return stopListen(id); }); });
    column->addWidget(stop);
    return holder;
}

QWidget* FindDeviceListening::clipStrip(qint64 deviceId, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const State& state = of(deviceId);
    auto* holder = new QWidget(parent);
    QVBoxLayout* column = flushColumn(holder, theme.metrics.spacing.xs);
    auto* head = new QHBoxLayout();
    head->setSpacing(theme.metrics.spacing.xs);
    auto* mark = new QLabel(holder);
    mark->setPixmap(VeltoIcons::pixmap(QStringLiteral("audiotrack"), kIcon, theme.scheme.primary));
    head->addWidget(mark);
    auto* title = new QLabel(QStringLiteral("Recordings (%1)").arg(state.clips.size()), holder);
    theme.text.bodySmall.withWeight(600).withColour(theme.scheme.onSurface).applyTo(title);
    head->addWidget(title);
    if (state.listening()) {
        auto* recording = new QLabel(QStringLiteral("· recording"), holder);
        theme.text.bodySmall.withWeight(600).withColour(theme.scheme.error).applyTo(recording);
        head->addWidget(recording);
    }
    head->addStretch(1);
    column->addLayout(head);
    auto* chips = new QGridLayout();
    chips->setSpacing(theme.metrics.spacing.s);
    int at = 0;
    for (const Clip& clip : state.clips) {
        const bool replaying = state.replaying == clip.seq;
        auto* chip = new QPushButton(
            QIcon(VeltoIcons::pixmap(replaying ? QStringLiteral("volume_up") : QStringLiteral("play_arrow"), kIcon, theme.scheme.onSurface)),
            QStringLiteral("%1 · %2").arg(clip.seq + 1).arg(find_words::clock(clip.receivedAt)), holder);
        inkButton(chip, theme.scheme.onSurface, theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface));
        QObject::connect(chip, &QPushButton::clicked, &page_,
                [this, deviceId, clip] { run(QStringLiteral("clip replay"), [this, deviceId, clip] { return playClip(deviceId, clip); }); });
        chips->addWidget(chip, at / kChipsPerRow, at % kChipsPerRow);
        ++at;
    }
    column->addLayout(chips);
    return holder;
}

void FindDeviceListening::begin(qint64 deviceId, const FindAsk& ask) {
    State& state = of(deviceId);
    state.ask = ask;
    state.started = Clock::nowUtc();
    state.lastSeq = -1;
    state.clipCount = 0;
    state.playQueue.clear();
    state.clips.clear();
    state.replaying.reset();
    host_.note(deviceId, QStringLiteral("Clips play here as they arrive. The phone shows a notice."), true);
    poll(deviceId, ask.id);
}

void FindDeviceListening::poll(qint64 deviceId, qint64 askId) {
    State& state = of(deviceId);
    if (state.poll) state.poll->deleteLater();
    auto* timer = new WidgetTimer(&page_);
    state.poll = timer;
    timer->startPeriodic(int(pollEvery.count()), [this, deviceId, askId] {
        run(QStringLiteral("find listen"), [this, deviceId, askId] { return pollTick(deviceId, askId); });
    });
}

QCoro::Task<> FindDeviceListening::pollTick(qint64 deviceId, qint64 askId) {
    StillShown shown(&page_);
    const auto stillThis = [this, deviceId, askId] {
        const State& state = of(deviceId);
        return state.ask && state.ask->id == askId;
    };
    if (!shown || !stillThis()) {
        if (of(deviceId).poll && !stillThis()) of(deviceId).poll->cancel();
        co_return;
    }
    auto polling = attempt([&]() -> QCoro::Task<> {
        auto ready = guarded(&page_, find_.recordingsReady(askId, of(deviceId).lastSeq));
        const VeltoFindDevice::Recordings recordings = co_await ready;
        for (const qint64 seq : recordings.seqs) {
            auto fetching = guarded(&page_, find_.recordingClip(askId, seq));
            const std::optional<QByteArray> bytes = co_await fetching;
            if (!bytes || !shown) continue;
            if (!stillThis()) continue;
            State& state = of(deviceId);
            if (seq <= state.lastSeq) continue;  // a tick that overlapped this one took it
            state.lastSeq = seq;
            state.clipCount += 1;
            const QString path = writeClip(deviceId, seq, *bytes);
            state.clips.append({*bytes, seq, Clock::nowUtc(), path});
            if (!path.isEmpty()) state.playQueue.append(path);
            run(QStringLiteral("listen play"), [this, deviceId] { return playNext(deviceId); });
            host_.redraw();
        }
        auto reading = guarded(&page_, host_.followNow(askId));
        const FindAsk fresh = co_await reading;
        if (shown && stillThis()) {
            of(deviceId).ask = fresh;
            host_.redraw();
            if (recordings.over || fresh.over()) end(deviceId, fresh);
        }
    });
    // A failed tick changes nothing: the next one asks again from the last clip received.
    co_await polling;
}

void FindDeviceListening::end(qint64 deviceId, const FindAsk& ask) {
    State& state = of(deviceId);
    if (state.poll) state.poll->cancel();
    if (const std::optional<FoundDevice> device = host_.deviceById(deviceId); device && stillShown()) {
        const bool ok = ask.status != QLatin1String("failed") && ask.status != QLatin1String("expired");
        host_.note(deviceId, find_words::listenEndNote(ask, *device, state.clipCount), ok);
    }
    state.ask = ask;
    host_.redraw();
}

QCoro::Task<> FindDeviceListening::playNext(qint64 deviceId) {
    State& state = of(deviceId);
    if (state.playing || state.playQueue.isEmpty()) co_return;
    state.playing = true;
    const QString path = state.playQueue.takeFirst();
    if (!state.queuePlayer) state.queuePlayer = MediaPlayer::create();
    QPointer<MediaPlayer> player = state.queuePlayer.get();
    StillShown shown(&page_);
    // A clip still sounding after the cap stops as the next one starts.
    player->pause();
    auto playing = attempt([&] { return guarded(&page_, playToEnd(player, path, playAtMost)); });
    if (const Attempt<> played = co_await playing; !played)
        debugLine(QStringLiteral("listen play: ") + errorText(played.failure()));
    state.playing = false;
    if (shown) {
        host_.redraw();
        auto next = guarded(&page_, playNext(deviceId));
        co_await next;
    }
}

QCoro::Task<> FindDeviceListening::stopListen(qint64 deviceId) {
    State& state = of(deviceId);
    const std::optional<qint64> askId = state.ask ? std::optional<qint64>(state.ask->id) : std::nullopt;
    if (state.poll) state.poll->deleteLater();
    state.poll = nullptr;
    if (stillShown()) {
        host_.note(deviceId, find_words::listenStoppedNote(state.clipCount), true);
        state.ask.reset();
        host_.redraw();
    }
    if (!askId) co_return;
    auto stopping = attempt([&] { return guarded(&page_, host_.askNow(deviceId, QStringLiteral("STOP_LISTEN"), std::nullopt, false)); });
    if (const Attempt<FindAsk> stopped = co_await stopping; !stopped)
        debugLine(QStringLiteral("stop listen: ") + errorText(stopped.failure()));
}

QCoro::Task<> FindDeviceListening::playClip(qint64 deviceId, Clip clip) {
    State& state = of(deviceId);
    if (!state.replayPlayer) state.replayPlayer = MediaPlayer::create();
    QPointer<MediaPlayer> player = state.replayPlayer.get();
    player->pause();
    StillShown shown(&page_);
    if (shown) {
        state.replaying = clip.seq;
        host_.redraw();
    }
    auto playing = attempt([&] {
        if (clip.path.isEmpty()) throw std::runtime_error("the clip could not be written");
        return guarded(&page_, playToEnd(player, clip.path, playAtMost));
    });
    if (const Attempt<> played = co_await playing; !played)
        debugLine(QStringLiteral("clip replay: ") + errorText(played.failure()));
    if (shown) {
        state.replaying.reset();
        host_.redraw();
    }
}

}  // namespace velto

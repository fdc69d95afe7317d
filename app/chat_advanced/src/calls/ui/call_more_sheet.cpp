#include "chat_advanced/src/calls/ui/call_more_sheet.h"

#include "chat_advanced/src/calls/call_leveler.h"
#include "chat_advanced/src/calls/call_option.h"
#include "chat_advanced/src/calls/ui/call_screens.h"
#include "chat_advanced/src/calls/velto_calls.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>
#include <functional>
#include <vector>

namespace velto {

namespace {

const QString qualityWord = QStringLiteral("quality");
const QString musicWord = QStringLiteral("music");

bool firstThree(AudioQuality quality) { return quality <= AudioQuality::standard; }

// Rows made again whenever the call or a call option changes.
class LiveRows : public QWidget {
public:
    using Rows = std::function<std::vector<VeltoMenuItem>()>;

    // With a title, a heading of it and its explanation stands above the rows.
    LiveRows(Rows rows, QWidget* parent, const QString& title = {}, const QString& explanation = {})
        : QWidget(parent), rows_(std::move(rows)) {
        QVBoxLayout* column = flushColumn(this);
        if (!title.isEmpty()) {
            const Theme& theme = Theme::of(parent);
            auto* heading = new QLabel(title, this);
            theme.text.titleMedium.withWeight(700).withColour(theme.scheme.onSurface).applyTo(heading);
            auto* under = new QLabel(explanation, this);
            under->setWordWrap(true);
            theme.text.bodySmall.withColour(theme.mutedText()).applyTo(under);
            const int inset = theme.metrics.spacing.l;
            heading->setContentsMargins(inset, 0, inset, 0);
            under->setContentsMargins(inset, theme.metrics.spacing.xs, inset, theme.metrics.spacing.s);
            column->addWidget(heading);
            column->addWidget(under);
        }
        const auto again = [this] { redraw(true); };
        // The call changes every second while it runs: rows made again each time would take the
        // keyboard focus away from the row a member is on, so only rows that read differently are.
        connect(&CallScreens::calls(), &VeltoCalls::changed, this, [this] { redraw(false); });
        connect(&CallStereo::on(), &Listenable::changed, this, again);
        connect(&CallLeveler::on(), &Listenable::changed, this, again);
        redraw(true);
    }

private:
    void redraw(bool always) {
        std::vector<VeltoMenuItem> rows = rows_();
        QStringList read;
        for (const VeltoMenuItem& row : rows)
            read << row.icon << row.title << row.subtitle << row.value.toString() << QString::number(row.enabled);
        if (!always && shown_ && read == shownRows_) return;
        shownRows_ = read;
        delete shown_;
        shown_ = new VeltoMenuItems(std::move(rows), {}, this);
        layout()->addWidget(shown_);
    }

    Rows rows_;
    QWidget* shown_ = nullptr;
    QStringList shownRows_;
};

// A switch at the end of a row; the row takes the taps.
std::function<QWidget*(QWidget*)> switchShowing(bool on) {
    return [on](QWidget* parent) {
        auto* toggle = new ToggleSwitch(on, parent);
        toggle->setAttribute(Qt::WA_TransparentForMouseEvents);
        toggle->setFocusPolicy(Qt::NoFocus);
        return toggle;
    };
}

std::vector<VeltoMenuItem> moreRows(const QColor& tint) {
    VeltoCalls& calls = CallScreens::calls();
    const CallState& state = calls.state();
    const bool connected = state.phase == CallPhase::connected;
    const bool cameraOn = calls.connection().videoOn();
    std::vector<VeltoMenuItem> rows;
    if (cameraOn || connected) {
        QStringList parts;
        if (cameraOn) parts.append(QLatin1String(presetOf(state.videoQuality).label) + QStringLiteral(" video"));
        if (connected) parts.append(shownAudioLabel(state) + QStringLiteral(" audio"));
        if (!state.direct) parts.append(QStringLiteral("via server"));
        rows.push_back({.icon = QStringLiteral("tune"), .colour = tint, .title = QStringLiteral("Quality"),
                        .subtitle = parts.join(QStringLiteral(" · ")), .value = qualityWord});
    }
    if (connected) {
        rows.push_back({.icon = QStringLiteral("music_note"), .colour = tint, .title = QStringLiteral("Music mode"),
                        .subtitle = QStringLiteral("For music: no voice filters. Best with headphones."), .value = musicWord,
                        .trailing = switchShowing(state.musicMode)});
    }
    const bool stereo = CallStereo::on().value();
    const QString stereoWords = !state.musicMode      ? QStringLiteral("In Music mode, if the mic supports it")
                                : state.channelCount == 2 ? QStringLiteral("Sending stereo now.")
                                                          : QStringLiteral("This microphone sends mono.");
    rows.push_back({.icon = QStringLiteral("surround_sound"), .colour = tint, .title = QStringLiteral("Stereo when possible"),
                    .subtitle = stereoWords,
                    .onTap = [] {
                        CallStereo::set(!CallStereo::on().value());
                        CallScreens::calls().qualities().stereoChanged();
                    },
                    .trailing = switchShowing(stereo), .popsWithValue = false});
    const bool even = CallLeveler::on().value();
    rows.push_back({.icon = QStringLiteral("equalizer"), .colour = tint, .title = QStringLiteral("Even out volume"),
                    .subtitle = state.musicMode ? QStringLiteral("Held off while Music mode is on") : QStringLiteral("Quiet voices up, loud ones down"),
                    .onTap = [] { CallLeveler::set(!CallLeveler::on().value()); },
                    .trailing = switchShowing(even), .popsWithValue = false});
    return rows;
}

// One radio row per choice, the current one selected; choosing one sets it.
template <typename Quality>
std::vector<VeltoMenuItem> choiceRows(const QList<Quality>& choices, Quality current,
                                      const std::function<QString(Quality)>& description, const QColor& tint) {
    std::vector<VeltoMenuItem> rows;
    for (const Quality quality : choices) {
        const bool chosen = quality == current;
        rows.push_back({.icon = chosen ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"),
                        .colour = tint, .title = QLatin1String(presetOf(quality).label), .subtitle = description(quality),
                        .value = static_cast<int>(quality)});
    }
    return rows;
}

}  // namespace

QString shownAudioLabel(const CallState& state) {
    const AudioQuality shown = state.direct || firstThree(state.audioQuality) ? state.audioQuality : AudioQuality::standard;
    return QLatin1String(presetOf(shown).label);
}

QString shownVideoLabel(const CallState& state) {
    if (state.direct) return QLatin1String(presetOf(state.videoQuality).label);
    const bool saver = state.serverSaver || state.videoQuality == CallVideoQuality::superSaver;
    return QLatin1String(presetOf(saver ? CallVideoQuality::superSaver : CallVideoQuality::low).label);
}

QCoro::Task<> showCallMore(QWidget* page) {
    QPointer<QWidget> still(page);
    CallStereo::load();
    CallLeveler::load();
    const QColor tint = Theme::of(page).scheme.primary;
    auto showing = showVeltoMenuSheet<QString>(
        page, {.builder = [tint](QWidget* parent) { return new LiveRows([tint] { return moreRows(tint); }, parent); }});
    const std::optional<QString> chosen = co_await showing;
    if (!chosen || !still) co_return;
    if (*chosen == qualityWord) {
        auto choosing = chooseCallQualities(still);
        co_await choosing;
    } else if (*chosen == musicWord) {
        VeltoCalls& calls = CallScreens::calls();
        calls.qualities().setMusicMode(!calls.state().musicMode);
    }
}

QCoro::Task<> chooseCallQualities(QWidget* page) {
    QPointer<QWidget> still(page);
    VeltoCalls& calls = CallScreens::calls();
    const CallState& state = calls.state();
    if (!calls.connection().videoOn()) {
        auto choosing = chooseAudioQuality(page);
        co_await choosing;
        co_return;
    }
    if (state.phase != CallPhase::connected) {
        auto choosing = chooseVideoQuality(page);
        co_await choosing;
        co_return;
    }
    const Theme& theme = Theme::of(page);
    std::vector<VeltoMenuItem> rows = {
        {.icon = QStringLiteral("tune"), .colour = theme.scheme.primary, .title = QStringLiteral("Video quality"),
         .subtitle = QLatin1String(presetOf(state.videoQuality).label), .value = QStringLiteral("video")},
        {.icon = QStringLiteral("graphic_eq"), .colour = theme.scheme.tertiary, .title = QStringLiteral("Audio quality"),
         .subtitle = shownAudioLabel(state), .value = QStringLiteral("audio")},
    };
    auto asking = showVeltoMenuSheet<QString>(
        page, {.items = std::move(rows), .title = QStringLiteral("Quality"),
               .subtitle = state.direct ? std::nullopt : std::optional<QString>(QStringLiteral("Via server"))});
    const std::optional<QString> which = co_await asking;
    if (!which || !still) co_return;
    auto choosing = *which == QLatin1String("video") ? chooseVideoQuality(still) : chooseAudioQuality(still);
    co_await choosing;
}

QCoro::Task<> chooseAudioQuality(QWidget* page) {
    const QColor tint = Theme::of(page).scheme.primary;
    const bool direct = CallScreens::calls().state().direct;
    const QString explanation = direct ? QStringLiteral("The sound you send, on this direct connection.")
                                       : QStringLiteral("Max Standard through the server.");
    auto choosing = showVeltoMenuSheet<int>(
        page, {.builder = [tint, explanation](QWidget* parent) {
                   return new LiveRows(
                       [tint] {
                           VeltoCalls& calls = CallScreens::calls();
                           return choiceRows<AudioQuality>(calls.qualities().audioQualityChoices(), calls.state().audioQuality,
                                                           [](AudioQuality quality) { return QLatin1String(presetOf(quality).description); },
                                                           tint);
                       },
                       parent, QStringLiteral("Audio quality"), explanation);
               }});
    const std::optional<int> chosen = co_await choosing;
    if (chosen) CallScreens::calls().qualities().setAudioQuality(static_cast<AudioQuality>(*chosen));
}

QCoro::Task<> chooseVideoQuality(QWidget* page) {
    const QColor tint = Theme::of(page).scheme.primary;
    const bool direct = CallScreens::calls().state().direct;
    const QString explanation = direct ? QStringLiteral("The picture you send, on this direct connection.")
                                       : QStringLiteral("Through the server the picture is kept to Data saver. Higher "
                                                        "qualities come with a direct connection.");
    auto choosing = showVeltoMenuSheet<int>(
        page, {.builder = [tint, explanation](QWidget* parent) {
                   return new LiveRows(
                       [tint] {
                           VeltoCalls& calls = CallScreens::calls();
                           const bool direct = calls.state().direct;
                           return choiceRows<CallVideoQuality>(
                               calls.qualities().videoQualityChoices(), calls.state().videoQuality,
                               [direct](CallVideoQuality quality) {
                                   return quality == CallVideoQuality::automatic && !direct
                                              ? QStringLiteral("Data saver through the server")
                                              : QString(QLatin1String(presetOf(quality).description));
                               },
                               tint);
                       },
                       parent, QStringLiteral("Video quality"), explanation);
               }});
    const std::optional<int> chosen = co_await choosing;
    if (chosen) CallScreens::calls().qualities().setVideoQuality(static_cast<CallVideoQuality>(*chosen));
}

}  // namespace velto

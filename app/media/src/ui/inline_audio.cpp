/*
 * Plays one sound inside a page and keeps the state that its AudioBar draws. toggle() launches
 * start(), which loads the source, gets the player from ready() and plays; from then on the
 * player's signals copy position, length and playing state into the fields and call redraw().
 * Players that have been shown are also kept in a static list shared by all of them, where a
 * finished one looks for the next in its chain.
 */
#include "media/src/ui/inline_audio.h"

#include "media/src/player_texts.h"
#include "media/src/ui/audio_bar.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

// The players on screen, in the order they were first shown.
std::vector<InlineAudio*>& onScreen() {
    // Holds plain pointers without owning them, so the destructor has to take its own entry out.
    static std::vector<InlineAudio*> players;
    return players;
}

}  // namespace

InlineAudio::InlineAudio(Setup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    bar_ = new AudioBar([this] { toggle(); },
                        [this](std::chrono::milliseconds to) {
                            if (player_) player_->seek(to);
                        },
                        setup_.colour, this);
    layout->addWidget(bar_);
    if (setup_.width) setFixedWidth(*setup_.width);
    if (setup_.speeds) {
        speedButton_ = new QToolButton(this);
        speedButton_->setAutoRaise(true);
        speedButton_->setToolTip(QStringLiteral("Playback speed"));
        speedButton_->setCursor(Qt::PointingHandCursor);
        QFont bold = speedButton_->font();
        bold.setBold(true);
        speedButton_->setFont(bold);
        const QColor colour = setup_.colour.value_or(Theme::of(parent).scheme.onSurface);
        speedButton_->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(colour.name()));
        connect(speedButton_, &QToolButton::clicked, this, &InlineAudio::nextSpeed);
        bar_->setTrailing(speedButton_);
    }
    redraw();
}

InlineAudio::~InlineAudio() {
    std::erase(onScreen(), this);
    // The pause callback handed to OnePlaying captures this object, so the claim must end with it.
    OnePlaying::release(this);
}

void InlineAudio::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Being shown again adds no second entry. A player that is hidden keeps its place until it is
    // destroyed.
    if (std::find(onScreen().begin(), onScreen().end(), this) == onScreen().end()) onScreen().push_back(this);
}

void InlineAudio::toggle() {
    // A press during loading is dropped, so two loads can't run side by side.
    if (loading_) return;
    if (playing_) {
        if (player_) player_->pause();
        return;
    }
    startOwnedTask(this, QStringLiteral("audio"), [this]() -> QCoro::Task<> { co_await start(); });
}

QCoro::Task<> InlineAudio::start() {
    // The source is kept once it has been loaded. A failed or empty answer leaves it unset, so the
    // next press asks the loader again.
    if (!source_) {
        loading_ = true;
        error_.reset();
        redraw();
        std::optional<QString> answer;
        try {
            auto reading = guarded(this, setup_.load());
            answer = co_await reading;
        } catch (const std::exception& failure) {
            error_ = couldNotPlayText(failure);
        }
        loading_ = false;
        redraw();
        if (!answer) co_return;
        source_ = answer;
    }
    try {
        const MediaSource source = MediaSource::of(*source_);
        OnePlaying::take(this, [this] {
            if (player_) player_->pause();
        });
        MediaPlayer& player = ready();
        // A player that is already open is reused for resuming; one whose opening failed is tried
        // again.
        if (!player.isInitialised()) {
            auto opening = guarded(this, player.open(source));
            co_await opening;
        }
        if (position_.count() > 0) player.seek(position_);
        player.play();
        // Applies a speed chosen before the first play, when nextSpeed() had no player to set it
        // on.
        if (speed_ != 1) player.setRate(speed_);
    } catch (const std::exception& failure) {
        error_ = couldNotPlayText(failure);
        redraw();
    }
}

MediaPlayer& InlineAudio::ready() {
    if (player_) return *player_;
    player_ = MediaPlayer::create();
    // Connected once, when the player is created, so later plays don't run these handlers twice.
    connect(player_.get(), &MediaPlayer::changed, this, [this] {
        position_ = player_->position();
        length_ = player_->length();
        playing_ = player_->isPlaying();
        redraw();
    });
    connect(player_.get(), &MediaPlayer::completed, this, [this] {
        position_ = std::chrono::microseconds(0);
        playing_ = false;
        redraw();
        playNext();
    });
    return *player_;
}

void InlineAudio::playNext() {
    // Without this return, players that have no chain would match one another, since their null
    // pointers compare equal.
    if (!setup_.chain) return;
    InlineAudio* next = nullptr;
    for (InlineAudio* other : onScreen()) {
        // Finds the lowest order above this one: with 3, 5 and 9 in a chain, 5 follows 3. Equal
        // orders don't follow each other.
        if (other == this || other->setup_.chain != setup_.chain || other->setup_.order <= setup_.order) continue;
        if (!next || other->setup_.order < next->setup_.order) next = other;
    }
    // toggle() would pause a player that is already playing.
    if (next && !next->playing_) next->toggle();
}

void InlineAudio::nextSpeed() {
    // The qualified name reaches the free function; a bare nextSpeed would find this member.
    speed_ = velto::nextSpeed(speed_);
    redraw();
    if (!player_) return;
    try {
        player_->setRate(speed_);
    } catch (const std::exception& failure) {
        // A refused rate is only logged. speed_ keeps the new value, and the next start() applies
        // it again.
        debugLine(QStringLiteral("audio speed: ") + QString::fromUtf8(failure.what()));
    }
}

void InlineAudio::redraw() {
    // Must come before show(), which reads the flag to enable the slider.
    bar_->setSeekable(player_ != nullptr);
    bar_->show({.playing = playing_,
                .position = position_,
                .length = length_,
                .label = setup_.label,
                .loading = loading_,
                .error = error_});
    if (speedButton_) {
        speedButton_->setText(speedLabel(speed_));
        speedButton_->setAccessibleName(QStringLiteral("Playback speed ") + speedLabel(speed_));
    }
}

}  // namespace velto

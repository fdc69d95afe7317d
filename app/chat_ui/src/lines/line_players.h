#pragma once
// The players inside chat lines. A video line shows `LineVideo`: the inline player with the
// store's poster and the line's captions, then Save, Share, "Hide thumbnail" and the data-saver
// note. A voice note plays in its line, and a friend's note goes on to their next one.
// `LinePlayers` makes these widgets for the rows the line list lays out (so only for rows on
// screen, as request cards are) and keeps each while its line's media stay the same.
#include "chat_simple/src/models/chat_line.h"
#include "media/src/ui/inline_video.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QToolButton;
class QVBoxLayout;

namespace velto {

class ChatMediaStore;
class InlineAudio;
class Preferences;

class LineVideo : public QWidget {
    Q_OBJECT
public:
    // The video area is this wide and at most this high.
    static constexpr int videoWidth = 280;
    static constexpr int videoMaxHeight = 360;

    LineVideo(ChatLine line, QColor ink, InlineVideo::Loader load, ChatMediaStore& store, Preferences& prefs,
              QWidget* parent = nullptr);

    InlineVideo* player() const { return player_; }
    bool thumbnailHidden() const { return hidden_; }
    bool hasPoster() const { return poster_.has_value(); }
    // Hides a shown thumbnail or shows a hidden one, for this run and the next.
    void toggleThumbnail();

signals:
    // Its height changed (a poster came, the player opened): the row is laid out again.
    void resized();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A fresh player: hiding the thumbnail, a poster or new captions start one anew.
    void buildPlayer();
    // Over someone's video note while a conversation page answers them: a tap records an answer
    // instead of playing it in the line.
    void coverForAnswer();
    void lookForPoster();
    QCoro::Task<> look();
    void orderTabs();

    ChatLine line_;
    QColor ink_;
    InlineVideo::Loader load_;
    ChatMediaStore& store_;
    Preferences& prefs_;
    QVBoxLayout* column_;
    InlineVideo* player_ = nullptr;
    QToolButton* toggle_ = nullptr;
    QToolButton* answer_ = nullptr;
    std::vector<QToolButton*> links_;  // Save, Share and the thumbnail switch, in Tab order
    std::optional<QByteArray> poster_;
    std::optional<std::vector<TimedWords>> captions_;
    bool hidden_ = false;
    bool looking_ = false;
    int laidOutHeight_ = -1;
};

class LinePlayers : public QObject {
    Q_OBJECT
public:
    // The playable path of a line's video or voice note, or none (a failure is said already).
    using Playable = std::function<QCoro::Task<std::optional<QString>>(ChatLine line, bool voice)>;

    // Players are made inside `host` (the list's viewport), hidden until their row shows them.
    LinePlayers(QWidget* host, Playable playable);
    ~LinePlayers() override;
    // The store and preferences videos read, and where the players' files come from (tests,
    // the gallery); the app's own unless set.
    void useStore(ChatMediaStore& store, Preferences& prefs);
    void usePlayable(Playable playable);

    LineVideo* video(const ChatLine& line, const QColor& ink);
    InlineAudio* voice(const ChatLine& line, const QColor& ink);
    // The voice note's player while its row has one.
    InlineAudio* voicePlayerOf(const QString& lineId) const;
    void clear();

signals:
    // A player's height changed.
    void resized();

private:
    struct Held {
        ChatLine line;
        QColor ink;
        QPointer<QWidget> widget;
    };
    // The player kept for the line while what it plays is the same, else none.
    QWidget* kept(QHash<QString, Held>& held, const ChatLine& line, const QColor& ink);

    QWidget* host_;
    Playable playable_;
    ChatMediaStore* store_ = nullptr;
    Preferences* prefs_ = nullptr;
    QHash<QString, Held> videos_;
    QHash<QString, Held> voices_;
};

}  // namespace velto

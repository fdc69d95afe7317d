#pragma once
// The sound player inside a page: it asks its loader for the source on the first play, keeps
// its player for later plays, can start the next player of its chain when it finishes, and
// takes part in OnePlaying, so starting it stops whatever played before.
//
//     new InlineAudio({.load = [path] { return answer(path); }, .label = "Voice note",
//                      .chain = chat, .order = serverId}, this);
#include "media/src/media_player.h"

#include <QColor>
#include <QWidget>
#include <memory>
#include <optional>

class QToolButton;

namespace velto {

class AudioBar;

class InlineAudio : public QWidget {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<std::optional<QString>>()>;
    struct Setup {
        // A local path or a network address ("http…", "blob:…"); none: nothing to play.
        Loader load{};
        QString label{};
        std::optional<int> width{};  // none: as wide as it is laid out
        std::optional<QColor> colour{};
        bool speeds = false;
        // Players given the same chain object play on one after another, by order.
        const void* chain = nullptr;
        qint64 order = 0;
    };

    explicit InlineAudio(Setup setup, QWidget* parent = nullptr);
    ~InlineAudio() override;

    // The play button.
    void toggle();
    void nextSpeed();

    bool isPlaying() const { return playing_; }
    bool isLoading() const { return loading_; }
    double speed() const { return speed_; }
    const std::optional<QString>& error() const { return error_; }
    AudioBar* bar() const { return bar_; }
    QToolButton* speedButton() const { return speedButton_; }
    MediaPlayer* player() const { return player_.get(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> start();
    MediaPlayer& ready();
    void playNext();
    void redraw();

    Setup setup_;
    AudioBar* bar_;
    QToolButton* speedButton_ = nullptr;
    std::unique_ptr<MediaPlayer> player_;
    std::optional<QString> source_;
    std::chrono::microseconds position_{0};
    std::chrono::microseconds length_{0};
    bool playing_ = false;
    bool loading_ = false;
    std::optional<QString> error_;
    double speed_ = 1;
};

}  // namespace velto

#pragma once
// Listening to one of the member's own devices: once "LISTEN" is answered, the clips are
// fetched as they become ready, played one after another, and kept as chips to replay until the
// next listening. The command area starts it and shows its panel; the card shows its chips.
#include "find_device/src/find_records.h"
#include "find_device/src/ui/find_sections.h"
#include "toolkit_core/src/timestamp.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class FindCardHost;
class MediaPlayer;
class VeltoFindDevice;
class WidgetTimer;

class FindDeviceListening {
public:
    static constexpr std::chrono::milliseconds pollEvery{2000};
    static constexpr std::chrono::seconds playAtMost{20};

    FindDeviceListening(FindCardHost& host, VeltoFindDevice& find);
    // Stops polling and playing, and removes the clip files it wrote.
    ~FindDeviceListening();

    bool listening(qint64 deviceId) const;
    bool anyListening() const;
    // What the listening panel of a device shows, and the panel.
    QStringList panelShows(const FoundDevice& device, Timestamp now) const;
    QWidget* panel(const FoundDevice& device, QWidget* parent);
    // The chips of the device's clips, when it has any.
    std::optional<FindSection> clipSection(qint64 deviceId);
    // Follows the listening that `ask` (the answered "LISTEN") started.
    void begin(qint64 deviceId, const FindAsk& ask);

private:
    struct Clip {
        QByteArray bytes;
        qint64 seq = 0;
        Timestamp receivedAt;
        QString path;  // where the clip was written to be played
    };
    struct State {
        std::optional<FindAsk> ask;
        QPointer<WidgetTimer> poll;
        qint64 lastSeq = -1;
        int clipCount = 0;
        std::optional<Timestamp> started;
        QList<QString> playQueue;  // files of clips waiting to be played
        std::unique_ptr<MediaPlayer> queuePlayer;
        bool playing = false;
        QList<Clip> clips;
        std::unique_ptr<MediaPlayer> replayPlayer;
        std::optional<qint64> replaying;

        bool listening() const { return ask && !ask->over(); }
    };

    State& of(qint64 deviceId) { return states_[deviceId]; }
    QWidget* clipStrip(qint64 deviceId, QWidget* parent);
    void poll(qint64 deviceId, qint64 askId);
    QCoro::Task<> pollTick(qint64 deviceId, qint64 askId);
    void end(qint64 deviceId, const FindAsk& ask);
    QCoro::Task<> playNext(qint64 deviceId);
    QCoro::Task<> stopListen(qint64 deviceId);
    QCoro::Task<> playClip(qint64 deviceId, Clip clip);
    QString writeClip(qint64 deviceId, qint64 seq, const QByteArray& bytes);
    bool stillShown() const;
    void run(const QString& area, std::function<QCoro::Task<>()> work);

    FindCardHost& host_;
    QWidget& page_;
    VeltoFindDevice& find_;
    std::map<qint64, State> states_;
    QStringList clipFiles_;
};

}  // namespace velto

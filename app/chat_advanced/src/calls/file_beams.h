#pragma once
// The file beam: one file too big for a chat goes straight from this device to a friend's over a
// data channel "bw-file" of a peer connection of its own. The offer, the answer and the end
// travel as sealed call signals ("file-offer", "file-answer", "file-bye"); the bytes go in
// chunks of 16 KiB, never more than about 1 MiB unsent (beam_sender.h). The sender's chat shows the file as a
// line while it goes and keeps a copy in "chat_beams"; the receiver writes a ".part" file in the
// private temporary folder, keeps the finished file in "chat_beams" and gets its line. One beam
// runs at a time, and never during a call. The beam dialog reads the state and redraws on
// changed().
#include "chat_advanced/src/calls/beam_link.h"
#include "chat_advanced/src/calls/beam_part.h"
#include "chat_advanced/src/calls/beam_sender.h"
#include "chat_advanced/src/calls/call_connection.h"
#include "chat_advanced/src/calls/call_signal.h"
#include "chat_simple/src/models/chat_line.h"
#include "toolkit_core/src/timers.h"
#include "webrtc/src/rtc_peer_connection.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

enum class BeamPhase { idle, offering, ringing, connecting, transferring, ended };

class FileBeamHost;

class FileBeams : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds answerWait{45};
    static constexpr std::chrono::seconds ringWait{45};
    static constexpr std::chrono::seconds connectWait{60};
    static constexpr std::chrono::seconds doneWait{60};
    static constexpr std::chrono::seconds pollWhileBeaming{1};

    // A one-to-one chat a file can be beamed into.
    struct Friend {
        qint64 userId = 0;
        QString name;
    };

    // `host` is the rest of the app (the app's is made in instance()); it outlives the engine.
    // The beam's connections open on `device`; without one no beam connects.
    FileBeams(FileBeamHost& host, RtcDevice* device, QObject* parent = nullptr);
    ~FileBeams() override;
    static FileBeams& instance();

    // "f" and 15 lower-case hexadecimal digits from the secure random source.
    static QString newBeamId();
    static bool isBeamId(const QString& text);

    // Operations; none throws.
    QCoro::Task<> beam(QString text, QString chatKey, std::optional<QString> mime, QString name, QString path,
                       std::optional<ChatLine> replyTo, qint64 size);
    void take(const CallSignal& signal, qint64 fromUserId);
    QCoro::Task<> accept();
    QCoro::Task<> decline();
    QCoro::Task<> cancel();
    void dismiss();

    BeamPhase phase() const { return phase_; }
    bool underWay() const { return phase_ != BeamPhase::idle && phase_ != BeamPhase::ended; }
    bool sending() const { return sending_; }
    qint64 peerUserId() const { return peerUserId_; }
    QString peerName() const;
    const std::optional<QString>& beamId() const { return beamId_; }
    const QString& name() const { return name_; }
    qint64 size() const { return size_; }
    const QString& mime() const { return mime_; }
    qint64 doneBytes() const { return doneBytes_; }
    std::optional<double> progress() const;
    const std::optional<QString>& keptPath() const { return keptPath_; }
    const std::optional<QString>& tempPath() const { return part_.path(); }

Q_SIGNALS:
    void changed();
    // A short notice to show (the beam banner).
    void said(const QString& text);
    // A received offer started to ring (the beam dialog opens).
    void offerRang();

private:
    void notify() { Q_EMIT changed(); }
    void sendSignal(CallSignal signal, qint64 toUserId = 0);
    QCoro::Task<> sendSignalNow(CallSignal signal, qint64 toUserId = 0);
    void begin(qint64 peerUserId, const QString& label, const QString& beamId, bool sending);
    void startTimer(std::chrono::milliseconds after, std::function<void()> fire);
    QCoro::Task<> openConnection();
    // The connection opened and the offer sent; false when the beam moved on meanwhile.
    QCoro::Task<bool> sendOffer(QString id);
    // The connection opened on their offer and the answer sent; false when the beam moved on.
    QCoro::Task<bool> sendAnswer(QString id);
    void linkedUp();
    void linkFailed();
    void startConnectWait();

    void offered(const CallSignal& signal, qint64 fromUserId);
    QCoro::Task<> answered(CallSignal signal);
    void byeHeard(const CallSignal& signal);

    QCoro::Task<> sendBytes();
    void progressNotice();
    void receiveBytes();
    void heardText(const QString& text);
    void heardBytes(const QByteArray& bytes);
    QCoro::Task<> finishReceiver();
    void finishSender();

    void fail(const QString& text, bool bye, bool removeLine);
    void end(bool removeLine);
    // Where a kept copy of `name` goes, in "chat_beams" (made when missing).
    QString keptPathFor(const QString& name) const;

    FileBeamHost& host_;
    BeamPhase phase_ = BeamPhase::idle;
    qint64 peerUserId_ = 0;
    QString peerLabel_;
    std::optional<QString> beamId_;
    bool sending_ = false;
    QString name_;
    qint64 size_ = 0;
    QString mime_;
    qint64 doneBytes_ = 0;
    QString theirOffer_;
    std::optional<QString> tryKind_;
    std::optional<QString> chatKey_;
    std::optional<QString> lineId_;
    std::optional<QString> keptPath_;
    // The receiver writes into part_.
    BeamPart part_;
    Timer timer_;
    double shownProgress_ = -1;
    BeamLink link_;
    BeamSender sender_;
};

// The words for a file too big for a chat, shared by the attach checks and the beam question:
// `what` and " over 50 MB, too big for a chat."; with direct, the offer to send it phone to
// phone follows.
QString overFiftyMb(const QString& what, bool direct = false);

// What the beam engine needs of the rest of the app: the chat that carries its signals and
// holds its lines, the call engine, the relays and the folders.
class FileBeamHost {
public:
    // Seals one signal for a member and posts its pieces; throws when that fails.
    virtual QCoro::Task<> send(CallSignal signal, qint64 toUserId) = 0;
    virtual bool callUnderWay() const = 0;
    // The chat engine's quick poll: an interval, or none for its own pace.
    virtual void quickPoll(std::optional<std::chrono::milliseconds> every) = 0;
    virtual QCoro::Task<std::vector<RtcIceServer>> relayServers() = 0;
    virtual QStringList stunServers() const = 0;
    // The friend of a one-to-one chat; none for a group or a chat that does not exist.
    virtual std::optional<FileBeams::Friend> friendOf(const QString& chatKey) const = 0;
    // The name shown for a member: their chat's name, else their friends-list label.
    virtual QString nameOf(qint64 userId) const = 0;
    // The sender's line: added, marked sent, removed here.
    virtual void addLine(const QString& chatKey, const ChatLine& line) = 0;
    virtual void markSent(const QString& chatKey, const QString& lineId) = 0;
    virtual void removeLine(const QString& chatKey, const QString& lineId) = 0;
    // The receiver's line, into the chat with the sender (made when missing).
    virtual void addReceived(qint64 fromUserId, ChatLine line) = 0;
    // The private temporary folder, and the folder that holds "chat_beams".
    virtual QString temporaryFolder() const = 0;
    virtual QString supportFolder() const = 0;
    // Moves a finished file into "chat_beams" by a rename (BeamPart::rename); false when it
    // cannot (another file system), and the file is then copied off the UI loop.
    virtual bool moveFile(const QString& from, const QString& to) = 0;

protected:
    ~FileBeamHost() = default;
};

}  // namespace velto

/*
 * Sends one file at a time straight to one person over a data channel, and receives one the same
 * way. The sender goes through offering, connecting and transferring, the receiver through
 * ringing, connecting and transferring, and end() closes both paths. Signals arrive through
 * take(); the link's connected signal starts the bytes. Nearly everything waits, so each step
 * remembers the beam's id and compares it and the phase again after waiting, because the beam may
 * have ended or another may have begun. A sender counts as finished only when the receiver's
 * "done" comes back.
 */
#include "chat_advanced/src/calls/file_beams.h"

#include "chat_advanced/src/calls/beam_files.h"
#include "chat_advanced/src/calls/call_tries.h"
#include "chat_simple/src/models/chat_reply.h"
#include "media/src/media_names.h"
#include "platform/src/json.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timestamp.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <stdexcept>
#include <utility>

namespace velto {

namespace {

constexpr std::chrono::seconds relayWait{3};

QString quoted(const QString& text) { return QStringLiteral("\"") + text + QStringLiteral("\""); }

// The sender's own line of a beam while it goes, the copy kept in "chat_beams" its attachment.
ChatLine sendingLine(const QString& lineId, const QString& text, const std::optional<ChatLine>& replyTo,
                     const ChatAttachment& kept) {
    ChatLine line;
    line.id = lineId;
    line.text = text;
    line.at = Clock::nowUtc();
    line.fromMe = true;
    line.status = ChatStatus::sending;
    if (replyTo) line.replyTo = ChatReply::of(*replyTo);
    line.attachment = kept;
    return line;
}

// The reasons in use are done, declined, cancel, timeout and failed. byeHeard() on the other side
// turns them into words and reads one it doesn't know as a dropped connection.
CallSignal byeOf(const QString& beamId, const QString& reason) {
    CallSignal bye = CallSignal::of(beamId, QStringLiteral("file-bye"));
    bye.reason = reason;
    return bye;
}

}  // namespace

FileBeams::FileBeams(FileBeamHost& host, RtcDevice* device, QObject* parent)
    : QObject(parent), host_(host), link_(device, this), sender_(this) {
    // Direct connections run the handlers inside the link's own emit, so the phase has already
    // moved on when the emit returns.
    connect(&link_, &BeamLink::connected, this, &FileBeams::linkedUp, Qt::DirectConnection);
    connect(&link_, &BeamLink::failed, this, &FileBeams::linkFailed, Qt::DirectConnection);
}

// The link closes its connection and channels after the files are let go.
FileBeams::~FileBeams() {
    sender_.close();
    part_.drop();
}

QString FileBeams::newBeamId() {
    QString id = QStringLiteral("f");
    // With the leading "f" this makes 16 characters, the form isBeamId() asks of an offer from the
    // other side.
    for (int i = 0; i < 15; ++i) id.append(QString::number(QRandomGenerator::system()->bounded(16), 16));
    return id;
}

bool FileBeams::isBeamId(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^f[0-9a-f]{15}$"));
    return form.match(text).hasMatch();
}

QString FileBeams::peerName() const {
    if (!peerLabel_.isEmpty()) return peerLabel_;
    return host_.nameOf(peerUserId_);
}

std::optional<double> FileBeams::progress() const {
    // A size of 0 means not known, so there is no share to show. Otherwise 25 of 100 bytes gives
    // 0.25.
    if (size_ <= 0) return std::nullopt;
    return std::clamp(double(doneBytes_) / double(size_), 0.0, 1.0);
}

QCoro::Task<> FileBeams::sendSignalNow(CallSignal signal, qint64 toUserId) {
    // Without an explicit receiver the signal goes to the beam's peer. Failures are only logged,
    // so callers can await this without a try block, and a lost signal does not stop the beam.
    const qint64 to = toUserId > 0 ? toUserId : peerUserId_;
    if (to <= 0) co_return;
    try {
        auto sending = host_.send(std::move(signal), to);
        co_await sending;
    } catch (...) {
        debugLine(QStringLiteral("beam signal: ") + errorText(std::current_exception()));
    }
}

void FileBeams::sendSignal(CallSignal signal, qint64 toUserId) {
    startTask(QStringLiteral("beam signal"), sendSignalNow(std::move(signal), toUserId));
}

// Wipes everything the previous beam left, so it may be called only when none is under way. It
// doesn't touch the phase: the caller sets offering or ringing right after it.
void FileBeams::begin(qint64 peerUserId, const QString& label, const QString& beamId, bool sending) {
    peerUserId_ = peerUserId;
    peerLabel_ = label;
    beamId_ = beamId;
    sending_ = sending;
    name_.clear();
    mime_.clear();
    theirOffer_.clear();
    size_ = 0;
    doneBytes_ = 0;
    // Below any real share, so that the first progress notice is shown.
    shownProgress_ = -1;
    tryKind_.reset();
    chatKey_.reset();
    lineId_.reset();
    keptPath_.reset();
    part_.forget();
    sender_.close();
    link_.forget();
    timer_.cancel();
    host_.quickPoll(std::chrono::milliseconds(pollWhileBeaming));
}

void FileBeams::startTimer(std::chrono::milliseconds after, std::function<void()> fire) {
    // The beam has this one timer for the waits for ringing, answer, connection and confirmation,
    // which follow one another. Each callback still checks the phase and the id before acting.
    timer_ = Timer::singleShot(after, std::move(fire), this);
}

QString FileBeams::keptPathFor(const QString& name) const {
    return BeamFiles::keptPathFor(host_.supportFolder(), name);
}

// Sending.

QCoro::Task<> FileBeams::beam(QString text, QString chatKey, std::optional<QString> mime, QString name, QString path,
                              std::optional<ChatLine> replyTo, qint64 size) {
    // All refusals come before begin(), which would otherwise wipe the beam already running.
    const std::optional<Friend> peer = host_.friendOf(chatKey);
    QString refusal;
    if (!peer || peer->userId <= 0) refusal = QStringLiteral("Files over 50 MB go by direct connection to one person only.");
    else if (underWay()) refusal = QStringLiteral("Finish the file you are already sending first.");
    else if (host_.callUnderWay())
        refusal = QStringLiteral("Finish your call first, then send the file by direct connection.");
    if (!refusal.isEmpty()) {
        Q_EMIT said(refusal);
        co_return;
    }
    begin(peer->userId, peer->name, newBeamId(), true);
    const QString id = *beamId_;
    name_ = name;
    size_ = size;
    mime_ = mime && !mime->isEmpty() ? *mime : mimeFor(name);
    chatKey_ = chatKey;
    // Set before the copying starts, so a second beam() in the meantime is refused by underWay().
    phase_ = BeamPhase::offering;
    notify();

    try {
        const QString kept = keptPathFor(name);
        // The bytes are later read from this copy, so the file the member picked may change or
        // vanish while the other side decides.
        auto copying = guarded(this, BeamFiles::copyOffLoop(path, kept));
        co_await copying;
        // Cancelled while it copied: the copy goes too.
        if (beamId_ != id || phase_ != BeamPhase::offering) {
            QFile::remove(kept);
            co_return;
        }
        keptPath_ = kept;
    } catch (const std::exception& error) {
        // No line has been added and no offer sent yet, so there is neither a line to remove nor a
        // peer to tell.
        if (beamId_ == id)
            fail(QStringLiteral("Could not read ") + quoted(name) + QStringLiteral(": ") + QString::fromUtf8(error.what()), false,
                 false);
        co_return;
    }

    // From here on the chat shows the beam, and a failure has to take this line away again.
    lineId_ = QStringLiteral("beam-") + id;
    const ChatAttachment kept{BeamFiles::kindOf(mime_, name_), name_, mime_, size_, *keptPath_, true, std::nullopt, QString()};
    host_.addLine(chatKey, sendingLine(*lineId_, text, replyTo, kept));

    auto offering = attempt(sendOffer(id));
    const Attempt<bool> offered = co_await offering;
    if (!offered) {
        if (beamId_ == id) fail(QStringLiteral("Could not start the direct connection: ") + errorText(offered.failure()), false, true);
        co_return;
    }
    // False means the beam ended or was replaced while the offer was being made, and whatever
    // ended it has already tidied up.
    if (!*offered) co_return;

    Q_EMIT said(QStringLiteral("Offering ") + quoted(name_) + QStringLiteral(" to ") + peerName() +
        QStringLiteral(" by direct connection\u2026"));
    startTimer(answerWait, [this, id] {
        if (phase_ != BeamPhase::offering || beamId_ != id) return;
        // This bye carries its own reason, so fail() is told not to send a second one.
        // linkFailed() and startConnectWait() do the same.
        sendSignal(byeOf(beamId_.value_or(QString()), QStringLiteral("timeout")));
        fail(peerName() + QStringLiteral(" did not answer. They need to be online to receive a file by direct connection."),
             false, true);
    });
}

QCoro::Task<bool> FileBeams::sendOffer(QString id) {
    auto opening = guarded(this, openConnection());
    co_await opening;
    link_.announce();
    auto making = guarded(this, link_.connection().createOffer(RtcOfferOptions{}));
    const RtcSessionDescription offer = co_await making;
    auto gathering = guarded(this, link_.gatherOn(offer));
    // Gathering finishes before the offer is sent, because take() knows no signal that could bring
    // further candidates later.
    const QString sdp = co_await gathering;
    if (phase_ != BeamPhase::offering || beamId_ != id) co_return false;
    CallSignal signal = CallSignal::of(id, QStringLiteral("file-offer"), sdp);
    signal.fileName = name_;
    signal.fileSize = size_;
    signal.fileMime = mime_;
    sendSignal(signal);
    co_return true;
}

QCoro::Task<> FileBeams::openConnection() {
    std::vector<RtcIceServer> relays;
    auto asking = attempt([&] { return guarded(this, withTimeLimit(host_.relayServers(), std::chrono::milliseconds(relayWait))); });
    // No relay servers in time: the direct ways alone.
    if (Attempt<std::vector<RtcIceServer>> asked = co_await asking) relays = std::move(*asked);
    RtcConfiguration configuration;
    if (QStringList stun = host_.stunServers(); !stun.isEmpty()) configuration.iceServers.push_back(RtcIceServer{std::move(stun), {}, {}});
    for (auto& relay : relays) configuration.iceServers.push_back(std::move(relay));
    link_.open(std::move(configuration));
}

void FileBeams::linkFailed() {
    if (!underWay()) return;
    sendSignal(byeOf(beamId_.value_or(QString()), QStringLiteral("failed")));
    fail(QStringLiteral("Couldn't connect to ") + peerName() + QStringLiteral(" directly. Try on Wi-Fi."), false, true);
}

void FileBeams::linkedUp() {
    timer_.cancel();
    // A link that comes up after the beam ended, or a second connected signal, starts nothing.
    if (phase_ != BeamPhase::connecting) return;
    phase_ = BeamPhase::transferring;
    notify();
    if (sending_) {
        startTask(QStringLiteral("beam use"), link_.sayUse());
        startTask(QStringLiteral("beam send"), sendBytes());
    } else {
        receiveBytes();
    }
}

void FileBeams::startConnectWait() {
    const QString id = beamId_.value_or(QString());
    startTimer(connectWait, [this, id] {
        if (phase_ != BeamPhase::connecting || beamId_ != id) return;
        sendSignal(byeOf(beamId_.value_or(QString()), QStringLiteral("failed")));
        fail(QStringLiteral("Couldn't connect to ") + peerName() + QStringLiteral(" directly. Try on Wi-Fi."), false, true);
    });
}

QCoro::Task<> FileBeams::answered(CallSignal signal) {
    // The peer has answered, so the answer's time limit must not fire while the connection is
    // being made.
    timer_.cancel();
    phase_ = BeamPhase::connecting;
    notify();
    const QString id = *beamId_;
    auto setting = attempt([&] {
        const QString sdp = CallTries::pick(signal.sdp, tryKind_);
        return guarded(this, link_.connection().setRemoteDescription(RtcSessionDescription{QStringLiteral("answer"), sdp}));
    });
    if (const Attempt<> set = co_await setting; !set) {
        if (beamId_ == id && underWay()) fail(QStringLiteral("Could not connect: ") + errorText(set.failure()), true, true);
        co_return;
    }
    // The link can come up while the description is being set. linkedUp() has then already moved
    // the phase on, and there is nothing left to wait for.
    if (beamId_ == id && phase_ == BeamPhase::connecting && !link_.linked()) startConnectWait();
}

void FileBeams::progressNotice() {
    const double p = progress().value_or(0);
    // Shown in steps of at least one percent, so that not every chunk redraws. With 0.20 shown of
    // 1,000,000 bytes, 205,000 stays quiet and 215,000 is shown; the start and the end are shown
    // regardless.
    if (p >= shownProgress_ + 0.01 || p >= 1 || doneBytes_ == 0) {
        shownProgress_ = p;
        notify();
    }
}

QCoro::Task<> FileBeams::sendBytes() {
    const QString id = *beamId_;
    const auto transferring = [this] { return phase_ == BeamPhase::transferring; };
    // The condition lets the wait end early when the transfer does, so a missing channel is a
    // failure only if the phase still holds.
    auto waiting = guarded(this, link_.waitForChannel(transferring));
    const std::shared_ptr<BeamChannel> channel = co_await waiting;
    if (beamId_ != id || phase_ != BeamPhase::transferring) co_return;
    if (!channel) {
        fail(QStringLiteral("The direct connection had no data channel."), true, true);
        co_return;
    }
    Json header = Json::object();
    header["name"] = name_.toStdString();
    header["mime"] = mime_.toStdString();
    header["size"] = size_;
    const auto current = [this, id] { return beamId_ == id && phase_ == BeamPhase::transferring; };
    const auto counted = [this](qint64 bytes) {
        doneBytes_ += bytes;
        progressNotice();
    };
    auto sending = attempt(sender_.send(channel, header, keptPath_.value_or(QString()), current, transferring, counted));
    const Attempt<bool> sent = co_await sending;
    if (!sent) {
        // Closed only for its own beam: after the wait the sender may already be reading the file
        // of a newer one.
        if (beamId_ == id) sender_.close();
        if (beamId_ == id && underWay()) fail(QStringLiteral("The transfer dropped: ") + errorText(sent.failure()), true, true);
        co_return;
    }
    if (!*sent || beamId_ != id) co_return;
    sender_.close();
    if (phase_ != BeamPhase::transferring) co_return;
    notify();
    // All bytes are handed over, but the line stays "sending" until the receiver's "done" reaches
    // finishSender(). Without this limit a peer that vanished now would leave the beam open.
    startTimer(doneWait, [this, id] {
        if (phase_ != BeamPhase::transferring || beamId_ != id || !sending_) return;
        fail(peerName() + QStringLiteral(" did not confirm the file."), true, true);
    });
}

void FileBeams::finishSender() {
    if (!sending_ || !underWay()) return;
    if (chatKey_ && lineId_) host_.markSent(*chatKey_, *lineId_);
    Q_EMIT said(quoted(name_) + QStringLiteral(" was sent to ") + peerName() + QStringLiteral(" by direct connection."));
    // The line and the kept copy stay, as the copy is now the attachment of the sent message.
    end(false);
}

// Receiving.

void FileBeams::offered(const CallSignal& signal, qint64 fromUserId) {
    if (!underWay() && !host_.callUnderWay()) {
        // The id becomes part of a file name: only the form this engine makes.
        if (!isBeamId(signal.call)) return;
        begin(fromUserId, host_.nameOf(fromUserId), signal.call, false);
        theirOffer_ = signal.sdp;
        name_ = signal.fileName.value_or(QStringLiteral("file"));
        // A missing or negative size becomes 0, which leaves it to the transfer's header to give
        // one.
        size_ = std::max<qint64>(0, signal.fileSize.value_or(0));
        mime_ = signal.fileMime.value_or(mimeFor(name_));
        phase_ = BeamPhase::ringing;
        notify();
        Q_EMIT offerRang();
        const QString id = signal.call;
        startTimer(ringWait, [this, id] {
            // Ends quietly and without a bye, since the offering side has its own time limit for
            // the answer.
            if (phase_ == BeamPhase::ringing && beamId_ == id) end(false);
        });
        return;
    }
    // A repeat of the offer already being handled is ignored. Any other offer is turned down at
    // once, so its sender need not wait for the time limit.
    if (beamId_ == signal.call && fromUserId == peerUserId_) return;
    sendSignal(byeOf(signal.call, QStringLiteral("cancel")), fromUserId);
}

QCoro::Task<> FileBeams::accept() {
    if (phase_ != BeamPhase::ringing) co_return;
    timer_.cancel();
    // Changed before the first wait, so a second accept() returns at the phase check above.
    phase_ = BeamPhase::connecting;
    notify();
    const QString id = *beamId_;
    auto answering = attempt(sendAnswer(id));
    const Attempt<bool> answered = co_await answering;
    if (!answered) {
        if (beamId_ == id && underWay()) fail(QStringLiteral("Could not accept the file: ") + errorText(answered.failure()), true, false);
        co_return;
    }
    if (*answered && !link_.linked()) startConnectWait();
}

QCoro::Task<bool> FileBeams::sendAnswer(QString id) {
    auto opening = guarded(this, openConnection());
    co_await opening;
    // pick() runs before the wrap() below because both work with tryKind_, which ties the answer
    // to the chosen part of the offer. The remote offer must also be set before an answer can be
    // created.
    const QString sdp = CallTries::pick(theirOffer_, tryKind_);
    auto setting = guarded(this, link_.connection().setRemoteDescription(RtcSessionDescription{QStringLiteral("offer"), sdp}));
    co_await setting;
    auto making = guarded(this, link_.connection().createAnswer());
    const RtcSessionDescription answer = co_await making;
    auto gathering = guarded(this, link_.gatherOn(answer));
    const QString mine = co_await gathering;
    if (beamId_ != id || phase_ != BeamPhase::connecting) co_return false;
    sendSignal(CallSignal::of(id, QStringLiteral("file-answer"), CallTries::wrap(mine, tryKind_)));
    co_return true;
}

QCoro::Task<> FileBeams::decline() {
    if (phase_ != BeamPhase::ringing) co_return;
    auto sending = guarded(this, sendSignalNow(byeOf(beamId_.value_or(QString()), QStringLiteral("declined"))));
    co_await sending;
    // The ring limit or the sender's own bye may have ended the beam while this one was being
    // sent.
    if (phase_ == BeamPhase::ringing) end(false);
}

void FileBeams::receiveBytes() {
    const QString id = *beamId_;
    // The lambda captures nothing and takes its values as parameters, because a coroutine copies
    // those into its frame, while captures would be gone with the temporary lambda.
    startTask(QStringLiteral("beam receive"), [](FileBeams* self, QString id) -> QCoro::Task<> {
        auto waiting = guarded(self, self->link_.waitForChannel([self] { return self->phase_ == BeamPhase::transferring; }));
        const std::shared_ptr<BeamChannel> channel = co_await waiting;
        if (self->beamId_ != id || self->phase_ != BeamPhase::transferring) co_return;
        if (!channel) {
            self->fail(QStringLiteral("The direct connection had no data channel."), true, false);
            co_return;
        }
        const QString folder = self->host_.temporaryFolder();
        if (const std::optional<QString> why = self->part_.open(folder, id, self->name_)) {
            self->fail(QStringLiteral("Could not open a place for the file: ") + *why, true, false);
            co_return;
        }
        // The handlers are set only once the part file is open, since heardBytes() drops whatever
        // comes before that.
        channel->setOnText([self](const QString& text) { self->heardText(text); });
        channel->setOnBinary([self](const QByteArray& bytes) { self->heardBytes(bytes); });
    }(this, id));
}

void FileBeams::heardText(const QString& text) {
    const std::optional<Json> parsed = json::parse(text.toUtf8());
    if (!parsed || !parsed->is_object()) return;
    // Two kinds of text travel on the channel: the header before the bytes and "done" after them.
    // Text that is no JSON object is ignored.
    if (json::flag(*parsed, "done")) {
        startTask(QStringLiteral("beam finish"), finishReceiver());
        return;
    }
    // The size the member accepted holds; a header may give it only when the offer had none.
    if (const std::optional<qint64> size = json::integer(*parsed, "size"); size && size_ == 0) size_ = std::max<qint64>(0, *size);
    if (const std::optional<QString> name = json::optionalText(*parsed, "name")) name_ = *name;
    if (const std::optional<QString> mime = json::optionalText(*parsed, "mime")) mime_ = *mime;
    notify();
}

void FileBeams::heardBytes(const QByteArray& bytes) {
    if (!part_.isOpen() || phase_ != BeamPhase::transferring) return;
    // Checked before writing, so the part file does not grow past the size. With 90 of 100 bytes
    // received, a chunk of 10 fits and one of 20 ends the beam.
    if (doneBytes_ + bytes.size() > size_) {
        fail(QStringLiteral("More than the ") + QString::number(size_) + QStringLiteral(" bytes announced of ") + quoted(name_) +
                 QStringLiteral(" arrived."),
             true, false);
        return;
    }
    if (const std::optional<QString> why = part_.write(bytes)) {
        fail(QStringLiteral("The transfer dropped: ") + *why, true, false);
        return;
    }
    doneBytes_ += bytes.size();
    progressNotice();
}

QCoro::Task<> FileBeams::finishReceiver() {
    if (phase_ != BeamPhase::transferring || sending_) co_return;
    // Closed before the count is judged and the file moved, as nothing may be written to it any
    // more.
    part_.close();
    if (!part_.path() || doneBytes_ != size_) {
        fail(QStringLiteral("Only ") + QString::number(doneBytes_) + QStringLiteral(" of ") + QString::number(size_) +
                 QStringLiteral(" bytes of ") + quoted(name_) + QStringLiteral(" arrived."),
             true, false);
        co_return;
    }
    const QString id = *beamId_;
    QString kept;
    try {
        kept = keptPathFor(name_);
        QFile::remove(kept);
        // The finished ".part" file becomes the kept one; across file systems it is copied.
        auto moving = guarded(this, part_.moveTo(kept, [this](const QString& from, const QString& to) { return host_.moveFile(from, to); }));
        co_await moving;
        // Cancelled during the move: no chat line will point to the file, so it is removed again.
        if (beamId_ != id || phase_ != BeamPhase::transferring) {
            QFile::remove(kept);
            co_return;
        }
    } catch (const std::exception& error) {
        if (beamId_ == id)
            fail(QStringLiteral("Could not save ") + quoted(name_) + QStringLiteral(": ") + QString::fromUtf8(error.what()), true,
                 false);
        co_return;
    }
    part_.drop();
    ChatLine line;
    line.id = QStringLiteral("beam-") + *beamId_;
    line.at = Clock::nowUtc();
    line.fromMe = false;
    line.status = ChatStatus::sent;
    line.attachment = ChatAttachment{BeamFiles::kindOf(mime_, name_), name_, mime_, size_, kept, true, std::nullopt, QString()};
    // The line is added before "done" is sent, so the sender hears of success only when the file
    // is saved and in the chat.
    host_.addReceived(peerUserId_, line);
    Q_EMIT said(quoted(name_) + QStringLiteral(" arrived from ") + peerName() + QStringLiteral(" by direct connection."));
    auto sending = guarded(this, sendSignalNow(byeOf(beamId_.value_or(QString()), QStringLiteral("done"))));
    co_await sending;
    if (beamId_ == id) end(false);
}

// Both sides.

void FileBeams::take(const CallSignal& signal, qint64 fromUserId) {
    // An offer is handled before the peer check below, as it is what names the peer of a new beam.
    if (signal.type == QLatin1String("file-offer")) {
        offered(signal, fromUserId);
        return;
    }
    // Only the beam's peer speaks for it.
    if (!beamId_ || signal.call != *beamId_ || fromUserId != peerUserId_) return;
    if (signal.type == QLatin1String("file-answer")) {
        // Only a standing offer can be answered; once answered() has moved on to connecting, a
        // repeated answer is dropped.
        if (phase_ == BeamPhase::offering && sending_) startTask(QStringLiteral("beam answer"), answered(signal));
    } else if (signal.type == QLatin1String("file-bye")) {
        byeHeard(signal);
    }
}

void FileBeams::byeHeard(const CallSignal& signal) {
    if (!underWay()) return;
    if (signal.reason == QLatin1String("done")) {
        // Only a sender can be told "done"; a receiver ignores it and goes on.
        if (sending_) finishSender();
        return;
    }
    QString text;
    if (signal.reason == QLatin1String("declined")) text = peerName() + QStringLiteral(" declined the file.");
    else if (signal.reason == QLatin1String("cancel")) text = peerName() + QStringLiteral(" cancelled the transfer.");
    else if (signal.reason == QLatin1String("timeout")) text = peerName() + QStringLiteral(" did not answer.");
    else
        text = QStringLiteral("The direct connection to ") + peerName() + QStringLiteral(" dropped before the file finished.");
    // The other side has already ended, so no bye goes back.
    fail(text, false, true);
}

QCoro::Task<> FileBeams::cancel() {
    if (!underWay()) co_return;
    const QString id = *beamId_;
    auto sending = guarded(this, sendSignalNow(byeOf(beamId_.value_or(QString()), QStringLiteral("cancel"))));
    co_await sending;
    // The beam may have finished or failed while the bye was on its way; its own ending then
    // stands and nothing is said of a cancel.
    if (beamId_ != id || !underWay()) co_return;
    Q_EMIT said((sending_ ? QStringLiteral("You cancelled sending ") : QStringLiteral("You cancelled receiving ")) + quoted(name_) +
        u'.');
    end(true);
}

void FileBeams::dismiss() {
    // An ended beam keeps its id and details until it is dismissed or begin() overwrites them.
    if (phase_ != BeamPhase::ended) return;
    phase_ = BeamPhase::idle;
    beamId_.reset();
    notify();
}

void FileBeams::fail(const QString& text, bool bye, bool removeLine) {
    // Several paths can report the same breakdown; the first one ends the beam, and this check
    // silences the rest. `bye` is for failures the peer has not been told of.
    if (!underWay()) return;
    if (bye && beamId_) sendSignal(byeOf(beamId_.value_or(QString()), QStringLiteral("failed")));
    Q_EMIT said(text);
    end(removeLine);
}

void FileBeams::end(bool removeLine) {
    if (!underWay()) return;
    timer_.cancel();
    // Set before the link is closed, so a failure signalled by the closing finds nothing under
    // way.
    phase_ = BeamPhase::ended;
    link_.closeSoon();
    // Quick polling also serves calls, so it is left on while one is under way.
    if (!host_.callUnderWay()) host_.quickPoll(std::nullopt);
    notify();
    sender_.close();
    part_.drop();
    // Only a sender has a line and a kept copy to take back. The copy is removed after
    // sender_.close(), when it is no longer being read.
    if (removeLine && sending_) {
        if (chatKey_ && lineId_) host_.removeLine(*chatKey_, *lineId_);
        if (keptPath_) QFile::remove(*keptPath_);
    }
}

QString overFiftyMb(const QString& what, bool direct) {
    QString text = what + QStringLiteral(" over 50 MB, too big for a chat.");
    if (direct) text += QStringLiteral(" Send it directly to their phone instead? They must be online and accept.");
    return text;
}

}  // namespace velto

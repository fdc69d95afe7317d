/*
 * Wraps a plain link in an encrypted one after each side has sent one public key. Incoming frames
 * go through arrive: the first completes the waiting handshake, those that come before the cipher
 * exists are held, and the rest are opened at once. start sets the cipher and then opens the held
 * frames in order. The sending methods drop everything until then, so the handshake writes its own
 * frames straight to plain_. Signals and completions may destroy the link in the middle of a call,
 * so methods that go on afterwards check a QPointer first.
 */
#include "session_share/src/services/transport/secure_peer_link.h"

#include "platform/src/json.h"
#include "session_share/src/models/pairing_exception.h"
#include "session_share/src/models/wire_reader.h"
#include "toolkit_core/src/debug_line.h"

#include <QPointer>

namespace velto {

namespace {

const QString hubTimeout = QStringLiteral("The device that connected never said hello.");
const QString memberTimeout =
    QStringLiteral("The host did not answer. Their Velto app may need an update: sessions are encrypted now.");
const QString disconnected = QStringLiteral("The other device disconnected.");
const QString olderApp = QStringLiteral("A device with an older Velto app tried to join.");
const QString notLocked = QStringLiteral("The other device did not lock the link. Update Velto on both.");
const QString badKey = QStringLiteral("The other device sent a key that does not work.");
const QString tampered = QStringLiteral("The link was tampered with or broke. Join again.");

// A sealed frame's "c" as the bytes the frame holds ("" when it has none), or none when it is no
// text, which does not open either.
std::optional<QByteArrayView> lockedBytes(const WireMessage& frame) {
    const Json* locked = json::member(frame.body, "c");
    if (!locked || locked->is_null()) return QByteArrayView();
    if (!locked->is_string()) return std::nullopt;
    const std::string& text = locked->get_ref<const std::string&>();
    // The view points into the frame's own string, so the frame must stay alive and unchanged
    // while the view is used.
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

// The plain link's closing may outlive the secure link that abandoned it.
QCoro::Task<> closeAndDrop(std::unique_ptr<PeerLink> link) {
    auto closing = link->close();
    co_await closing;
}

}  // namespace

SecurePeerLink::SecurePeerLink(std::unique_ptr<PeerLink> plain) : plain_(std::move(plain)) {
    connect(plain_.get(), &PeerLink::frameArrived, this, &SecurePeerLink::arrive);
    connect(plain_.get(), &PeerLink::errorArrived, this, &SecurePeerLink::plainFailed);
    connect(plain_.get(), &PeerLink::incomingEnded, this, &SecurePeerLink::plainEnded);
    // Connected first, so a frame delivered as soon as reading starts is not missed.
    plain_->startReading();
}

SecurePeerLink::~SecurePeerLink() {
    // A close still waiting on the plain link ends here, while this link is whole.
    closed_ = true;
    // Destroying plain_ can resume a close that waits on it; this flag keeps that close from
    // calling endIncoming during destruction.
    destroying_ = true;
    if (plain_) disconnect(plain_.get(), nullptr, this, nullptr);
    // Declared first, plain_ would otherwise be destroyed last, after the members that a resumed
    // close still reads.
    plain_.reset();
}

QCoro::Task<std::unique_ptr<SecurePeerLink>> SecurePeerLink::asHub(std::unique_ptr<PeerLink> link,
                                                                   QString sessionKey) {
    std::unique_ptr<SecurePeerLink> secure(new SecurePeerLink(std::move(link)));
    try {
        auto waiting = secure->firstFrame(hubTimeout);
        const WireMessage first = co_await waiting;
        if (first.type != WireType::keyx) {
            // The refusal goes out unsealed: no cipher exists yet, and a device that sent no key
            // could not open a sealed frame.
            secure->plain_->send(WireMessage::bye(encryptedReason));
            throw PairingException(olderApp);
        }
        const SessionHandshake handshake = SessionHandshake::start();
        // finish throws on a missing or unusable key, so the hub's key is sent only once the
        // member's has worked. The cipher is in place before that key leaves, ready for the
        // member's first sealed frame.
        secure->start(finish(handshake, first, true, sessionKey));
        secure->plain_->send(WireMessage::keyx(handshake.publicKey()));
    } catch (...) {
        secure->abandon();
        throw;
    }
    co_return std::move(secure);
}

QCoro::Task<std::unique_ptr<SecurePeerLink>> SecurePeerLink::asMember(std::unique_ptr<PeerLink> link,
                                                                      QString sessionKey) {
    std::unique_ptr<SecurePeerLink> secure(new SecurePeerLink(std::move(link)));
    try {
        const SessionHandshake handshake = SessionHandshake::start();
        secure->plain_->send(WireMessage::keyx(handshake.publicKey()));
        auto waiting = secure->firstFrame(memberTimeout);
        const WireMessage first = co_await waiting;
        // The type is not tested here as it is in asHub: finish turns any first frame that is not
        // a keyx into the notLocked error.
        secure->start(finish(handshake, first, false, sessionKey));
    } catch (...) {
        secure->abandon();
        throw;
    }
    co_return std::move(secure);
}

bool SecurePeerLink::isOpen() const { return !failed_ && !closed_ && plain_ && plain_->isOpen(); }

void SecurePeerLink::send(const WireMessage& frame) {
    // Tested before encoding to spare the work for a dropped frame; sendEncoded tests again
    // because it is also called directly.
    if (cipher_ && isOpen()) sendEncoded(frame.encodeUtf8());
}

void SecurePeerLink::sendText(const QString& text) {
    if (cipher_ && isOpen()) sendEncoded(text.toUtf8());
}

void SecurePeerLink::sendEncoded(const QByteArray& text) {
    if (!cipher_ || !isOpen()) return;
    try {
        // Sealed from the UTF-8 and sent as text, with no frame tree of the sealed text between.
        plain_->sendText(WireMessage::sealedText(cipher_->lockUtf8(text)));
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("session link: could not lock a frame: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> SecurePeerLink::close() {
    // A second call returns at once and does not wait for the first to finish.
    if (closed_) co_return;
    closed_ = true;
    // Sealing is synchronous: every frame sent before this call is already with the plain link.
    disconnect(plain_.get(), nullptr, this, nullptr);
    auto closing = plain_->close();
    co_await closing;
    // The plain link's signals are disconnected by now, so its end has to be passed on from here.
    if (!destroying_) endIncoming();
}

void SecurePeerLink::arrive(WireMessage& frame) {
    if (!first_.isCompleted()) {
        // The waiting handshake resumes inside this call and may drop this link: nothing after.
        first_.complete(std::move(frame));
        return;
    }
    if (!cipher_) {
        // If a key frame and a sealed frame both arrive before firstFrame begins to wait, the
        // first completes first_ and the second is held here until start.
        pending_.push_back(std::move(frame));
        return;
    }
    open(frame);
}

void SecurePeerLink::plainFailed(std::exception_ptr error) {
    QPointer<SecurePeerLink> self(this);
    // Before the first frame, the error also fails the handshake; later this call does nothing and
    // only the link's listeners hear of it.
    failFirst(error);
    if (self) addError(error);
}

void SecurePeerLink::plainEnded() {
    QPointer<SecurePeerLink> self(this);
    failFirst(std::make_exception_ptr(PairingException(disconnected)));
    // Openings run synchronously, so every frame that came before is passed on already.
    if (self) endIncoming();
}

void SecurePeerLink::failFirst(std::exception_ptr error) {
    // An error followed by the link's end comes here twice; the handshake keeps the first reason.
    if (!first_.isCompleted()) first_.fail(error);
}

QCoro::Task<WireMessage> SecurePeerLink::firstFrame(QString timeoutText) {
    std::optional<WireMessage> frame;
    try {
        auto waiting = first_.wait(firstFrameWait);
        frame = co_await waiting;
    } catch (const TimeoutException&) {
        // Only a timeout is reworded for the side that waited. An error set by failFirst passes
        // through unchanged to asHub or asMember, which abandon the link.
        throw PairingException(timeoutText);
    }
    if (frame->type == WireType::bye) {
        // A bye in place of a key ends the handshake. With encryptedReason as its reason, the
        // sentence reads "The other device ended the session: this session is encrypted: update
        // Velto to join it".
        if (!WireReader(*frame).has("reason")) throw PairingException(QStringLiteral("The other device ended the session."));
        const QString reason = json::text(frame->body, "reason");
        throw PairingException(QStringLiteral("The other device ended the session: ") + reason);
    }
    WireMessage first = *frame;
    co_return first;
}

SessionCipher SecurePeerLink::finish(const SessionHandshake& handshake, const WireMessage& frame, bool isHub,
                                     const QString& sessionKey) {
    // Stays empty for a frame of another type, a key that is no text and an empty key, which all
    // give notLocked. A key that is there but fails in the handshake gives badKey.
    QString peerKey;
    if (frame.type == WireType::keyx) {
        try {
            peerKey = WireReader(frame).publicKey();
        } catch (const WireFrameError&) {
            // A key that is no text is no key.
        }
    }
    if (peerKey.isEmpty()) throw PairingException(notLocked);
    try {
        return handshake.finish(isHub, sessionKey, peerKey);
    } catch (const std::exception&) {
        throw PairingException(badKey, std::current_exception());
    }
}

void SecurePeerLink::start(SessionCipher cipher) {
    // Set before any held frame is opened: open uses it unchecked, and a listener may answer at
    // once.
    cipher_ = std::move(cipher);
    QPointer<SecurePeerLink> self(this);
    // Moved to a local because a listener may destroy this link, and pending_ with it, during the
    // loop. After a frame that fails, open skips the others by its own check.
    auto pending = std::move(pending_);
    pending_.clear();
    for (const WireMessage& frame : pending) {
        open(frame);
        if (!self) return;
    }
}

void SecurePeerLink::open(const WireMessage& frame) {
    if (failed_ || closed_) return;
    // Stays empty when the frame is not sealed, its content is no text, it does not unlock, or the
    // unlocked text is no frame. Each of these ends the link, so an unsealed frame after the
    // handshake does too.
    std::optional<WireMessage> inner;
    if (frame.type == WireType::sealed)
        if (auto locked = lockedBytes(frame))
            if (auto bytes = cipher_->unlockUtf8(*locked)) inner = WireMessage::tryParseUtf8(*bytes);
    if (inner) {
        addFrame(std::move(*inner));
        return;
    }
    // Set before the error is told, so listeners already find the link closed and no later frame
    // is opened.
    failed_ = true;
    debugLine(QStringLiteral("session link: a frame did not open; ending the link"));
    QPointer<SecurePeerLink> self(this);
    addError(std::make_exception_ptr(PairingException(tampered)));
    if (self) startTask(QStringLiteral("session link"), close());
}

void SecurePeerLink::abandon() {
    closed_ = true;
    disconnect(plain_.get(), nullptr, this, nullptr);
    // The plain link moves into the closing task, since asHub and asMember destroy this object as
    // they rethrow. plain_ is null from here on, which is why isOpen tests it.
    startTask(QStringLiteral("session link"), closeAndDrop(std::move(plain_)));
    endIncoming();
}

}  // namespace velto

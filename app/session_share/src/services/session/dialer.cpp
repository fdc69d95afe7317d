#include "session_share/src/services/session/dialer.h"

#include "session_share/src/models/pairing_exception.h"
#include "session_share/src/models/relay_refusal.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

namespace velto {

namespace {

// The four octets of a dotted IPv4 address as texts, or none.
std::optional<QStringList> octets(const QString& address) {
    QStringList parts = address.split(u'.');
    if (parts.size() != 4) return std::nullopt;
    for (const QString& part : parts) {
        bool isNumber = false;
        part.toInt(&isNumber);
        if (!isNumber) return std::nullopt;
    }
    return parts;
}

QString sentenceOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const PairingException& pairing) {
        return pairing.sentence();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

std::optional<int> refusalCode(std::exception_ptr error, bool* isRefusal) {
    *isRefusal = false;
    try {
        std::rethrow_exception(PairingException::innermostCause(error));
    } catch (const RelayRefusal& refusal) {
        *isRefusal = true;
        return refusal.closeCode();
    } catch (...) {
        return std::nullopt;
    }
}

bool isPairingFailure(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const PairingException&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool isUnknownSession(std::exception_ptr error) {
    bool isRefusal = false;
    std::optional<int> code = refusalCode(error, &isRefusal);
    return isRefusal && code == RelayRefusal::unknownSession;
}

}  // namespace

Dialer::Dialer(Setup setup) : setup_(std::move(setup)) {}

QCoro::Task<bool> Dialer::sameNetworkAs(QString host) {
    if (host.isEmpty()) co_return false;
    std::optional<QStringList> hostOctets = octets(host);
    if (!hostOctets) co_return true;
    std::optional<QString> own;
    try {
        auto asking = withTimeLimit(setup_.lanAddress(), std::chrono::milliseconds(addressWait));
        own = co_await asking;
    } catch (...) {
        co_return true;
    }
    if (!own) co_return false;
    std::optional<QStringList> ownOctets = octets(*own);
    if (!ownOctets) co_return false;
    co_return ownOctets->mid(0, 3) == hostOctets->mid(0, 3);
}

void Dialer::connecting(const SessionPayload& code, const QString& text) {
    if (!reconnecting_) {
        setup_.showStep(text);
        return;
    }
    setup_.showStep(code.hostName.isEmpty() ? QStringLiteral("Reconnecting to the session…")
                                            : QStringLiteral("Reconnecting to ") + code.hostName +
                                                  QStringLiteral("’s session…"));
}

QCoro::Task<std::unique_ptr<PeerLink>> Dialer::joinRelay(SessionPayload code) {
    auto joining = setup_.relay->join(code, setup_.notice, setup_.ownRelayToken());
    std::unique_ptr<PeerLink> link = co_await joining;
    co_return link;
}

QCoro::Task<std::unique_ptr<PeerLink>> Dialer::dial(SessionPayload code) {
    const QString& name = code.hostName;
    const bool publicRoute = !code.publicHost.isEmpty() && code.publicHost != code.host;
    bool relayTried = false;
    std::exception_ptr relayError;

    if (code.relay) {
        auto checking = sameNetworkAs(code.host);
        if (!co_await checking) {
            relayTried = true;
            connecting(code, QStringLiteral("On another network — joining ") + name + QStringLiteral(" through the service"));
            try {
                auto joining = joinRelay(code);
                std::unique_ptr<PeerLink> link = co_await joining;
                co_return link;
            } catch (...) {
                relayError = std::current_exception();
            }
        }
    }

    try {
        auto connectingLan = setup_.lanConnect(code, publicRoute ? lanWaitBesidePublic : lanWait);
        std::unique_ptr<PeerLink> link = co_await connectingLan;
        co_return link;
    } catch (...) {
        if (!isPairingFailure(std::current_exception())) throw;
    }

    if (publicRoute) {
        connecting(code, QStringLiteral("Not on the same network — trying ") + name + QStringLiteral("’s internet address"));
        try {
            SessionPayload direct = code.copyWith({.host = code.publicHost, .publicHost = QString()});
            auto connectingPublic = setup_.lanConnect(direct, lanWait);
            std::unique_ptr<PeerLink> link = co_await connectingPublic;
            co_return link;
        } catch (...) {
            debugLine(QStringLiteral("session: internet address failed: ") + sentenceOf(std::current_exception()));
        }
    }

    if (!relayTried) {
        connecting(code, QStringLiteral("Trying through the service"));
        try {
            auto joining = joinRelay(code);
            std::unique_ptr<PeerLink> link = co_await joining;
            co_return link;
        } catch (...) {
            relayError = std::current_exception();
        }
    }

    if (!code.relay && isUnknownSession(relayError))
        throw PairingException(QStringLiteral("Could not reach ") + name +
                                   QStringLiteral(" on this network, and their session is not on the service (their "
                                                  "phone could not get online when it opened). Join the same Wi-Fi, "
                                                  "or ask them to check their internet and start a new session."),
                               relayError);
    throw PairingException(QStringLiteral("Could not reach ") + name +
                               QStringLiteral(" on this network or through the service (") + sentenceOf(relayError) +
                               QStringLiteral("). Check both phones are online, or that the session is still open, "
                                              "and try again."),
                           relayError);
}

bool Dialer::worthRetry(std::exception_ptr error) const {
    if (setup_.isClosed()) return false;
    if (!isPairingFailure(error)) return false;
    bool isRefusal = false;
    std::optional<int> code = refusalCode(error, &isRefusal);
    return !isRefusal || code == RelayRefusal::unknownSession;
}

QCoro::Task<std::unique_ptr<PeerLink>> Dialer::dialPatiently(SessionPayload code) {
    const Timestamp deadline = Clock::nowUtc().plusSeconds(patience.count());
    for (;;) {
        std::exception_ptr failure;
        try {
            auto dialing = dial(code);
            std::unique_ptr<PeerLink> link = co_await dialing;
            reconnecting_ = false;
            co_return link;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!worthRetry(failure) || Clock::nowUtc() > deadline) {
            reconnecting_ = false;
            if (worthRetry(failure) && isUnknownSession(failure))
                throw PairingException(code.hostName.isEmpty()
                                           ? QStringLiteral("That session ended. Ask the host for their new code.")
                                           : QStringLiteral("That session ended. Ask ") + code.hostName +
                                                 QStringLiteral(" for their new code."),
                                       failure);
            std::rethrow_exception(failure);
        }
        reconnecting_ = true;
        if (!setup_.isClosed()) connecting(code, QString());
        auto pause = delay(redialPause);
        co_await pause;
        if (setup_.isClosed()) {
            reconnecting_ = false;
            std::rethrow_exception(failure);
        }
    }
}

}  // namespace velto

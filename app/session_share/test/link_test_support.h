#pragma once
// What the link tests share: a reader that records what a link passes on, and the sentence of
// a caught failure; tasks are watched to their end as the account tests watch them.
#include "app/account/test/account_test_support.h"
#include "session_share/src/models/pairing_exception.h"
#include "session_share/src/services/transport/peer_link.h"

#include <QObject>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

namespace velto::testing_support {


// The sentence of a PairingException, else what() of the error.
inline QString sentenceOf(std::exception_ptr error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const PairingException& pairing) {
        return pairing.sentence();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

// Records what a link passes on, in order: "frame <encoded>", "error <sentence>", "end".
class LinkRecord : public QObject {
public:
    explicit LinkRecord(PeerLink& link) {
        connect(&link, &PeerLink::frameArrived, this, [this](const WireMessage& frame) {
            frames.append(frame);
            events.append(QStringLiteral("frame ") + frame.encode());
        });
        connect(&link, &PeerLink::errorArrived, this, [this](std::exception_ptr error) {
            events.append(QStringLiteral("error ") + sentenceOf(error));
        });
        connect(&link, &PeerLink::incomingEnded, this, [this] {
            ended = true;
            events.append(QStringLiteral("end"));
        });
        link.startReading();
    }

    QList<WireMessage> frames;
    QStringList events;
    bool ended = false;
};

}  // namespace velto::testing_support

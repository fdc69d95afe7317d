#pragma once
// What the link tests share: watching a task to its end without blocking the loop, a reader
// that records what a link passes on, and the sentence of a caught failure.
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

template <typename T>
struct TaskOutcome {
    bool done = false;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<> watchTaskInto(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome->value = true;
        } else {
            outcome->value = co_await task;
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

// Starts watching at once; the outcome fills in when the task ends.
template <typename T>
std::shared_ptr<TaskOutcome<T>> watchTask(QCoro::Task<T> task) {
    auto outcome = std::make_shared<TaskOutcome<T>>();
    watchTaskInto(std::move(task), outcome);
    return outcome;
}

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

#pragma once
// Turns a call signal into the "BWCALL1 " chat lines that carry it to one member (sealed end to
// end for their devices, cut into pieces) and back: feed() joins received pieces into the whole
// payload, open() unseals a payload into its signal. The call engine keeps one.
#include "chat_advanced/src/calls/call_piece.h"
#include "chat_advanced/src/calls/call_signal.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

namespace velto {

class MessageKeys;

class CallSignalCodec {
public:
    static constexpr qsizetype pieceSize = 3900;
    // Partly received payloads kept at most; a piece of a further one drops the oldest.
    static constexpr size_t maxHeaders = 16;

    // `prepare` readies a sealed text for `keys.open` (it may fetch a sender's keys).
    CallSignalCodec(MessageKeys& keys, std::function<QCoro::Task<>(Json value)> prepare);

    static bool isSignal(const QString& text) { return text.startsWith(CallPiece::prefix); }
    // The chat texts in order; throws when the signal cannot be sealed for that member.
    QCoro::Task<QStringList> encode(CallSignal signal, qint64 toUserId);
    // The whole payload when this text completed it.
    std::optional<QString> feed(const QString& text);
    // None for anything that cannot be opened or read, or that the sender did not seal.
    QCoro::Task<std::optional<CallSignal>> open(QString payload, qint64 fromUserId);

    // The header a signal's pieces go under.
    static QString headerOf(const CallSignal& signal);
    // The payload cut into chat texts under that header.
    static QStringList piecesOf(const QString& header, const QString& payload);
    size_t partlyReceived() const { return partial_.size(); }

private:
    struct Partial {
        QString header;
        std::vector<std::optional<QString>> pieces;
    };

    MessageKeys& keys_;
    std::function<QCoro::Task<>(Json)> prepare_;
    std::vector<Partial> partial_;  // oldest first
};

}  // namespace velto

/*
 * Carries signals through chat texts of limited size. encode dumps a signal to JSON, seals it for
 * the recipient and cuts the result into numbered pieces; on the other side feed collects pieces
 * until a payload is whole, and open unseals and parses it. Unfinished payloads wait in partial_,
 * the only state that changes between calls.
 */
#include "chat_advanced/src/calls/call_signal_codec.h"

#include "chat_simple/src/server/message_keys.h"

#include <algorithm>

namespace velto {

namespace {

const QString sealedPrefix = QStringLiteral("BWE2E1 ");

}  // namespace

CallSignalCodec::CallSignalCodec(MessageKeys& keys, std::function<QCoro::Task<>(Json value)> prepare)
    : keys_(keys), prepare_(std::move(prepare)) {}

// feed groups pieces by this header before any key is used. With call "7f", type "answer" and by
// "d2" it is "7f.answer.d2"; only is used when by is empty.
QString CallSignalCodec::headerOf(const CallSignal& signal) {
    QString header = signal.call + QLatin1Char('.') + signal.type;
    if (!signal.by.isEmpty()) header += QLatin1Char('.') + signal.by;
    else if (!signal.only.isEmpty()) header += QLatin1Char('.') + signal.only;
    return header;
}

QStringList CallSignalCodec::piecesOf(const QString& header, const QString& payload) {
    // Rounds up, and an empty payload still gives one piece. With a piece size of 1000, 2001
    // characters give (2001 + 999) / 1000 = 3 pieces, the last holding one character.
    const int count = int(std::max<qsizetype>(1, (payload.size() + pieceSize - 1) / pieceSize));
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        CallPiece piece;
        piece.header = header;
        piece.index = i + 1;
        piece.count = count;
        piece.piece = payload.mid(i * pieceSize, pieceSize);
        texts.append(piece.text());
    }
    return texts;
}

QCoro::Task<QStringList> CallSignalCodec::encode(CallSignal signal, qint64 toUserId) {
    const QString json = QString::fromUtf8(json::dump(signal.toJson()));
    const QString sealed = co_await keys_.lockFor(toUserId, json);
    // The prefix is cut off by its length and put back by open, so lockFor must return text that
    // begins with it. The second letter marks video or voice outside the seal; open skips it and
    // takes the value from the JSON.
    const QString payload = QStringLiteral("E") + (signal.video ? QLatin1Char('c') : QLatin1Char('v')) + sealed.mid(sealedPrefix.size());
    co_return piecesOf(headerOf(signal), payload);
}

// Pieces may come in any order, and a repeated one overwrites itself. One whose count differs from
// the first seen under its header is ignored. Beyond maxHeaders unfinished payloads, those begun
// earliest are dropped.
std::optional<QString> CallSignalCodec::feed(const QString& text) {
    const std::optional<CallPiece> piece = CallPiece::read(text);
    if (!piece) return std::nullopt;
    auto entry = std::find_if(partial_.begin(), partial_.end(), [&](const Partial& p) { return p.header == piece->header; });
    if (entry == partial_.end()) {
        partial_.push_back(Partial{piece->header, std::vector<std::optional<QString>>(size_t(piece->count))});
        entry = partial_.end() - 1;
    } else if (entry->pieces.size() != size_t(piece->count)) {
        return std::nullopt;
    }
    // Relies on CallPiece::read giving an index from 1 to count.
    entry->pieces[size_t(piece->index - 1)] = piece->piece;
    if (std::all_of(entry->pieces.begin(), entry->pieces.end(), [](const auto& part) { return part.has_value(); })) {
        QString payload;
        for (const auto& part : entry->pieces) payload += *part;
        // Removed once whole, so a later payload with the same header starts afresh.
        partial_.erase(entry);
        return payload;
    }
    while (partial_.size() > maxHeaders) partial_.erase(partial_.begin());
    return std::nullopt;
}

QCoro::Task<std::optional<CallSignal>> CallSignalCodec::open(QString payload, qint64 fromUserId) {
    if (payload.size() <= 2 || payload[0] != QLatin1Char('E')) co_return std::nullopt;
    const QString sealed = sealedPrefix + payload.mid(2);
    // A payload that cannot be readied (a sender's keys out of reach) is dropped like any unreadable one.
    bool prepared = true;
    try {
        // Must finish before keys_.open, which is not awaited and so can't wait for keys to
        // arrive.
        if (prepare_) co_await prepare_(json::fromText(sealed));
    } catch (...) {
        prepared = false;
    }
    if (!prepared) co_return std::nullopt;
    const QString opened = keys_.open(sealed, fromUserId);
    if (keys_.isUnreadable(opened)) co_return std::nullopt;
    const auto value = json::parse(opened.toUtf8());
    if (!value) co_return std::nullopt;
    co_return CallSignal::fromJson(*value);
}

}  // namespace velto

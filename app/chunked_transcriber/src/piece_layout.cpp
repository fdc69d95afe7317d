/*
 * Cuts a stretch of time into pieces of equal length, the last one ending exactly at the end.
 */
#include "chunked_transcriber/src/piece_layout.h"

#include <QtGlobal>

namespace velto {

namespace {
constexpr std::chrono::milliseconds shortestRest{5000};
}

std::vector<Piece> piecesOf(std::chrono::milliseconds from, std::chrono::milliseconds end,
                            std::chrono::milliseconds pieceLength) {
    std::vector<Piece> pieces;
    const std::chrono::milliseconds span = end - from;
    if (span <= std::chrono::milliseconds(0) || pieceLength <= std::chrono::milliseconds(0)) return pieces;
    qint64 count = (span.count() + pieceLength.count() - 1) / pieceLength.count();
    // With 30 s pieces, 62 s would leave a rest of 2 s, so it becomes 30 s and 32 s; 65 s keeps
    // three pieces.
    if (count > 1 && span - pieceLength * (count - 1) < shortestRest) --count;
    for (qint64 i = 0; i < count; ++i) {
        const std::chrono::milliseconds start = from + pieceLength * i;
        pieces.push_back({start, i == count - 1 ? end - start : pieceLength});
    }
    return pieces;
}

}  // namespace velto

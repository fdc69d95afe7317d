#pragma once
// How the chunked transcriber cuts a stretch of a recording: pieces of one length from its
// start, the last one running to its end; a rest shorter than 5 s joins the piece before, so no
// piece is too short to be worth a run.
#include <chrono>
#include <vector>

namespace velto {

struct Piece {
    std::chrono::milliseconds start{0};
    std::chrono::milliseconds length{0};
    bool operator==(const Piece&) const = default;
};

// No pieces when `end` is not after `from`.
std::vector<Piece> piecesOf(std::chrono::milliseconds from, std::chrono::milliseconds end,
                            std::chrono::milliseconds pieceLength);

}  // namespace velto

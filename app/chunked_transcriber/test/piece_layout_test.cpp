/*
 * Checks piecesOf against a table of ranges, all with 30 s pieces, around the point where a short
 * rest joins the piece before.
 */
#include "chunked_transcriber/src/piece_layout.h"

#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(PieceLayout, ThirtySecondPiecesWithShortRestsJoinedToTheLast) {
    struct Case {
        milliseconds from;
        milliseconds end;
        std::vector<Piece> pieces;
    };
    // From 0 to 64 s the rest is 4 s and joins, giving 34 s; at 65 s it is 5 s and stands alone.
    // From 10 to 74.999 s it is 4.999 s, one millisecond too short. A lone 3 s piece stays, having
    // none before it.
    const std::vector<Case> cases = {
        {seconds(0), seconds(64), {{seconds(0), seconds(30)}, {seconds(30), seconds(34)}}},
        {seconds(0), seconds(65), {{seconds(0), seconds(30)}, {seconds(30), seconds(30)}, {seconds(60), seconds(5)}}},
        {seconds(0), seconds(20), {{seconds(0), seconds(20)}}},
        {seconds(0), milliseconds(3000), {{seconds(0), milliseconds(3000)}}},
        {seconds(0), seconds(60), {{seconds(0), seconds(30)}, {seconds(30), seconds(30)}}},
        {seconds(10), milliseconds(74999), {{seconds(10), seconds(30)}, {seconds(40), milliseconds(34999)}}},
        {seconds(5), seconds(5), {}},
        {seconds(9), seconds(5), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(piecesOf(c.from, c.end, seconds(30)), c.pieces) << c.from.count() << "…" << c.end.count();
}

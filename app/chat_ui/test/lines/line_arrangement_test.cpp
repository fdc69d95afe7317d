/*
 * Checks how chat lines become list rows and how a search picks lines out of a conversation. Small
 * builders make lines and chats at fixed offsets from one noon, and the results are flattened to
 * id lists so that a whole arrangement compares in one expectation. Layout tests pass pointers to
 * the chat's lines through arrangeRows, while search tests go through searchTerms, matchesTerms
 * and visibleLines. The SearchTexts tests keep one object over many calls and hold each answer
 * against the stateless matchesTerms, so the order of their queries is part of what they check.
 */
#include "chat_ui/src/lines/line_arrangement.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// Local noon of a fixed day, and seconds from it.
Timestamp noonPlus(qint64 seconds) {
    // Local time matters because the day tests place lines around local midnight: an offset of 12
    // * 3600 seconds lands on the start of the next day.
    const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime);
    return Timestamp::fromDateTime(noon).plusSeconds(seconds);
}

// The text contains the id, so a search for "0" finds the line with id "0". Every line gets server
// id 1, so a test that refers to a line by server id has to give it one of its own.
ChatLine lineAt(const QString& id, Timestamp at, bool fromMe = false) {
    ChatLine line;
    line.id = id;
    line.text = QStringLiteral("words of ") + id;
    line.at = at;
    line.fromMe = fromMe;
    line.serverId = 1;
    return line;
}

// The text is emptied so that the line is a bare image; a picture with words counts as captioned,
// which the album tests build separately.
ChatLine picture(const QString& id, Timestamp at) {
    ChatLine line = lineAt(id, at);
    line.text.clear();
    ChatAttachment file;
    file.kind = QStringLiteral("image");
    file.name = id + QStringLiteral(".jpg");
    line.attachment = file;
    return line;
}

// History counts as complete by default, which keeps the "earlier" row out and lets the expected
// shapes start with "day". Pass false to get that row.
Conversation chatOf(std::vector<ChatLine> lines, bool historyDone = true) {
    ConversationFields fields;
    fields.key = QStringLiteral("u5");
    fields.name = QStringLiteral("Ana");
    fields.userId = 5;
    fields.historyDone = historyDone;
    fields.lines = ChatLines(std::move(lines));
    return Conversation(fields);
}

// The pointers refer to the chat's own lines, so the chat must outlive the result. Callers
// therefore keep it in a named local instead of passing a temporary.
std::vector<const ChatLine*> all(const Conversation& chat) {
    std::vector<const ChatLine*> lines;
    for (const ChatLine& line : chat.lines()) lines.push_back(&line);
    return lines;
}

// The rows top to bottom, as "day", "earlier", or the line id with "+" where a run begins.
QStringList shape(const ArrangedRows& arranged) {
    // Rows are stored bottom first, so walking them in reverse gives reading order. An album shows
    // up as the id of its head alone, since its other pictures have no row.
    QStringList rows;
    for (auto it = arranged.rows.rbegin(); it != arranged.rows.rend(); ++it) {
        if (it->kind == RowEntry::Kind::day) rows << QStringLiteral("day");
        if (it->kind == RowEntry::Kind::earlier) rows << QStringLiteral("earlier");
        if (it->kind == RowEntry::Kind::line) rows << (it->first ? QStringLiteral("+") : QString()) + it->line->id;
    }
    return rows;
}

QStringList ids(const std::vector<const ChatLine*>& lines) {
    QStringList list;
    for (const ChatLine* line : lines) list << line->id;
    return list;
}

}  // namespace

TEST(LineArrangement, RunsDaysAndAlbums) {
    // The notice stands 100 s after "a" and 10 s before "b", all from one sender and well under
    // the 300 s limit, so nothing but the notice can explain the new runs.
    ChatLine notice = lineAt("n", noonPlus(700));
    notice.notice = true;
    // In the midnight case the lines are at 23:59 and 00:01, just 120 s apart, so it is the day
    // change and not the gap that starts a new run. In the album case "t" has no "+", because a
    // text line soon after an album continues its run.
    const struct Case {
        const char* name;
        std::vector<ChatLine> lines;
        QStringList rows;
    } cases[] = {
        {"299 s apart is one run", {lineAt("a", noonPlus(0)), lineAt("b", noonPlus(299))}, {"day", "+a", "b"}},
        {"300 s apart are two runs", {lineAt("a", noonPlus(0)), lineAt("b", noonPlus(300))}, {"day", "+a", "+b"}},
        {"the other side ends a run", {lineAt("a", noonPlus(0)), lineAt("b", noonPlus(10), true)}, {"day", "+a", "+b"}},
        {"a notice ends a run", {lineAt("a", noonPlus(600)), notice, lineAt("b", noonPlus(710))}, {"day", "+a", "+n", "+b"}},
        {"midnight puts a day row between",
         {lineAt("a", noonPlus(11 * 3600 + 59 * 60)), lineAt("b", noonPlus(12 * 3600 + 60))},
         {"day", "+a", "day", "+b"}},
        {"an album of four is the row of its head",
         {picture("p1", noonPlus(0)), picture("p2", noonPlus(5)), picture("p3", noonPlus(10)), picture("p4", noonPlus(15)),
          lineAt("t", noonPlus(20))},
         {"day", "+p1", "t"}},
    };
    for (const Case& c : cases) {
        const Conversation chat = chatOf(c.lines);
        const ArrangedRows arranged = arrangeRows(chat, all(chat), false, std::nullopt);
        EXPECT_EQ(shape(arranged), c.rows) << c.name;
    }
}

// The pictures are at 23:59:40 and 00:00:10. The second is folded into the head's row, so its own
// date must not bring in another day row; the album size shows that it was grouped and not
// dropped.
TEST(LineArrangement, AlbumOverTwoDaysTakesTheDayOfItsHead) {
    const Conversation chat = chatOf({picture("p1", noonPlus(11 * 3600 + 59 * 60 + 40)), picture("p2", noonPlus(12 * 3600 + 10))});
    const ArrangedRows arranged = arrangeRows(chat, all(chat), false, std::nullopt);
    EXPECT_EQ(shape(arranged), QStringList({"day", "+p1"}));
    EXPECT_EQ(arranged.albums.of(chat.lines()[0]).size(), 2u);
}

// "p2" gets a row of its own but no "+": the text between splits the album, while the run of one
// sender goes on.
TEST(LineArrangement, AlbumRunIsBrokenByALineBetween) {
    const Conversation chat = chatOf({picture("p1", noonPlus(0)), lineAt("t", noonPlus(1)), picture("p2", noonPlus(2))});
    const ArrangedRows arranged = arrangeRows(chat, all(chat), false, std::nullopt);
    EXPECT_EQ(shape(arranged), QStringList({"day", "+p1", "t", "p2"}));
}

// The albums of the shown lines are the chat's own albums: a file with no picture next to it, a
// picture beside a file that does not group, a caption, a gap of minutes or another sender that
// ends a run, and a file added to an album far back.
TEST(LineArrangement, AlbumsOfTheShownLinesAreTheChatsOwn) {
    // An addTo of 0 means no target, and the extras are then left untouched.
    const auto withServerId = [](ChatLine line, qint64 serverId, qint64 addTo = 0) {
        line.serverId = serverId;
        if (addTo != 0) line.editExtras().addTo = addTo;
        return line;
    };
    const auto mine = [](ChatLine line) {
        line.fromMe = true;
        return line;
    };
    ChatLine selfie = picture("s1", noonPlus(31));
    ChatAttachment selfieFile = *selfie.attachment;
    selfieFile.kind = QStringLiteral("selfie");
    selfie.attachment = selfieFile;
    ChatLine captioned = picture("c1", noonPlus(62));
    captioned.text = QStringLiteral("from the lake");
    ChatLine reply = picture("q1", noonPlus(32));
    reply.replyTo = ChatReply::of(lineAt("a", noonPlus(0)));
    // Each ending of a run is isolated: from p8 to p9 the sender stays and 136 s pass, while from
    // p10 to p11 one second passes and the sender changes.
    const std::vector<ChatLine> mixed = {
        lineAt("a", noonPlus(0)), picture("lone", noonPlus(10)), lineAt("b", noonPlus(20)),
        picture("p1", noonPlus(30)), selfie, picture("p2", noonPlus(33)), reply, picture("p3", noonPlus(34)),
        picture("p4", noonPlus(35)), lineAt("c", noonPlus(40)), picture("p5", noonPlus(60)), picture("p6", noonPlus(61)),
        captioned, picture("p7", noonPlus(63)), picture("p8", noonPlus(64)), picture("p9", noonPlus(200)),
        picture("p10", noonPlus(201)), mine(picture("p11", noonPlus(202))), mine(picture("p12", noonPlus(203))),
    };
    std::vector<ChatLine> added = mixed;
    // "lone" gets server id 41, which no other line has, so the addTo of "more" can point only at
    // it although many lines stand between them.
    added[1] = withServerId(added[1], 41);
    added.push_back(lineAt("d", noonPlus(70)));
    added.push_back(withServerId(picture("more", noonPlus(80)), 42, 41));
    for (const std::vector<ChatLine>& lines : {mixed, added}) {
        const Conversation chat = chatOf(lines);
        const ChatAlbums shown = albumsOf(all(chat));
        const ChatAlbums own = chatAlbums(chat.lines());
        EXPECT_EQ(shown.headOf, own.headOf);
        // The loop below walks only the keys of the chat's own albums, so an extra album on the
        // shown side would go unnoticed without this count. A missing one yields an empty list
        // there and fails the comparison.
        ASSERT_EQ(shown.albums.keys().size(), own.albums.keys().size());
        for (auto it = own.albums.cbegin(); it != own.albums.cend(); ++it) {
            QStringList want, got;
            for (const ChatLine& line : it.value()) want << line.id;
            for (const ChatLine& line : shown.albums.value(it.key())) got << line.id;
            EXPECT_EQ(got, want) << it.key().toStdString();
        }
        // Without any albums the comparisons above would pass while checking nothing.
        EXPECT_FALSE(own.albums.isEmpty());
    }
}

// Incomplete history is needed for the row but is not enough: the flag set to true, or a thread
// id, takes it away even though the chat is the same.
TEST(LineArrangement, EarlierRowOnlyForTheWholeMainLine) {
    const Conversation chat = chatOf({lineAt("a", noonPlus(0))}, false);
    EXPECT_EQ(shape(arrangeRows(chat, all(chat), false, std::nullopt)).first(), "earlier");
    EXPECT_NE(shape(arrangeRows(chat, all(chat), true, std::nullopt)).first(), "earlier");
    EXPECT_NE(shape(arrangeRows(chat, all(chat), false, QStringLiteral("t1"))).first(), "earlier");
}

// The last argument names ids that get no row, even when their lines are among those passed in.
TEST(LineArrangement, SentLinesAreLeftToTheirSend) {
    const Conversation chat = chatOf({lineAt("a", noonPlus(0)), lineAt("b", noonPlus(10))});
    EXPECT_EQ(shape(arrangeRows(chat, all(chat), false, std::nullopt, {QStringLiteral("b")})), QStringList({"day", "+a"}));
}

// Terms are lowered and split at whitespace, and blank input or a search that is off gives none. A
// line must contain every term, anywhere inside a word, so "nana" is found in "Bananarama". The
// transcript counts as well as the text. An empty term list matches no line.
TEST(LineSearch, TermsAndMatches) {
    EXPECT_EQ(searchTerms(true, QStringLiteral("  Ana  BAN ")), QStringList({"ana", "ban"}));
    EXPECT_TRUE(searchTerms(true, QStringLiteral("   ")).isEmpty());
    EXPECT_TRUE(searchTerms(false, QStringLiteral("ana")).isEmpty());
    ChatLine voice = lineAt("v", noonPlus(0));
    voice.text.clear();
    voice.editExtras().transcript = QStringLiteral("Meet at the Bananarama show");
    EXPECT_TRUE(matchesTerms(voice, {"nana", "show"}));
    EXPECT_FALSE(matchesTerms(voice, {"nana", "cinema"}));
    EXPECT_FALSE(matchesTerms(voice, {}));
}

TEST(LineSearch, ViewsOfTheMatches) {
    std::vector<ChatLine> lines;
    for (int i = 0; i < 9; ++i) lines.push_back(lineAt(QString::number(i), noonPlus(i * 10)));
    lines[1].text = QStringLiteral("the Match");
    lines[4].text = QStringLiteral("another match");
    const Conversation chat = chatOf(lines);
    const QStringList terms{"match"};
    const auto shown = [&](SearchView view, QStringList t) { return ids(visibleLines(chat, noonPlus(0), t, std::nullopt, view).lines); };
    EXPECT_EQ(shown(SearchView::only, terms), QStringList({"1", "4"}));
    // Windows of two on each side, merged without duplicates.
    EXPECT_EQ(shown(SearchView::context, terms), QStringList({"0", "1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(shown(SearchView::highlight, terms).size(), 9);
    EXPECT_EQ(shown(SearchView::only, {}).size(), 9);
    EXPECT_EQ(shown(SearchView::context, {"0"}), QStringList({"0", "1", "2"}));
}

// A line is gone at the very second it expires: "gone" shows at 30 and is absent at 60. The next
// expiry is the earliest among the lines still shown, so it moves from 60 to 600, and "stays",
// which has none, does not affect it.
TEST(LineSearch, ExpiredLinesGoAndTheNextExpiryIsKept) {
    ChatLine gone = lineAt("gone", noonPlus(0));
    gone.editExtras().expiresAt = noonPlus(60);
    ChatLine later = lineAt("later", noonPlus(10));
    later.editExtras().expiresAt = noonPlus(600);
    const Conversation chat = chatOf({gone, later, lineAt("stays", noonPlus(20))});
    const VisibleLines before = visibleLines(chat, noonPlus(30), {}, std::nullopt, SearchView::only);
    EXPECT_EQ(ids(before.lines), QStringList({"gone", "later", "stays"}));
    EXPECT_EQ(before.nextExpiry, noonPlus(60));
    const VisibleLines after = visibleLines(chat, noonPlus(60), {}, std::nullopt, SearchView::only);
    EXPECT_EQ(ids(after.lines), QStringList({"later", "stays"}));
    EXPECT_EQ(after.nextExpiry, noonPlus(600));
}

TEST(LineSearch, ThreadShowsOnlyItsLines) {
    ChatLine inThread = lineAt("t", noonPlus(0));
    inThread.threads = {QStringLiteral("th")};
    const Conversation chat = chatOf({inThread, lineAt("m", noonPlus(5))});
    EXPECT_EQ(ids(visibleLines(chat, noonPlus(0), {}, QStringLiteral("th"), SearchView::only).lines), QStringList({"t"}));
}

// A search or a thread takes precedence over the greeting that the same chat "u5" would otherwise
// get. The search text is trimmed before it is quoted. The key "here" and the key "circle:4" share
// one sentence, while "self" has its own.
TEST(LineListEmpty, SentenceByKindOfChat) {
    LineListState searching;
    searching.searching = true;
    searching.searchText = QStringLiteral("  pizza ");
    LineListState plain;
    LineListState inThread;
    inThread.threadId = QStringLiteral("th");
    const auto chatWithKey = [](QString key, qint64 groupId) {
        ConversationFields fields;
        fields.key = std::move(key);
        fields.groupId = groupId;
        return Conversation(fields);
    };
    EXPECT_EQ(emptyListText(chatWithKey("u5", 0), "Ana", searching), "Nothing here says \"pizza\".");
    EXPECT_EQ(emptyListText(chatWithKey("here", 0), "", plain), "Notes to yourself. Kept on this device only, never sent.");
    EXPECT_EQ(emptyListText(chatWithKey("circle:4", 0), "", plain), "Notes to yourself. Kept on this device only, never sent.");
    EXPECT_EQ(emptyListText(chatWithKey("self", 0), "", plain), "Send things to your other devices here.");
    EXPECT_EQ(emptyListText(chatWithKey("g3", 3), "Hikers", plain), "No messages in Hikers yet.");
    EXPECT_EQ(emptyListText(chatWithKey("u5", 0), "Ana", plain), "Say hello to Ana.");
    EXPECT_EQ(emptyListText(chatWithKey("u5", 0), "Ana", inThread), "No messages in this thread yet.");
    // Either the "self" key or a running search is enough to turn loading off.
    EXPECT_TRUE(emptyListLoadsEarlier(chatWithKey("u5", 0), plain));
    EXPECT_FALSE(emptyListLoadsEarlier(chatWithKey("self", 0), plain));
    EXPECT_FALSE(emptyListLoadsEarlier(chatWithKey("u5", 0), searching));
}

TEST(SearchTexts, FindWhatAFreshSearchFindsAsTermsGrowShrinkAndLinesChange) {
    std::vector<ChatLine> lines;
    for (const char* text : {"Lunch at the LAKE", "lake house", "lark", "Lakes and rivers", "nothing"}) {
        ChatLine line;
        line.id = QString::fromLatin1(text).left(6);
        line.text = QString::fromLatin1(text);
        lines.push_back(line);
    }
    // The text "lark" satisfies "l" and "la" but not "lak"; from there on this line can match only
    // through its transcript.
    lines[2].editExtras().transcript = QStringLiteral("a lake in the voice note");
    SearchTexts texts;
    // The lines are captured by reference, so a later edit to one is seen by both searches.
    const auto expectSame = [&](const QStringList& terms) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const ChatLine& line = lines[i];
            EXPECT_EQ(texts.matches(line, qsizetype(i), terms), matchesTerms(line, terms)) << terms.join(' ').toStdString() << " / " << line.text.toStdString();
        }
    };
    for (const QStringList& terms : std::vector<QStringList>{{"l"}, {"la"}, {"lak"}, {"lake"}, {"lakes"}, {"lake"}, {"la"},
                                                             {"la", "house"}, {"la", "h"}, {}}) {
        expectSame(terms);
    }
    // A line that did not match gets words that do while the term grows.
    expectSame({"riv"});
    lines[4].text = QStringLiteral("rivers too");
    expectSame({"rive"});
    expectSame({"river"});
}

// Words beyond ASCII are lowered as a fresh search lowers them, and plain ASCII words searched in
// place find only what their lowered copies would.
TEST(SearchTexts, CaseBeyondAsciiFindsWhatAFreshSearchFinds) {
    std::vector<ChatLine> lines;
    for (const char16_t* text : {u"\u00C4PFEL und Birnen", u"Die Stra\u00DFE", u"5 \u212A warm", u"\u0130stanbul", u"\u017Ftar",
                                 u"Star and KEY", u"\u00E4pfel"}) {
        ChatLine line;
        line.id = QString::number(lines.size());
        line.text = QString::fromUtf16(text);
        lines.push_back(line);
    }
    lines[5].editExtras().transcript = QString::fromUtf16(u"\u00C9T\u00C9 in Paris");
    struct Case {
        const char16_t* typed;
        QStringList found;
    };
    const std::vector<Case> cases = {
        {u"\u00C4pfel", {"0", "6"}},
        {u"STRASSE", {}},
        {u"stra\u00DFe", {"1"}},
        {u"k", {"2", "5"}},
        {u"\u212A", {"2", "5"}},
        {u"\u0130stanbul", {"3"}},
        {u"istanbul", {}},
        {u"\u017F", {"4"}},
        {u"star", {"5"}},
        {u"\u00E9t\u00E9 key", {"5"}},
        {u"paris birnen", {}},
    };
    // One object serves all cases, so unrelated terms follow each other and nothing kept from the
    // previous query may leak into the next.
    SearchTexts texts;
    for (const Case& c : cases) {
        const QStringList terms = searchTerms(true, QString::fromUtf16(c.typed));
        QStringList found;
        for (size_t i = 0; i < lines.size(); ++i) {
            const bool matched = texts.matches(lines[i], qsizetype(i), terms);
            // Agreement with matchesTerms alone would let both be wrong in the same way, so the
            // ids found are also compared with the written list.
            EXPECT_EQ(matched, matchesTerms(lines[i], terms)) << terms.join(' ').toStdString() << " / " << i;
            if (matched) found << lines[i].id;
        }
        EXPECT_EQ(found, c.found) << terms.join(' ').toStdString();
    }
}

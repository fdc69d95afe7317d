/*
 * Checks the short words that stand for a line, by calling the engine's static functions on lines
 * built by hand, with no engine or service. The rules are tried in a fixed order and the first
 * that applies wins, so many cases set two properties at once to show which goes first.
 */
#include "chat_simple/src/engine/velto_chat.h"

#include "toolkit_core/src/clock.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

// Everything but the id and the text keeps its default, so each case differs only in what it sets.
ChatLine plain(const QString& text = QString()) {
    ChatLine line;
    line.id = "r1";
    line.text = text;
    return line;
}

}  // namespace

TEST(ChatWords, SessionInvitesAreNeverShown) {
    // Twenty characters are the shortest code these cases accept; with 19 the same text is no
    // invite.
    const QString code20 = QString(20, QLatin1Char('A'));
    struct Case {
        QString text;
        bool invite;
    };
    // The marker may follow other words but not a letter directly, so "xmc1:" does not count. A
    // join link counts as well.
    for (const Case& c : {Case{"mc1:" + code20, true}, Case{"join me mc1:" + code20 + " now", true},
                          Case{"mc1:" + QString(19, QLatin1Char('A')), false}, Case{"xmc1:" + code20, false},
                          Case{"https://velto.one/JoinSession?id=4", true}, Case{"hello", false}}) {
        EXPECT_EQ(VeltoChat::sessionInvite(c.text).has_value(), c.invite) << c.text.toStdString();
        if (c.invite) {
            EXPECT_EQ(VeltoChat::wordsFor(plain(c.text)), "Sharing session invite");
        }
    }
}

TEST(ChatWords, FirstRuleThatAppliesGivesTheWords) {
    // Made before any line is stamped, so that "now" stands still between stamping a line and
    // reading its words.
    VirtualTime time;
    auto with = [](auto change) {
        ChatLine line = plain();
        change(line);
        return VeltoChat::wordsFor(line);
    };
    // Text goes before everything else, even on a hidden line.
    EXPECT_EQ(with([](ChatLine& l) { l.text = "Hi"; l.hidden = true; }), "Hi");
    // Blanks do not count as text, so the next rule that applies is used.
    EXPECT_EQ(with([](ChatLine& l) { l.text = "  "; l.ping = true; }), "Poke");
    EXPECT_EQ(with([](ChatLine& l) { l.hidden = true; }), "Guarantee read · tap to read");
    // The member's own hidden line is not masked, which lets the poke through.
    EXPECT_EQ(with([](ChatLine& l) { l.hidden = true; l.fromMe = true; l.ping = true; }), "Poke");
    // Once revealed, a hidden line is described by its content again.
    EXPECT_EQ(with([](ChatLine& l) { l.hidden = true; l.editExtras().revealedAt = Clock::nowUtc(); l.audio = ChatAudio{}; }), "Voice note");
    EXPECT_EQ(with([](ChatLine& l) { l.editExtras().groupInvite = 3; }), "Invitation to a group");
    EXPECT_EQ(with([](ChatLine& l) { l.editExtras().friendRequestId = 3; }), "They asked to be your Velto One friend.");
    EXPECT_EQ(with([](ChatLine& l) { l.audio = ChatAudio{}; l.editExtras().transcript = "see you"; }), "Voice note · see you");
    // With both set, audio goes before location.
    EXPECT_EQ(with([](ChatLine& l) { l.audio = ChatAudio{}; l.location = ChatLocation{}; }), "Voice note");
    EXPECT_EQ(with([](ChatLine& l) { l.location = ChatLocation{}; }), "Location");
    // Active needs an end still ahead, here by 60 seconds.
    EXPECT_EQ(with([](ChatLine& l) {
                  ChatLocation live;
                  live.live = true;
                  live.liveMinutes = 15;
                  live.liveUntil = Clock::nowUtc().plusSeconds(60);
                  l.location = live;
              }),
              "Live Location (Active)");
    // The set minutes mark it as a live share, unlike the plain "Location" above; with its end 60
    // seconds past it reads as ended.
    EXPECT_EQ(with([](ChatLine& l) {
                  ChatLocation ended;
                  ended.liveMinutes = 15;
                  ended.liveUntil = Clock::nowUtc().plusSeconds(-60);
                  l.location = ended;
              }),
              "Live Location (Ended)");
    EXPECT_EQ(with([](ChatLine& l) { l.call = ChatCall{}; }), "Call");
    // A line with nothing to describe gives an empty string, not a placeholder.
    EXPECT_EQ(with([](ChatLine&) {}), "");
    // An attachment goes before audio, and a file shows its name.
    EXPECT_EQ(with([](ChatLine& l) {
                  ChatAttachment file;
                  file.kind = "file";
                  file.name = "plan.pdf";
                  l.attachment = file;
                  l.audio = ChatAudio{};
              }),
              "File · plan.pdf");
    // For a picture the file name decides: "selfie-1.jpg" gives "Selfie".
    EXPECT_EQ(with([](ChatLine& l) {
                  ChatAttachment picture;
                  picture.kind = "image";
                  picture.name = "selfie-1.jpg";
                  l.attachment = picture;
              }),
              "Selfie");
}

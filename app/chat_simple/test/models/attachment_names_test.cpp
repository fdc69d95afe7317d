/*
 * Checks the texts and lengths that attachments, audio and replies show, which are worked out from
 * kind, file name and duration alone. The file name carries meaning of its own: it can mark a
 * generated file, hold a length in seconds or give the title of a shared conversation. Names are
 * therefore written and read by matching rules, and changing the pattern on one side breaks the
 * other. Reply previews build on the same labels.
 */
#include "chat_simple/src/models/chat_attachment.h"
#include "chat_simple/src/models/chat_audio.h"
#include "chat_simple/src/models/chat_reply.h"

#include <gtest/gtest.h>

using namespace velto;

TEST(AttachmentNames, Labels) {
    struct Case {
        const char* kind;
        const char* name;
        const char* label;
    };
    // Names the app generates are replaced by a plain label, while a name like report.pdf is shown
    // as it is. The name can also refine the kind: a video is a Video note only with the
    // video-message name.
    const Case cases[] = {
        {"image", "IMG_1234.jpg", "Photo"},          {"file", "report.pdf", "report.pdf"},
        {"audio", "voice-note-3.m4a", "Audio"},      {"video", "video-message-17.mp4", "Video note"},
        {"video", "reaction-picture-1.mp4", "Video"}, {"file", "call-recording-1.m4a", "Call recording"},
        {"file", "photo_20240101.jpg", "Audio"},     {"image", "selfie-ping-1.jpg", "Selfie"},
    };
    for (const auto& c : cases) {
        // The outer parentheses are needed because the preprocessor does not shield commas inside
        // braces and would split the macro's arguments there.
        EXPECT_EQ((ChatAttachment{.kind = c.kind, .name = c.name}.label()), c.label) << c.name;
    }
    EXPECT_EQ(ChatAttachment::labelOf("Selfie-Video-1.mp4", "video"), "Selfie video");
    EXPECT_FALSE((ChatAttachment{.kind = "video", .name = "Selfie-Video-1.mp4"}.isSelfieVideo()));
    // The digits count: eight after photo_ pass as generated, five do not.
    EXPECT_TRUE(ChatAttachment::generatedName("photo_20240101"));
    EXPECT_FALSE(ChatAttachment::generatedName("photo_12345"));
    EXPECT_TRUE(ChatAttachment::generatedName("voice-1.m4a"));
}

TEST(AttachmentNames, VideoNoteNamesAndLengths) {
    const qint64 now = 1714557600123;
    EXPECT_EQ(ChatAttachment::videoMessageName(now), "video-message-1714557600123.mp4");
    EXPECT_EQ(ChatAttachment::videoMessageName(now, 0), "video-message-1714557600123.mp4");
    EXPECT_EQ(ChatAttachment::videoMessageName(now, -3), "video-message-1714557600123.mp4");
    // Seconds are rounded to the nearest whole one, with a half going up: 12.5 gives 13s and 12.4
    // gives 12s. A missing, zero or negative length adds no suffix.
    EXPECT_EQ(ChatAttachment::videoMessageName(now, 12.5), "video-message-1714557600123-13s.mp4");
    EXPECT_EQ(ChatAttachment::videoMessageName(now, 12.4), "video-message-1714557600123-12s.mp4");

    EXPECT_EQ((ChatAttachment{.name = "clip-45s.mp4"}.videoSeconds()), 45);
    // The length is read only when it stands right before an extension.
    EXPECT_FALSE((ChatAttachment{.name = "clip-45s"}.videoSeconds()));
    EXPECT_EQ((ChatAttachment{.name = "a", .durationMs = 1500}.lengthSeconds()), 2);
    EXPECT_EQ((ChatAttachment{.name = "a", .durationMs = 1499}.lengthSeconds()), 1);
    // A duration of 0 counts as unknown, so the 7 comes from the name. Audio falls back to its
    // seconds field in the same way, while a real duration wins over it: 2500 ms gives 3, not 4.
    EXPECT_EQ((ChatAttachment{.name = "a-7s.mp4", .durationMs = 0}.lengthSeconds()), 7);
    EXPECT_EQ((ChatAudio{.mime = "a", .seconds = 4, .durationMs = 0}.lengthSeconds()), 4);
    EXPECT_EQ((ChatAudio{.mime = "a", .seconds = 4, .durationMs = 2500}.lengthSeconds()), 3);

    // Hours appear only from 3600 seconds on, and then minutes get two digits: 3725 is 1 hour, 2
    // minutes and 5 seconds. Zero gives an empty text, not 0:00.
    const std::pair<qint64, const char*> lengths[] = {{59, "0:59"}, {61, "1:01"}, {3600, "1:00:00"}, {3725, "1:02:05"}, {0, ""}};
    for (const auto& [seconds, text] : lengths) EXPECT_EQ(ChatAttachment::lengthOf(seconds), text);
    EXPECT_EQ(ChatAttachment::lengthOf(std::nullopt), "");
}

TEST(AttachmentNames, ConversationShareTitles) {
    // Only the last part after a spaced hyphen is cut off, so a title may contain hyphens itself.
    // The bare title Conversation counts as none and gives an empty text.
    const std::pair<const char*, const char*> cases[] = {{"Trip plans - Ann.veltochat", "Trip plans"},
                                                         {"Conversation - Ann.VeltoChat", ""},
                                                         {"Trip - Day 1 - Ann.veltochat", "Trip - Day 1"},
                                                         {"notes.txt", ""}};
    for (const auto& [name, title] : cases) {
        EXPECT_EQ((ChatAttachment{.name = name}.conversationShareTitle()), title) << name;
    }
    EXPECT_TRUE((ChatAttachment{.name = "x.VELTOCHAT"}.isConversationShare()));
}

TEST(ChatReply, Previews) {
    struct Case {
        ChatReply reply;
        QString preview;
    };
    // The kind picks the symbol and the label, and the reply's text follows after a dot only if
    // there is any. A nameless file falls back to File, and a reply without a kind shows its text
    // alone.
    const Case cases[] = {
        {{.text = "", .kind = "voice"}, QStringLiteral(u"🎤 Voice note")},
        {{.text = "nice", .kind = "image", .name = "IMG_1.jpg"}, QStringLiteral(u"📷 Photo · nice")},
        {{.text = "", .kind = "video", .name = "video-message-1.mp4"}, QStringLiteral(u"🎬 Video note")},
        {{.text = "", .kind = "audio", .name = "song.mp3"}, QStringLiteral(u"📎 song.mp3")},
        {{.text = "", .kind = "audio", .name = "voice-1.m4a"}, QStringLiteral(u"📎 Audio")},
        {{.text = "", .kind = "file", .name = ""}, QStringLiteral(u"📎 File")},
        {{.text = "there", .kind = "location"}, QStringLiteral(u"📍 Location · there")},
        {{.text = "plain"}, QStringLiteral("plain")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.reply.preview(), c.preview);
}

// Reading and writing one friend record, and the name shown for them.
#include "zavevid/src/velto_friend.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// Feeds small JSON records to VeltoFriend::fromServer and checks what is kept, what is refused,
// which name is shown and what toJson writes back. A colour slot that cannot be used is dropped on
// its own, while a wrong kind in fields such as the id, the pin or a time throws FriendFormatError
// for the whole record. The last test reads a written record in again, which ties the two
// directions to one form.
TEST(VeltoFriend, TakesOnlyColourSlotsFromZeroToFifteen) {
    const std::vector<std::pair<Json, std::optional<int>>> cases = {
        {15, 15}, {0, 0}, {16, std::nullopt}, {-1, std::nullopt}, {"3", std::nullopt}, {Json(), std::nullopt}};
    for (const auto& [given, read] : cases) {
        EXPECT_EQ(VeltoFriend::fromServer(Json{{"userId", 2}, {"preferredColour", given}}).preferredColour, read)
            << given.dump();
    }
}

TEST(VeltoFriend, AValueOfTheWrongKindFailsTheWholeRecord) {
    // The id has to be a JSON integer: 7.0 is a whole number, but the JSON library holds it as
    // floating point, so it is refused like 7.5 and 1e30.
    const std::vector<Json> bad = {
        Json{{"userId", "7"}}, Json{{"userId", 7}, {"since", 5}}, Json{{"userId", 7}, {"pictureAt", true}},
        Json{{"userId", 7}, {"publicPin", 1001}}, Json{{"userId", 7}, {"displayName", Json::array()}}, Json::array(),
        Json{{"userId", 7.5}}, Json{{"userId", 1e30}}, Json{{"userId", 7.0}}};
    for (const Json& value : bad) EXPECT_THROW(VeltoFriend::fromServer(value), FriendFormatError) << value.dump();

    // Unreadable times are simply absent; no id reads as 0.
    const VeltoFriend lenient = VeltoFriend::fromServer(Json{{"since", "not a time"}, {"mutual", "true"}});
    EXPECT_EQ(lenient.userId, 0);
    EXPECT_FALSE(lenient.since.has_value());
    // The text "true" is not the boolean true; it reads as false and does not throw.
    EXPECT_FALSE(lenient.mutual);
}

TEST(VeltoFriend, IsLabelledByPrivateNameThenNicknameThenPin) {
    struct Case {
        Json record;
        QString label;
        std::optional<QString> subtitle;
    };
    // Names are trimmed before they are judged, so "   " counts as no name and the next one is
    // tried. The subtitle is the pin, left out where the label already shows it, as in "Ann T12"
    // with the pin T12.
    const std::vector<Case> cases = {
        {Json{{"displayName", " Mum "}, {"publicNickname", "Ann"}, {"publicPin", "T12"}}, "Mum", QString("T12")},
        {Json{{"displayName", "   "}, {"publicNickname", "Ann"}, {"publicPin", "T12"}}, "Ann", QString("T12")},
        {Json{{"displayName", "   "}, {"publicPin", " T12 "}}, "T12", std::nullopt},
        {Json{{"displayName", "Ann T12"}, {"publicPin", "T12"}}, "Ann T12", std::nullopt},
        {Json{{"displayName", Json()}}, "Velto member", std::nullopt},
    };
    for (const Case& test : cases) {
        const VeltoFriend record = VeltoFriend::fromServer(test.record);
        EXPECT_EQ(record.label(), test.label) << test.record.dump();
        EXPECT_EQ(record.subtitle(), test.subtitle) << test.record.dump();
    }
}

TEST(VeltoFriend, WritesNoPresenceOrPictureTime) {
    const VeltoFriend record = VeltoFriend::fromServer(
        Json{{"userId", 4}, {"mutual", true}, {"since", "2026-03-01T10:00:00.000Z"}, {"publicPin", "T4"},
             {"lastOnline", "now"}, {"lastReached", "2026-03-01T10:00:00Z"}, {"pictureAt", "2026-03-01T10:00:00Z"}});
    // The comparison covers the whole object, so a presence or picture key would fail it. Values
    // that are absent are written as null, not left out.
    EXPECT_EQ(record.toJson(), (Json{{"userId", 4}, {"mutual", true}, {"since", "2026-03-01T10:00:00.000Z"},
                                    {"publicNickname", nullptr}, {"publicPin", "T4"}, {"displayName", nullptr},
                                    {"preferredColour", nullptr}}));
    const VeltoFriend again = VeltoFriend::fromServer(record.toJson());
    EXPECT_EQ(again.since, record.since);
    EXPECT_FALSE(again.lastOnline || again.lastReached || again.pictureAt);
}

}  // namespace
}  // namespace velto

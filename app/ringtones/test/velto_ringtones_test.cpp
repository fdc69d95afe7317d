/*
 * Checks the two pure rules on tone values, what sounds and what name is shown, with plain tables
 * and no player.
 */
#include "ringtones/src/velto_ringtones.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {
// The empty optional, not to be confused with QString("none"), the text that stands for silence.
const std::optional<QString> none;
}

TEST(VeltoRingtones, SoundingGivesThePhoneDefaultForNoneAndSilenceForNone) {
    EXPECT_EQ(VeltoRingtones::sounding(none), QString("phone:default"));
    EXPECT_EQ(VeltoRingtones::sounding(QString("none")), none);
    EXPECT_EQ(VeltoRingtones::sounding(QString("phone:content://tones/7")), QString("phone:content://tones/7"));
    EXPECT_EQ(VeltoRingtones::sounding(QString("chime")), QString("chime"));
}

TEST(VeltoRingtones, NameOf) {
    struct Case {
        std::optional<QString> value;
        std::optional<QString> name;
        QString expected;
    };
    // The first and third cases carry a name that must be ignored: default and silenced are
    // decided by the value alone. The name counts only for other tones, with "On" when it is
    // missing.
    const Case cases[] = {
        {none, QString("Bells"), "Default"},
        {QString("phone:default"), none, "Default"},
        {QString("none"), QString("Bells"), "Silenced"},
        {QString("chime"), QString("Chime"), "Chime"},
        {QString("chime"), none, "On"},
        {QString("phone:content://tones/7"), none, "On"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VeltoRingtones::nameOf(c.value, c.name), c.expected) << c.value.value_or("<none>").toStdString();
}

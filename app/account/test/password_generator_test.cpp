// The password generator over many runs, the clipboard guard on virtual time and the security
// settings against the test service.
#include "account/src/services/clipboard_guard.h"
#include "account/src/services/password_generator.h"
#include "account/src/services/security_api.h"
#include "member_test_support.h"
#include "toolkit_core/src/clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <array>

namespace velto {
namespace {

using testing_support::finish;

struct RecipeCase {
    const char* name;
    PasswordRecipe recipe;
    // The length expected of the password, which can differ from the one the recipe asks for.
    int length;
    QList<QString> classes;  // each must appear, and nothing else may
};

QString upper() { return QString::fromUtf16(password_classes::upper); }
QString lower() { return QString::fromUtf16(password_classes::lower); }
QString digits() { return QString::fromUtf16(password_classes::digits); }
QString symbols() { return QString::fromUtf16(password_classes::symbols); }

TEST(PasswordGenerator, EveryRecipeGivesItsLengthAndClassesOverManyRuns) {
    // The cases pin the bounds as well as the classes: a length of 4 is raised to 8, 100 is cut to
    // 64, and a recipe with no class chosen falls back to letters and digits without symbols.
    const std::vector<RecipeCase> cases = {
        {"sheet default", PasswordRecipe{}, 20, {upper(), lower(), digits(), symbols()}},
        {"short digits", PasswordRecipe{4, false, false, true, false}, 8, {digits()}},
        {"too long", PasswordRecipe{100, true, true, true, true}, 64, {upper(), lower(), digits(), symbols()}},
        {"no class chosen", PasswordRecipe{12, false, false, false, false}, 12, {upper(), lower(), digits()}},
        {"symbols only", PasswordRecipe{8, false, false, false, true}, 8, {symbols()}},
        {"letters", PasswordRecipe{9, true, true, false, false}, 9, {upper(), lower()}},
    };
    for (const RecipeCase& test : cases) {
        // One run could pass by luck. With two equally large classes, nine free draws would miss
        // one of them about once in 256 runs, so 300 runs are likely to show a generator that
        // doesn't guarantee each class.
        for (int run = 0; run < 300; ++run) {
            const QString password = generatePassword(test.recipe);
            ASSERT_EQ(password.size(), test.length) << test.name;
            for (const QString& characters : test.classes) {
                ASSERT_TRUE(std::any_of(password.begin(), password.end(), [&](QChar c) { return characters.contains(c); }))
                    << test.name << ": " << password.toStdString();
            }
            // The reverse check: no character may come from outside the expected classes, so a
            // symbol in the "no class chosen" case fails here.
            for (const QChar c : password) {
                ASSERT_TRUE(std::any_of(test.classes.begin(), test.classes.end(),
                                        [&](const QString& characters) { return characters.contains(c); }))
                    << test.name << ": " << password.toStdString();
            }
        }
    }
}

TEST(PasswordGenerator, IndicesAreUniformWithoutModuloBias) {
    // 25 does not divide 2^32: a plain modulo would favour the low indices. Chi-square over
    // 50,000 draws, 24 degrees of freedom; 72.9 is the one-in-a-million bound, so a fair source
    // never fails here while a skewed one still does.
    constexpr int kCount = 25;
    constexpr int kDraws = 50000;
    std::array<int, kCount> seen{};
    for (int i = 0; i < kDraws; ++i) {
        const quint32 index = secureIndexBelow(kCount);
        // Fatal on purpose, because the index is used on the array right after.
        ASSERT_LT(index, quint32(kCount));
        ++seen[index];
    }
    // 50,000 draws over 25 indices make 2,000 expected for each. An index seen 2,100 times adds
    // 100 * 100 / 2,000 = 5 to the sum.
    const double expected = double(kDraws) / kCount;
    double chiSquare = 0;
    for (const int count : seen) chiSquare += (count - expected) * (count - expected) / expected;
    EXPECT_LT(chiSquare, 72.9);
    // The smallest range has a single possible answer.
    EXPECT_EQ(secureIndexBelow(1), 0u);
}

TEST(PasswordGenerator, CopyWithReplacesOnlyTheGivenValues) {
    // The arguments go by position: 12 replaces the length, nullopt keeps the first flag, false
    // turns the second off, and the two left out keep their defaults. An explicit false must
    // therefore be told apart from no value.
    const PasswordRecipe recipe = PasswordRecipe{}.copyWith(12, std::nullopt, false);
    EXPECT_EQ(recipe, (PasswordRecipe{12, true, false, true, true}));
}

class ClipboardGuardTest : public ::testing::Test {
protected:
    // The clipboard belongs to the whole application, so text left by one test would be seen by
    // the next.
    void TearDown() override { QGuiApplication::clipboard()->clear(); }
    QString clipboard() const { return QGuiApplication::clipboard()->text(); }
    VirtualTime time;
};

TEST_F(ClipboardGuardTest, ClearsThirtySecondsAfterTheLastCopyWhileItStillHoldsIt) {
    finish(ClipboardGuard::copy("first"));
    time.advance(std::chrono::seconds(20));
    finish(ClipboardGuard::copy("second"));
    EXPECT_EQ(clipboard(), "second");
    // The first copy's clearing never runs.
    time.advance(std::chrono::seconds(29));
    // The clock stands at 49 s. The first copy's clearing would have fallen at 30 s, so the text
    // still being here shows that the second copy replaced that deadline.
    EXPECT_EQ(clipboard(), "second");
    // Reaches 50 s, exactly thirty after the second copy.
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(clipboard(), "");
}

TEST_F(ClipboardGuardTest, LeavesWhatTheMemberCopiedSince) {
    finish(ClipboardGuard::copy("secret"));
    time.advance(std::chrono::seconds(10));
    // Set past the guard, as another program would do it. The guard has to compare what the
    // clipboard holds before clearing.
    QGuiApplication::clipboard()->setText("a note");
    // Now at 40 s, ten past the moment the secret would have been cleared.
    time.advance(std::chrono::seconds(30));
    EXPECT_EQ(clipboard(), "a note");
}

class SecurityApiTest : public testing_support::SignedInTest {};

TEST_F(SecurityApiTest, ReadsAndChangesHowManyPasswordsANewDeviceNeeds) {
    // Comes first because the settings belong to a signed-in member; it also fixes the password
    // used below, pw-robin.
    signUp("robin");
    SecurityApi security(*account);
    EXPECT_EQ(*finish(security.read())->value, (SecuritySettings{1, true}));
    EXPECT_EQ(*finish(security.setNewDevicePasswords(2, "pw-robin"))->value, (SecuritySettings{2, true}));
    // A wrong password has to give an error and leave the stored value alone, so the settings are
    // read again from the service and must still say 2.
    const auto refused = finish(security.setNewDevicePasswords(1, "wrong"));
    EXPECT_TRUE(refused->error);
    EXPECT_EQ(finish(security.read())->value->newDevicePasswords, 2);
}

TEST(SecuritySettings, ReadsLeniently) {
    EXPECT_EQ(SecuritySettings::fromJson(Json::object()), (SecuritySettings{1, false}));
    // Strings aren't converted: "3" and "true" count as absent and give the defaults, 1 and false.
    EXPECT_EQ(SecuritySettings::fromJson(Json{{"newDevicePasswords", "3"}, {"rulesAvailable", "true"}}),
              (SecuritySettings{1, false}));
    EXPECT_EQ(SecuritySettings::fromJson(Json{{"newDevicePasswords", 3}, {"rulesAvailable", true}}),
              (SecuritySettings{3, true}));
    // Only an integer that fits counts; anything else reads as absent.
    for (const Json& count : {Json(1e300), Json(-1e300), Json(2.5), Json(qint64(1) << 40)})
        EXPECT_EQ(SecuritySettings::fromJson(Json{{"newDevicePasswords", count}}).newDevicePasswords, 1) << count.dump();
}

}  // namespace
}  // namespace velto

// The Hooks struct's field list and the scope that puts a struct back.
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace velto {
namespace {

struct Listed {
    struct Hooks {
        std::function<int()> count;
        QString label;
        std::optional<int> limit;
        std::vector<int> takers;
        bool on;
        VELTO_HOOK_FIELDS(count, label, limit, takers, on)
    };
    static inline Hooks hooks;
};

struct OneLeftOut {
    struct Hooks {
        std::function<int()> count;
        QString label;
        VELTO_HOOK_FIELDS(count)
    };
};

static_assert(hookFields::complete<Listed::Hooks>());
static_assert(!hookFields::complete<OneLeftOut::Hooks>(), "a field missing from the list is caught");

TEST(Hooks, TheFieldListNamesEveryFieldInOrder) {
    QStringList names;
    std::apply([&](auto... field) { (names.append(QString::fromLatin1(field.name)), ...); }, Listed::Hooks::fields());
    EXPECT_EQ(names, QStringList({"count", "label", "limit", "takers", "on"}));
    Listed::Hooks hooks{};
    hooks.*std::get<1>(Listed::Hooks::fields()).member = QStringLiteral("set through the list");
    EXPECT_EQ(hooks.label, "set through the list");
}

TEST(Hooks, AScopePutsTheWholeStructBack) {
    ScopedRestore asBefore(Listed::hooks, [](Listed::Hooks& hooks) { hooks.label = QStringLiteral("start-up"); });
    {
        ScopedRestore restore(Listed::hooks);
        Listed::hooks.label = QStringLiteral("test");
        Listed::hooks.takers.push_back(1);
        Listed::hooks.on = true;
    }
    EXPECT_EQ(Listed::hooks.label, "start-up");
    EXPECT_TRUE(Listed::hooks.takers.empty());
    EXPECT_FALSE(Listed::hooks.on);

    {
        Listed::Hooks replacement{};
        replacement.limit = 3;
        ScopedRestore replaced(Listed::hooks, replacement);
        EXPECT_EQ(Listed::hooks.limit, 3);
        EXPECT_TRUE(Listed::hooks.label.isEmpty()) << "a replacement starts from empty slots";
    }
    {
        ScopedRestore changed(Listed::hooks, [](Listed::Hooks& hooks) { hooks.limit = 4; });
        EXPECT_EQ(Listed::hooks.limit, 4);
        EXPECT_EQ(Listed::hooks.label, "start-up") << "a change keeps the other slots";
    }
    EXPECT_FALSE(Listed::hooks.limit.has_value());
    EXPECT_EQ(Listed::hooks.label, "start-up");
}

}  // namespace
}  // namespace velto

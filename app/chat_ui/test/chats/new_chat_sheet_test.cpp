// The New chat sheet's three actions on a wide and on a narrow window: side by side where their
// labels fit, one under the other where they do not, and never cut.
#include "chat_ui/src/chats/new_chat_sheet.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/app_theme.h"
#include "ui/src/controls/velto_button.h"

#include <QSet>
#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(NewChatSheetLook, TheActionsStackOnANarrowWindowAndNoLabelIsCut) {
    VirtualTime time;
    ScopedRestore<VeltoChatHooks::Hooks> hooks{VeltoChatHooks::hooks};
    VeltoChatHooks::hooks.addFriend = [](QWidget*) -> QCoro::Task<> { co_return; };
    for (const int width : {1280, 360}) {
        Navigator root;
        Theme::provide(&root, AppTheme::light());
        root.resize(width, 720);
        NewChatSheet* sheet = nullptr;
        root.open(PageRoute::of([&] { return sheet = new NewChatSheet({ListedFriend{3, QStringLiteral("Ann")}}, &root); }));
        root.show();
        ScreenProbe probe(&root);
        ASSERT_TRUE(probe.waitFor([&] { return sheet && sheet->isVisible(); }));
        settleEventLoop();
        QList<VeltoButton*> pills = sheet->findChildren<VeltoButton*>(QStringLiteral("pill"));
        ASSERT_EQ(pills.size(), 3);
        QSet<int> rows;
        for (VeltoButton* pill : pills) {
            EXPECT_EQ(pill->shownLabel().toStdString(), pill->text().toStdString()) << width;
            EXPECT_LE(pill->mapTo(&root, QPoint(pill->width(), 0)).x(), width) << pill->text().toStdString();
            rows.insert(pill->mapTo(&root, QPoint()).y());
        }
        EXPECT_EQ(rows.size(), width == 1280 ? 1 : 3) << width;
    }
}

}  // namespace
}  // namespace velto

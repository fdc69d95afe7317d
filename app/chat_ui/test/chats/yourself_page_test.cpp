// The Yourself page keeps its cards, and the one with the focus, when a change touches another
// chat or another of its threads; a card whose words changed is drawn anew.
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/chat_thread.h"
#include "chat_ui/src/chats/yourself_page.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "screen_probe.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace velto {
namespace {

ChatLine lineAt(const QString& id, qint64 minute, QStringList threads = {}) {
    ChatLine line;
    line.id = id;
    line.text = QStringLiteral("words of ") + id;
    line.serverId = 2000 + minute;
    line.at = Timestamp::fromMillis(1704067200000 + minute * 60000);
    line.fromMe = true;
    line.threads = std::move(threads);
    return line;
}

TEST(YourselfPageRows, AChangeElsewhereKeepsTheCardsAndTheFocus) {
    VirtualTime time;
    ScopedRestore<VeltoChat::Hooks> chatHooks{VeltoChat::hooks};
    ScopedRestore<VeltoChatHooks::Hooks> chatUiHooks{VeltoChatHooks::hooks};
    VeltoChat::hooks.labelOf = [](qint64 userId) { return QStringLiteral("Friend %1").arg(userId); };
    VeltoChat& engine = VeltoChat::instance();
    for (const Conversation& chat : std::vector<Conversation>(engine.conversationsByKey())) engine.forget(chat.key());
    engine.yourself();

    YourselfPage page;
    page.resize(420, 760);
    page.show();
    ScreenProbe probe(&page);
    auto* system = qobject_cast<ListRow*>(probe.widget(QStringLiteral("System Messages")));
    ASSERT_NE(system, nullptr);
    system->setFocus();
    QPointer<ListRow> focused(system);
    QPointer<QWidget> devices(probe.widget(QStringLiteral("To Your Other Devices")));
    ASSERT_FALSE(devices.isNull());

    // Another chat: nothing on the page changes.
    engine.conversationWith(2);
    engine.addLine(QStringLiteral("u2"), lineAt(QStringLiteral("m2"), 1));
    ASSERT_FALSE(focused.isNull());
    EXPECT_EQ(page.focusWidget(), focused.data());
    EXPECT_FALSE(devices.isNull());

    // A line to the other devices: that card shows it, the focused one stays.
    engine.addLine(QStringLiteral("self"), lineAt(QStringLiteral("d1"), 2, {ChatThread::otherDevices}));
    ASSERT_FALSE(focused.isNull());
    EXPECT_EQ(page.focusWidget(), focused.data());
    EXPECT_TRUE(devices.isNull()) << "the card with new words is drawn anew";
    auto* shown = qobject_cast<ListRow*>(probe.widget(QStringLiteral("To Your Other Devices")));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->subtitle().contains(QStringLiteral("words of d1"))) << shown->subtitle().toStdString();
}

}  // namespace
}  // namespace velto

// The entry point names the app and shows its root screen inside the host's window.
#include "one/src/host_window.h"
#include "notifications/src/velto_notifications.h"
#include "one/src/velto_one.h"
#include "sms_request/src/velto_sms.h"
#include "velto_rorid_zavevid/src/main.h"
#include <QLabel>
#include <gmock/gmock.h>

namespace velto {
namespace {

TEST(EntryPoint, NamesTheAppAndFillsTheHostWindow) {
    EXPECT_TRUE(VeltoOne::appName.isEmpty());
    QMainWindow window;
    window.setObjectName(kHostWindowName);

    EXPECT_EQ(velto_app_main(0, nullptr), 0);

    EXPECT_EQ(VeltoOne::appName, "Velto One");
    ASSERT_NE(window.centralWidget(), nullptr);
    const auto labels = window.centralWidget()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "Velto One");

    EXPECT_EQ(VeltoNotifications::channelId, "chat");
    EXPECT_EQ(VeltoNotifications::channelName, "Messages");
    EXPECT_TRUE(VeltoSms::openUrl);
}

}  // namespace
}  // namespace velto

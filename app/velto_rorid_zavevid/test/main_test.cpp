// The entry point names the app and shows its root screen inside the host's window.
#include "one/src/host_window.h"
#include "api_client/src/device_id.h"
#include "notifications/src/velto_notifications.h"
#include "one/src/velto_one.h"
#include "one/src/velto_one_app.h"
#include "sms_request/src/velto_sms.h"
#include "velto_rorid_zavevid/src/main.h"
#include <QLabel>
#include <QTest>
#include <gmock/gmock.h>

namespace velto {
namespace {

TEST(EntryPoint, NamesTheAppAndFillsTheHostWindow) {
    EXPECT_TRUE(VeltoOne::hooks.appName.isEmpty());
    QMainWindow window;
    window.setObjectName(kHostWindowName);

    EXPECT_EQ(velto_app_main(0, nullptr), 0);

    EXPECT_EQ(VeltoOne::hooks.appName, "Velto One");
    ASSERT_NE(qobject_cast<VeltoOneApp*>(window.centralWidget()), nullptr);
    // The account gate loads the stored account (none here), then welcomes with the app's name.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* title = window.centralWidget()->findChild<QLabel*>("welcomeTitle");
        return title && title->isVisibleTo(&window) && title->text() == "Velto One";
    }, 10000));

    EXPECT_EQ(DeviceId::hooks.appTag, ":friends");
    EXPECT_EQ(DeviceId::hooks.platform, "windows");
    EXPECT_EQ(VeltoNotifications::hooks.channelId, "chat");
    EXPECT_EQ(VeltoNotifications::hooks.channelName, "Messages");
    EXPECT_TRUE(VeltoSms::hooks.openUrl);
}

}  // namespace
}  // namespace velto

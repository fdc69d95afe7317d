#include "one/src/velto_one.h"

#include "notifications/src/velto_notifications.h"
#include "one/src/host_window.h"
#include "one/src/service_wiring.h"
#include "toolkit/src/tasks.h"
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

QString VeltoOne::appName;

namespace {

// A plain screen with the app's name until the shell's own root screen takes its place.
QWidget* makeRootScreen() {
    auto* root = new QWidget;
    root->setObjectName("veltoRootScreen");
    auto* layout = new QVBoxLayout(root);
    auto* name = new QLabel(VeltoOne::appName, root);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    return root;
}

QCoro::Task<> startNotifications() {
    auto& notifications = VeltoNotifications::instance();
    co_await notifications.start();
    co_await notifications.registerToken();
}

}  // namespace

void runVeltoOne() {
    wireApp();
    startTask(QStringLiteral("notifications start"), startNotifications());

    QWidget* root = makeRootScreen();
    if (QMainWindow* window = hostWindow()) {
        window->setCentralWidget(root);
        return;
    }
    root->setWindowTitle(VeltoOne::appName);
    root->show();
}

}  // namespace velto

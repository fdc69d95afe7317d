#include "one/src/velto_one.h"

#include "one/src/host_window.h"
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

}  // namespace

void runVeltoOne() {
    QWidget* root = makeRootScreen();
    if (QMainWindow* window = hostWindow()) {
        window->setCentralWidget(root);
        return;
    }
    root->setWindowTitle(VeltoOne::appName);
    root->show();
}

}  // namespace velto

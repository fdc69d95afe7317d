// velto_rorid_zavevid on Linux: makes the QApplication and the main window, loads
// data/libapp.so beside the program, calls its entry point and runs the event loop.
//
// VELTO_QUIT_AFTER_FIRST_FRAME=1 makes it quit once the window has painted its first frame,
// so a test can start it offscreen and check that it comes up and exits 0.
#include "app_library.h"
#include "one/src/host_window.h"
#include "qt_start_up.h"
#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {

// Quits the event loop after the watched window's first paint.
class QuitAfterFirstFrame : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }
};

void placeWindow(QMainWindow& window) {
    window.setObjectName(velto::kHostWindowName);
    window.setWindowTitle(velto::startup::windowTitle());
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    window.setGeometry(velto::startup::windowGeometry(screen ? screen->logicalDotsPerInch() : 96));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    placeWindow(window);

    velto::AppLibrary library(velto::startup::libraryPath(QCoreApplication::applicationDirPath()));
    if (!library.load()) {
        std::fprintf(stderr, "velto_rorid_zavevid: %s\n", library.error().toUtf8().constData());
        return 1;
    }
    const int started = library.run(velto::startup::entryArguments(QCoreApplication::arguments()));
    if (started != 0) return started;

    QuitAfterFirstFrame quitter;
    if (qEnvironmentVariable("VELTO_QUIT_AFTER_FIRST_FRAME") == "1") window.installEventFilter(&quitter);
    window.show();
    return application.exec();
}

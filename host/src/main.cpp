// velto_rorid_zavevid on Linux: makes the QApplication and the main window, loads
// data/libapp.so beside the program, calls its entry point and runs the event loop.
//
// VELTO_QUIT_AFTER_FIRST_FRAME=1 makes it quit once the window has painted its first frame,
// so a test can start it offscreen and check that it comes up and exits 0.
#include "app_library.h"
#include "early_fonts.h"
#include "one/src/host_window.h"
#include "qt_start_up.h"
#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {

// Quits the event loop after the first paint inside the watched window. It watches the whole
// application: an opaque root screen paints the window's area itself, so the window alone may
// never see a paint event.
class QuitAfterFirstFrame : public QObject {
public:
    explicit QuitAfterFirstFrame(QWidget* window) : window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window() == window_) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

private:
    QWidget* window_;
};

void placeWindow(QMainWindow& window) {
    window.setObjectName(velto::kHostWindowName);
    window.setWindowTitle(velto::startup::windowTitle());
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    window.setGeometry(velto::startup::windowGeometry(screen ? screen->logicalDotsPerInch() : 96));
}

}  // namespace

int main(int argc, char** argv) {
    velto::startup::startReadingFonts();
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

    QuitAfterFirstFrame quitter(&window);
    if (qEnvironmentVariable("VELTO_QUIT_AFTER_FIRST_FRAME") == "1") qApp->installEventFilter(&quitter);
    window.show();
    return application.exec();
}

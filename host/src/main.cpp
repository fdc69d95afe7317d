// velto_rorid_zavevid on Linux: makes the QApplication and the main window while it loads
// data/libapp.so beside the program, then calls its entry point and runs the event loop.
//
// VELTO_QUIT_AFTER_FIRST_FRAME=1 makes it quit once the window has painted its first frame,
// so a test can start it offscreen and check that it comes up and exits 0.
// VELTO_SAY_FIRST_FRAME=1 makes it print "first frame" on standard output at that moment and
// run on, so the shell bench can time its start and then read its memory.
#include "app_library.h"
#include "early_fonts.h"
#include "one/src/host_window.h"
#include "qt_start_up.h"
#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// Runs `done` one turn of the loop after the first paint inside the watched window, when that
// paint is over. It watches the whole application: an opaque root screen paints the window's
// area itself, so the window alone may never see a paint event.
class AfterFirstFrame : public QObject {
public:
    AfterFirstFrame(QWidget* window, std::function<void()> done) : window_(window), done_(std::move(done)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window() == window_) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, done_);
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> done_;
};

void placeWindow(QMainWindow& window) {
    window.setObjectName(velto::kHostWindowName);
    window.setWindowTitle(velto::startup::windowTitle());
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    window.setGeometry(velto::startup::windowGeometry(screen ? screen->logicalDotsPerInch() : 96));
}

}  // namespace

int main(int argc, char** argv) {
    velto::AppLibrary library(velto::startup::libraryPath(velto::startup::programFolder(argv[0])));
    library.startLoading();
    velto::startup::startReadingFonts();
    QApplication application(argc, argv);
    QMainWindow window;
    placeWindow(window);

    if (!library.load()) {
        std::fprintf(stderr, "velto_rorid_zavevid: %s\n", library.error().toUtf8().constData());
        return 1;
    }
    const int started = library.run(velto::startup::entryArguments(QCoreApplication::arguments()));
    if (started != 0) return started;

    const bool quit = qEnvironmentVariable("VELTO_QUIT_AFTER_FIRST_FRAME") == "1";
    const bool say = qEnvironmentVariable("VELTO_SAY_FIRST_FRAME") == "1";
    AfterFirstFrame watcher(&window, [quit, say] {
        if (say) {
            std::fputs("first frame\n", stdout);
            std::fflush(stdout);
        }
        if (quit) QCoreApplication::exit(0);
    });
    if (quit || say) qApp->installEventFilter(&watcher);
    window.show();
    return application.exec();
}

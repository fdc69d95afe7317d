// The floor of the shell bench: a plain Qt Widgets program that opens one empty main window of
// the host program's size and nothing else, linked to Qt Widgets alone. With --say-first-frame
// it prints "first frame" on standard output once that window has painted, the same moment the
// host program reports, and then stays open until it is ended, so its memory can be read.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {

// Prints once the window's first paint is over: the filter sees the paint event before the
// window handles it, so the frame is done one turn of the loop later.
class SayFirstFrame : public QObject {
public:
    explicit SayFirstFrame(QWidget* window) : window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && widget->window() == window_) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] {
                std::fputs("first frame\n", stdout);
                std::fflush(stdout);
            });
        }
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Empty window"));
    window.setGeometry(10, 10, 1280, 720);
    window.setCentralWidget(new QWidget);
    SayFirstFrame sayer(&window);
    if (argc > 1 && std::strcmp(argv[1], "--say-first-frame") == 0) qApp->installEventFilter(&sayer);
    window.show();
    return application.exec();
}

// Starts a picture read through the studio's frame cache, waits until the read has ended on its
// worker thread, and lets the application object go with the read's answer not yet taken on the
// loop, as when a member quits while a draft's pictures load. Exits 0 when it gets out of that;
// the test that starts it fails when it does not end.
#include "create/src/create_frames.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QThreadPool>

int main(int argc, char** argv) {
    // Someone waits for the picture, as a draft's tile does, and still waits as the application
    // object goes (as a coroutine that is never resumed would).
    QFutureWatcher<std::optional<QImage>> waiting;
    {
        QCoreApplication application(argc, argv);
        velto::CreateFrames frames;
        waiting.setFuture(frames.picture(QStringLiteral("/nonexistent/picture.png")));
        QThreadPool::globalInstance()->waitForDone();
    }
    return 0;
}

// Test programs share this main: an offscreen QApplication, and a fresh home folder
// (VELTO_HOME) per test process so that no test reads or writes the member's own files, and
// VELTO_TEST set.
#include <QApplication>
#include <QTemporaryDir>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    qputenv("VELTO_HOME", home.path().toUtf8());
    // Marks a test run: nothing may talk to the service on its own timer (the lanes' keep-warm).
    qputenv("VELTO_TEST", "1");
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}

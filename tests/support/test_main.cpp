// Test programs share this main: an offscreen QApplication, and a fresh home folder
// (VELTO_HOME) per test process so that no test reads or writes the member's own files, and
// VELTO_TEST set.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gmock/gmock.h>

// The mark must stand before any static initializer reads it (the lanes' keep-warm switch is
// one): set in main, it came after them, and every test program kept its lanes warm with a
// request of its own 90 s into a virtual clock.
__attribute__((constructor(101))) static void markTestRun() { setenv("VELTO_TEST", "1", 1); }

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    qputenv("VELTO_HOME", home.path().toUtf8());
    // Marks a test run (set already, above): nothing may talk to the service on its own timer.
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}

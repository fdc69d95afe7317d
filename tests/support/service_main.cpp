// velto_test_service: the local test service as a program, for end-to-end tests and local runs.
//   velto_test_service [--port N] [--data FOLDER]
// Port 0, the default, picks a free one; without --data everything is kept in memory.
// The first line on standard output is the base address, e.g. "http://127.0.0.1:40123".
#include "test_service.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Velto One local test service");
    parser.addHelpOption();
    QCommandLineOption portOption("port", "Port on 127.0.0.1 (0 picks a free one).", "N", "0");
    parser.addOption(portOption);
    QCommandLineOption dataOption("data", "Keep the data in this folder instead of in memory only.", "folder");
    parser.addOption(dataOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "velto_test_service: --port wants a number from 0 to 65535\n");
        return 2;
    }
    velto::TestService service;
    if (parser.isSet(dataOption) && !service.keepDataIn(parser.value(dataOption))) {
        std::fprintf(stderr, "velto_test_service: cannot keep data in %s\n",
                     parser.value(dataOption).toLocal8Bit().constData());
        return 1;
    }
    if (!service.start(quint16(port))) {
        std::fprintf(stderr, "velto_test_service: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("%s\n", service.baseUrl().toUtf8().constData());
    std::fflush(stdout);
    return app.exec();
}

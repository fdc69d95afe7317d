// The stand-in voice service as a program: voice_stand_in [--speech] [--port N]. It prints
// "listening on http://127.0.0.1:PORT" once it listens (port 0, the default, takes a free one).
#include "voice_stand_in.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool speech = arguments.contains(QStringLiteral("--speech"));
    const qsizetype portAt = arguments.indexOf(QStringLiteral("--port"));
    const quint16 port = portAt > 0 ? quint16(arguments.value(portAt + 1).toUInt()) : 0;
    velto::VoiceStandIn service(speech ? velto::VoiceStandIn::Voice::speech : velto::VoiceStandIn::Voice::tone);
    if (!service.start(port)) {
        std::fprintf(stderr, "voice stand-in could not start\n");
        return 1;
    }
    std::printf("listening on %s\n", qPrintable(service.address()));
    std::fflush(stdout);
    return app.exec();
}

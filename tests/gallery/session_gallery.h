#pragma once
// What the session pages of the gallery share: contacts as vCard text, and controllers that
// host and join on this machine's loopback address with no relay, each comparing the contacts
// of its own text.
#include "gallery.h"
#include "session_share/src/services/session/session_controller.h"
#include "session_share/src/services/transport/relay_host_session.h"
#include "toolkit_core/src/clock.h"

#include <QHostAddress>
#include <functional>
#include <memory>
#include <stdexcept>

namespace velto::gallery::sessions {

// One vCard 3.0 card per (name, number).
inline QString cards(const QList<std::pair<QString, QString>>& list) {
    QString text;
    for (const auto& [name, number] : list)
        text += "BEGIN:VCARD\nVERSION:3.0\nFN:" + name + "\nTEL:" + number + "\nEND:VCARD\n";
    return text;
}

// How a controller given no contacts text answers: the member picked nothing (hosting fails),
// or picked a file without cards.
enum class EmptyContacts { nothingPicked, emptyFile };

inline QCoro::Task<bool> fill(VCardContactsRepository& source, QString text, EmptyContacts empty) {
    if (text.isEmpty() && empty == EmptyContacts::nothingPicked) co_return false;
    source.usePickedText(std::move(text));
    co_return true;
}

inline QCoro::Task<std::optional<QString>> loopback() { co_return QStringLiteral("127.0.0.1"); }

inline QCoro::Task<std::unique_ptr<RelayHostSession>> noRelay(QString) {
    throw std::runtime_error("no relay in the gallery");
    co_return std::unique_ptr<RelayHostSession>();
}

inline std::unique_ptr<SessionController> loopbackController(const QString& name, const QString& deviceId,
                                                             const QString& vcf, bool shareNames,
                                                             EmptyContacts empty) {
    SessionControllerSetup setup;
    setup.name = name;
    setup.deviceId = deviceId;
    setup.bindAddress = QHostAddress(QHostAddress::LocalHost);
    setup.lanAddress = [] { return loopback(); };
    setup.contactsFile = [vcf, empty](VCardContactsRepository& source) { return fill(source, vcf, empty); };
    setup.relayHost = [](QString token) { return noRelay(std::move(token)); };
    auto controller = std::make_unique<SessionController>(std::move(setup));
    controller->setShareNames(shareNames);
    return controller;
}

// Runs the loop, and the virtual clock when there is one, until `done`.
inline void spin(const std::function<bool()>& done) {
    spinUntil([&] {
        if (VirtualTime* time = VirtualTime::current()) time->advance(std::chrono::milliseconds(0));
        return done();
    });
}

}  // namespace velto::gallery::sessions

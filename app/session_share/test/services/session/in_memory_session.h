#pragma once
// A host on the virtual clock whose guests reach it over in-memory links: guests that are
// whole controllers, and hand-driven guests whose sealed link records every frame the host
// sends them. Each controller compares the contacts of its own vCard text.
#include "link_test_support.h"
#include "session_share/src/services/session/session_controller.h"
#include "tests/support/memory_peer_link.h"
#include "tests/support/wait_on_events.h"
#include "toolkit_core/src/clock.h"

#include <QMap>
#include <QPointer>
#include <map>
#include <memory>
#include <vector>

namespace velto::testing_support {

using namespace std::chrono_literals;

inline QCoro::Task<std::optional<QString>> answerAddress(std::optional<QString> address) { co_return address; }

// One vCard 3.0 card per (name, number).
inline QString vcard(const QList<std::pair<QString, QString>>& cards) {
    QString text;
    for (const auto& [name, number] : cards)
        text += QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:") + name + QStringLiteral("\nTEL:") + number +
                QStringLiteral("\nEND:VCARD\n");
    return text;
}

inline QCoro::Task<bool> fillWith(VCardContactsRepository& source, QString text) {
    source.usePickedText(std::move(text));
    co_return true;
}

// The contacts hook of a controller whose member picked a file with this text.
inline std::function<QCoro::Task<bool>(VCardContactsRepository&)> vcfSource(QString text) {
    return [text](VCardContactsRepository& source) { return fillWith(source, text); };
}

inline QCoro::Task<std::unique_ptr<SecurePeerLink>> sealedAsMember(std::unique_ptr<PeerLink> raw, QString key) {
    auto sealing = SecurePeerLink::asMember(std::move(raw), std::move(key));
    std::unique_ptr<SecurePeerLink> link = co_await sealing;
    co_return link;
}

// One in-memory wire between a guest and the host; the guest can go silent.
struct Wire {
    QPointer<test::MemoryPeerLink> guestEnd;
    QPointer<test::MemoryPeerLink> hubEnd;
    bool guestSilent = false;
    int hubSent = 0;  // frames the host sent on it
};

// A guest the test speaks for: what it sends is up to the test, what it gets is recorded.
struct HandGuest {
    std::unique_ptr<SecurePeerLink> link;
    std::unique_ptr<LinkRecord> record;

    QList<WireMessage> framesOf(WireType type) const {
        QList<WireMessage> found;
        for (const WireMessage& frame : record->frames)
            if (frame.type == type) found.append(frame);
        return found;
    }
};

struct InMemorySession {
    static inline const QString defaultCard = vcard({{QStringLiteral("Zed"), QStringLiteral("+15550000000")}});

    VirtualTime time;
    QMap<QString, QString> vcards;  // name to the vCard text of their contacts
    std::unique_ptr<SessionController> host;
    std::map<const SessionController*, QStringList> notices;
    std::vector<std::unique_ptr<SessionController>> guests;
    std::vector<std::shared_ptr<Wire>> wires;
    std::vector<std::unique_ptr<HandGuest>> handGuests;
    int dials = 0;

    explicit InMemorySession(QMap<QString, QString> cards = {}, bool hostSharesNames = false)
        : vcards(std::move(cards)) {
        host = make(QStringLiteral("Hosty"), QStringLiteral("host-device"), hostSharesNames);
        watch(host->startHosting());
        contactsRead(*host);
    }

    // Reading a vCard text runs on a worker thread; waits for the controller to be past it.
    static void contactsRead(SessionController& controller) {
        waitOnEvents(
            [&] {
                return controller.phase() != SessionPhase::idle && controller.phase() != SessionPhase::loadingContacts;
            },
            10s);
    }

    std::unique_ptr<SessionController> make(const QString& name, const QString& device, bool shareNames = false) {
        SessionControllerSetup setup;
        setup.name = name;
        setup.deviceId = device;
        setup.bindAddress = QHostAddress(QHostAddress::LocalHost);
        setup.lanAddress = [] { return answerAddress(QStringLiteral("127.0.0.1")); };
        setup.lanConnect = [this](SessionPayload, std::chrono::milliseconds) { return connectToHost(); };
        setup.contactsFile = vcfSource(vcards.value(name, defaultCard));
        auto controller = std::make_unique<SessionController>(std::move(setup));
        controller->setShareNames(shareNames);
        QStringList* log = &notices[controller.get()];
        QObject::connect(controller.get(), &SessionController::noticed, [log](const QString& text) { log->append(text); });
        return controller;
    }

    QCoro::Task<std::unique_ptr<PeerLink>> connectToHost() {
        ++dials;
        auto [guestEnd, hubEnd] = test::MemoryPeerLink::pair();
        auto wire = std::make_shared<Wire>();
        wire->guestEnd = guestEnd.get();
        wire->hubEnd = hubEnd.get();
        guestEnd->tap = [wire](const QString& text) -> std::optional<QString> {
            if (wire->guestSilent) return std::nullopt;
            return text;
        };
        hubEnd->tap = [wire](const QString& text) -> std::optional<QString> {
            ++wire->hubSent;
            return text;
        };
        wires.push_back(wire);
        host->acceptGuest(std::move(hubEnd));
        co_return std::unique_ptr<PeerLink>(std::move(guestEnd));
    }

    SessionController& join(const QString& name, const QString& device, std::optional<SessionPayload> code = {},
                            bool shareNames = false) {
        guests.push_back(make(name, device, shareNames));
        watch(guests.back()->joinSession(code.value_or(*host->code())));
        contactsRead(*guests.back());
        settle();
        return *guests.back();
    }

    // A guest that has said hello under that name and then says what the test sends.
    HandGuest& handGuest(const QString& name, const QString& device) {
        auto [guestEnd, hubEnd] = test::MemoryPeerLink::pair();
        host->acceptGuest(std::move(hubEnd));
        auto sealing = watch(sealedAsMember(std::move(guestEnd), host->code()->sessionKey));
        settle();
        auto guest = std::make_unique<HandGuest>();
        guest->link = std::move(*sealing->value);
        guest->record = std::make_unique<LinkRecord>(*guest->link);
        guest->link->send(WireMessage::hello(host->code()->token, name, false, false, device));
        settle();
        handGuests.push_back(std::move(guest));
        return *handGuests.back();
    }

    void settle() {
        for (int pass = 0; pass < 4; ++pass) {
            time.advance(0ms);
            settleEventLoop();
        }
    }

    void advance(std::chrono::seconds by) {
        for (auto step = 0s; step < by; step += 1s) {
            time.advance(1s);
            settle();
        }
    }
};

}  // namespace velto::testing_support

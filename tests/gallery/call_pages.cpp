// The call page in each phase on two call engines joined by the fake network (calling, ringing,
// connected, ended with the voicemail offer), over video, in its screen-share and compact forms,
// the call question with its route pill, and the details sheet of a call line.
#include "../../app/chat_advanced/test/call_test_support.h"
#include "chat_advanced/src/calls/ui/call_actions.h"
#include "chat_advanced/src/calls/ui/call_details.h"
#include "chat_advanced/src/calls/ui/call_float.h"
#include "chat_advanced/src/calls/ui/call_more_sheet.h"
#include "chat_advanced/src/calls/ui/call_page.h"
#include "chat_advanced/src/calls/ui/call_screens.h"
#include "chat_simple/src/models/conversation.h"
#include "chat_simple/src/synced/chat_style.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QAbstractButton>
#include <QApplication>

using namespace velto;
using velto::test::ada;
using velto::test::bea;

namespace {

// Moves the gallery's virtual clock on until the condition holds (at most a minute of it).
void advanceUntil(const std::function<bool()>& condition) {
    for (int step = 0; step < 600 && !condition(); ++step) VirtualTime::current()->advance(std::chrono::milliseconds(100));
}

enum class CallShown { calling, ringing, connected, ended };

// A fresh pair of engines for each picture, never freed: their timers must not outlive the
// gallery's virtual clock, which goes first.
test::CallNetwork& freshNetwork() { return *new test::CallNetwork; }

// The call screens of the pictures: the engine drawn, a member who appears online, one chat.
class SampleScreens final : public CallScreenHost {
public:
    VeltoCalls& calls() override { return *shown; }
    QCoro::Task<bool> appearOnlineFirst(const QWidget*, qint64, QString, QString) override { co_return true; }
    QCoro::Task<> sendText(qint64, QString) override { co_return; }
    std::optional<CallChat> chat(const QString& key) const override {
        if (key == Conversation::keyFor(bea)) return CallChat{bea, 0, "Bea Rossi"};
        return std::nullopt;
    }
    void removeHere(const QString&, const QString&) override {}
    std::optional<QString> nickname() const override { return std::nullopt; }

    VeltoCalls* shown = nullptr;
};

void sampleSources(VeltoCalls& calls) {
    static SampleScreens screens;
    screens.shown = &calls;
    CallScreens::use(&screens);
    CallScreens::hooks.leaveVoicemail = [](const QWidget*, qint64) -> QCoro::Task<> { co_return; };
    CallScreens::hooks.routeOf = [](qint64) { return CallRouteFacts{.route = CallRoute::direct}; };
}

std::function<QWidget*(QWidget*)> callPage(CallShown shown) {
    return [shown](QWidget* host) -> QWidget* {
        test::CallNetwork& network = freshNetwork();
        network.names = {{ada, "Ada Lovelace"}, {bea, "Bea Rossi"}};
        VeltoCalls& a = network.add(ada);
        VeltoCalls& b = network.add(bea);
        startTask("gallery call", a.call(bea, "Bea Rossi", false));
        advanceUntil([&] { return b.state().phase == CallPhase::ringing; });
        if (shown == CallShown::connected) {
            startTask("gallery answer", b.accept());
            advanceUntil([&] { return b.state().phase == CallPhase::connected; });
        }
        if (shown == CallShown::ended) {
            b.decline();
            advanceUntil([&] { return a.state().phase == CallPhase::ended; });
        }
        sampleSources(shown == CallShown::calling || shown == CallShown::ended ? a : b);
        return new CallPage(host);
    };
}

// A connected call on Bea's side, on the call page, with a sheet of the page opened over it.
std::function<QWidget*(QWidget*)> connectedWith(std::function<QCoro::Task<>(QWidget*)> sheet) {
    return [sheet](QWidget* host) -> QWidget* {
        QWidget* page = callPage(CallShown::connected)(host);
        gallery::opening(sheet(page));
        return page;
    };
}

// A picture of soft diagonal bands, standing in for a camera.
VideoFrame sampleVideoFrame(int width, int height, int shift) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = qRgb(60 + (x + shift) % 160, 90 + (y * 2) % 120, 150 + (x + y + shift) % 100);
    }
    return VideoFrame{picture};
}

// Bea's connected video call on her page (inside its selfie frame, `shown`), 47 s in, with
// Ada's picture arriving; `screen`: Ada shares her screen; `throughServer`: Bea's connection then
// turns out to run through a relay, and the page tells that her video goes down to Super data
// saver. Without a page, only the call (for the floating window). Bea's calls come back too,
// for her own camera.
struct TheirPicture {
    QWidget* shown = nullptr;
    CallPage* page = nullptr;
    VeltoCalls* mine = nullptr;
    std::shared_ptr<MediaStreamTrack> theirs;
};
TheirPicture withTheirPicture(QWidget* host, bool screen, bool throughServer = false, bool withPage = true) {
    test::CallNetwork& network = freshNetwork();
    network.names = {{ada, "Ada Lovelace"}, {bea, "Bea Rossi"}};
    VeltoCalls& a = network.add(ada);
    VeltoCalls& b = network.add(bea);
    startTask("gallery call", a.call(bea, "Bea Rossi", true));
    advanceUntil([&] { return b.state().phase == CallPhase::ringing; });
    startTask("gallery answer", b.accept());
    advanceUntil([&] { return b.state().phase == CallPhase::connected; });
    sampleSources(b);
    QWidget* shown = withPage ? makeFramedCallPage(host) : nullptr;
    auto* page = shown ? shown->findChild<CallPage*>() : nullptr;
    auto track = std::make_shared<MediaStreamTrack>("video", "remote");
    auto stream = std::make_shared<MediaStream>("ada-camera");
    stream->addTrack(track);
    network.device(b).rtc.connections.at(0)->onTrack(RtcTrackEvent{track, {stream}});
    // The connection's statistics name its way, as a real one's do, so the route words agree
    // with the status.
    RtcStatsReport way;
    way.add(Json{{"id", "L1"}, {"type", "local-candidate"}, {"candidateType", throughServer ? "relay" : "host"}});
    way.add(Json{{"id", "P1"}, {"type", "candidate-pair"}, {"nominated", true}, {"state", "succeeded"}, {"localCandidateId", "L1"}});
    network.device(b).rtc.connections.at(0)->stats = way;
    if (screen) {
        CallSignal sharing = CallSignal::of(*a.state().callId, "video");
        sharing.reason = "screen";
        startTask("gallery screen", network.postAs(ada, bea, sharing));
        advanceUntil([&] { return b.state().theirScreen; });
    }
    VirtualTime::current()->advance(std::chrono::seconds(47));
    track->deliverFrame(screen ? sampleVideoFrame(640, 400, 30) : sampleVideoFrame(320, 240, 0));
    if (throughServer) advanceUntil([&] { return b.state().serverSaver; });
    else advanceUntil([&] { return b.state().direct; });
    return {shown, page, &b, track};
}

// A video call: Ada's picture behind it, Bea's camera in the round self view; the controls out
// or tucked.
std::function<QWidget*(QWidget*)> videoCall(bool tucked) {
    return [tucked](QWidget* host) -> QWidget* {
        const TheirPicture call = withTheirPicture(host, false);
        if (const auto& camera = call.mine->connection().videoTrack()) camera->deliverFrame(sampleVideoFrame(160, 120, 80));
        if (!tucked) {
            for (auto* button : call.page->findChildren<QAbstractButton*>())
                if (button->toolTip() == "Show call controls") button->click();
            VirtualTime::current()->advance(CallPage::drawerFlight);  // the controls' flight out
        }
        return call.shown;
    };
}

// The compact form is a platform layer's flag: set for the page's picture, put back once the
// page has gone (not while it goes, as it still listens to the flag then).
int compactPages = 0;

void beCompact() {
    ++compactPages;
    CallPage::pictureInPicture().setValue(true);
}

QWidget* compactly(QWidget* page) {
    QObject::connect(page, &QObject::destroyed, [] {
        --compactPages;
        QMetaObject::invokeMethod(qApp, [] {
            if (compactPages == 0) CallPage::pictureInPicture().setValue(false);
        }, Qt::QueuedConnection);
    });
    return page;
}

// The compact form over their picture.
QWidget* compactCall(QWidget* host) {
    beCompact();
    return compactly(withTheirPicture(host, false).shown);
}

// The compact form before an answer: the status in words.
QWidget* compactCalling(QWidget* host) {
    beCompact();
    return compactly(callPage(CallShown::calling)(host));
}

// A connected voice call with the controls tucked into their handle by the member.
QWidget* connectedTucked(QWidget* host) {
    QWidget* page = callPage(CallShown::connected)(host);
    for (auto* button : page->findChildren<QAbstractButton*>())
        if (button->toolTip() == "Hide call controls") button->click();
    VirtualTime::current()->advance(CallPage::drawerFlight);
    return page;
}

// Both sides muted: the two pills, which wrap at the narrow width.
QWidget* bothMuted(QWidget* host) {
    test::CallNetwork& network = freshNetwork();
    network.names = {{ada, "Ada Lovelace"}, {bea, "Bea Rossi"}};
    VeltoCalls& a = network.add(ada);
    VeltoCalls& b = network.add(bea);
    startTask("gallery call", a.call(bea, "Bea Rossi", false));
    advanceUntil([&] { return b.state().phase == CallPhase::ringing; });
    startTask("gallery answer", b.accept());
    advanceUntil([&] { return b.state().phase == CallPhase::connected; });
    a.media().setMuted(true);
    b.media().setMuted(true);
    advanceUntil([&] { return b.state().theyMuted; });
    sampleSources(b);
    return new CallPage(host);
}

// The floating window over a chat while Ada's camera is on: her picture is the card.
QWidget* floatingOverVideo(QWidget* host) {
    const TheirPicture call = withTheirPicture(host, false, false, false);
    QWidget* shown = CallFloat::wrap(gallery::chatWithBeaBehind(nullptr), host);
    call.theirs->deliverFrame(sampleVideoFrame(320, 240, 0));
    return shown;
}

// The floating window of a connected call over a chat.
QWidget* floatingOverChat(QWidget* host) {
    test::CallNetwork& network = freshNetwork();
    network.names = {{ada, "Ada Lovelace"}, {bea, "Bea Rossi"}};
    VeltoCalls& a = network.add(ada);
    VeltoCalls& b = network.add(bea);
    startTask("gallery call", a.call(bea, "Bea Rossi", false));
    advanceUntil([&] { return b.state().phase == CallPhase::ringing; });
    startTask("gallery answer", b.accept());
    advanceUntil([&] { return b.state().phase == CallPhase::connected; });
    sampleSources(b);
    VirtualTime::current()->advance(std::chrono::seconds(83));
    return CallFloat::wrap(gallery::chatWithBeaBehind(nullptr), host);
}

[[maybe_unused]] const bool callPages = gallery::addPages(
    "call_ui",
    {
        {"call-calling", callPage(CallShown::calling), gallery::windowHeight},
        {"call-ringing", callPage(CallShown::ringing), gallery::windowHeight},
        {"call-connected", callPage(CallShown::connected), gallery::windowHeight},
        {"call-ended-voicemail", callPage(CallShown::ended), gallery::windowHeight},
        {"call-video", videoCall(false), gallery::windowHeight},
        {"call-video-tucked", videoCall(true), gallery::windowHeight},
        {"call-connected-tucked", connectedTucked, gallery::windowHeight},
        {"call-both-muted", bothMuted, gallery::windowHeight},
        {"call-screen-share", [](QWidget* host) -> QWidget* { return withTheirPicture(host, true).shown; }, gallery::windowHeight},
        {"call-compact", compactCall, gallery::windowHeight},
        {"call-compact-calling", compactCalling, gallery::windowHeight},
        {"call-more-sheet", connectedWith([](QWidget* page) { return showCallMore(page); }), gallery::windowHeight},
        {"call-audio-chooser", connectedWith([](QWidget* page) { return chooseAudioQuality(page); }), gallery::windowHeight},
        {"call-video-chooser",
         [](QWidget* host) -> QWidget* {
             const TheirPicture call = withTheirPicture(host, false);
             gallery::opening(chooseVideoQuality(call.page));
             return call.shown;
         },
         gallery::windowHeight},
        {"call-server-route", [](QWidget* host) -> QWidget* { return withTheirPicture(host, false, true).shown; },
         gallery::windowHeight},
        {"call-floating-window", floatingOverChat, gallery::windowHeight},
        {"call-floating-over-video", floatingOverVideo, gallery::windowHeight},
        {"call-question", gallery::chatWithBeaBehind, gallery::windowHeight,
         [](QWidget* page) {
             static VeltoCalls& idle = freshNetwork().add(ada);
             sampleSources(idle);
             ChatHandle handle;
             handle.key = Conversation::keyFor(bea);
             gallery::opening(startCall(page, handle, true));
         }},
        {"call-details", gallery::chatWithBeaBehind, gallery::windowHeight,
         [](QWidget* page) {
             static VeltoCalls& idle = freshNetwork().add(ada);
             sampleSources(idle);
             // Call back shows in the advanced chat only; asked at once, so the other pages keep theirs.
             const std::optional<ChatInterface> was = ChatStyle::hooks.forced;
             ChatStyle::hooks.forced = ChatInterface::advanced;
             ChatHandle handle;
             handle.key = Conversation::keyFor(bea);
             ChatLine line{.id = "l1", .text = "Velto call · 12:34", .at = Timestamp::fromMillis(1'765'000'000'000),
                           .call = ChatCall{.id = "c-5f2a9", .outcome = "completed", .out = true, .s = 754, .up = true}};
             gallery::opening(showCallDetails(page, handle, line));
             ChatStyle::hooks.forced = was;
         }},
    });

}  // namespace

// The screens of a file beam on two beam engines joined by the fake network: the question
// before a beam, the dialog in each phase on the sending and the receiving side, and the banner
// with the outcome.
#include "../../app/chat_advanced/test/beam_test_support.h"
#include "chat_advanced/src/calls/ui/file_beam_screens.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "ui/src/dialogs/velto_dialog.h"


using namespace velto;

namespace {

enum class BeamShown { offering, ringing, connecting, transferring };

// The pair of the picture being drawn; the one before goes when the next is made. The last one
// stays to the end of the process, like the gallery's other sample engines: its engines and
// timers would otherwise go after the application, among the static objects.
test::BeamPair& freshPair(bool connects = true) {
    static auto* pair = new std::unique_ptr<test::BeamPair>;
    pair->reset();
    *pair = std::make_unique<test::BeamPair>();
    (*pair)->ada.rtc.autoConnect = connects;
    (*pair)->bea.rtc.autoConnect = connects;
    return **pair;
}

void openDialogOf(FileBeams& beams, QWidget* page) {
    startTask("gallery beam dialog", [](QCoro::Task<std::optional<QVariant>> t) -> QCoro::Task<> { co_await std::move(t); }(
                                         veltoDialog(page, VeltoDialogParts{.dismissible = false, .builder = [&beams](QWidget* parent) {
                                                                                return new FileBeamDialog(beams, parent);
                                                                            }})));
}

// With `markup` each side's name for the other and the file's name are a hostile member's.
std::function<void(QWidget*)> beamIn(BeamShown shown, bool markup = false) {
    return [shown, markup](QWidget* page) {
        test::BeamPair& pair = freshPair(shown != BeamShown::connecting);
        const QString file = markup ? gallery::hostile("<b>Beam</b>") + ".txt" : QStringLiteral("Holiday film.mp4");
        if (markup) {
            pair.ada.peerName = gallery::hostile("Bea");
            pair.bea.peerName = gallery::hostile("Ada");
        }
        constexpr qint64 sent = 1536 * 1024;
        // The transfer picture announces more than the file holds, and Bea's answers stop
        // coming once the bytes flow, so Ada's dialog stays part of the way through.
        const qint64 announced = shown == BeamShown::transferring ? 4 * 1048576 : 62914560;
        startTask("gallery beam", pair.ada.beams->beam("", "u2", std::nullopt, file, pair.makeFile(markup ? "markup.txt" : file, sent),
                                                       std::nullopt, announced));
        pair.until([&] { return pair.bea.beams->phase() == BeamPhase::ringing; });
        if (shown == BeamShown::connecting || shown == BeamShown::transferring) {
            startTask("gallery accept", pair.bea.beams->accept());
            pair.until([&] { return pair.bea.beams->phase() != BeamPhase::ringing; });
        }
        if (shown == BeamShown::transferring) {
            pair.until([&] { return pair.bea.beams->phase() == BeamPhase::transferring; });
            pair.bea.deliver = nullptr;
            pair.until([&] { return pair.ada.beams->doneBytes() == sent; });
        }
        const bool theirs = shown == BeamShown::ringing || shown == BeamShown::connecting;
        openDialogOf(theirs ? *pair.bea.beams : *pair.ada.beams, page);
    };
}

[[maybe_unused]] const bool fileBeamPages = gallery::addPages(
    "call_ui",
    {
        {"beam-question", gallery::chatWithBeaBehind, gallery::windowHeight,
         [](QWidget* page) {
             startTask("gallery question", [](QCoro::Task<bool> t) -> QCoro::Task<> { co_await std::move(t); }(offerBeam(
                                               page, true, "", "u2", std::nullopt, "Holiday film.mp4", "", std::nullopt, 62914560)));
         }},
        {"beam-offering", gallery::chatWithBeaBehind, gallery::windowHeight, beamIn(BeamShown::offering)},
        {"beam-ringing", gallery::chatWithBeaBehind, gallery::windowHeight, beamIn(BeamShown::ringing)},
        {"beam-connecting", gallery::chatWithBeaBehind, gallery::windowHeight, beamIn(BeamShown::connecting)},
        {"beam-transferring", gallery::chatWithBeaBehind, gallery::windowHeight, beamIn(BeamShown::transferring)},
        {"beam-ringing-markup-names", gallery::chatWithBeaBehind, gallery::windowHeight, beamIn(BeamShown::ringing, true)},
        {"beam-transferring-markup-names", gallery::chatWithBeaBehind, gallery::windowHeight,
         beamIn(BeamShown::transferring, true)},
        {"beam-banner", gallery::chatWithBeaBehind, gallery::windowHeight,
         [](QWidget*) { sayBeam("\"Holiday film.mp4\" was sent to Bea Rossi by direct connection."); }},
    });

}  // namespace

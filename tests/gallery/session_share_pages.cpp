// The session dialogs over a sample page: the poke pair, the unread notice, the friend requests
// both ways, the unfriend question, the story game's two menus, the story request and both
// announcements.
#include "gallery.h"
#include "gallery_helpers.h"
#include "session_share/src/services/session/session_controller.h"
#include "session_share/src/ui/session_chime.h"
#include "session_share/src/ui/session_dialogs.h"
#include "session_share/src/ui/session_games.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/page_frame.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

using namespace velto;

namespace {

// The text style and colour are taken from the host's theme, so the lines follow whichever theme
// the gallery draws the page in.
PageFrame* connectSamplePage(QWidget* host) {
    auto* page = new PageFrame("Connect", host);
    for (const char* line : {"Mutual Connections (12)", "Ana, Ben and Cy", "Your contacts (Only visible to you)"}) {
        auto* label = new QLabel(line, page->body());
        Theme::of(host).text.bodyLarge.withColour(Theme::of(host).scheme.onSurface).applyTo(label);
        page->bodyLayout()->addWidget(label);
    }
    return page;
}

// Every entry of the table below draws this same page; what sets them apart is the dialog opened
// by the entry's step.
QWidget* connectSharePage(QWidget* host) { return connectSamplePage(host); }

// A session that never starts, for the dialogs that follow one.
SessionController& idleSession() {
    // One controller serves the two pages that show a received poke and the story request. It is
    // made on first use and never deleted, so nothing is torn down at exit. Only a name is set,
    // which is enough as long as nobody hosts or joins with it.
    static SessionController* controller = [] {
        SessionControllerSetup setup;
        setup.name = QStringLiteral("Ana");
        return new SessionController(std::move(setup));
    }();
    return *controller;
}

// The gallery makes no sound.
class SilentPlayer : public ChimePlayer {
public:
    // Both overrides do nothing on purpose, so a dialog can ask for its chime as usual and the
    // gallery stays quiet.
    void stop() override {}
    void play(const QString&) override {}
};
// The player is replaced on the one shared chime and stays replaced for later pages. Calling this
// again merely installs another silent player, so each step can call it without knowing what ran
// before.
void silence() { SessionChime::instance().usePlayer(std::make_unique<SilentPlayer>()); }

// Draws a sky with a dark oval whose place follows the size, so any shape gives a recognisable
// picture. For 640 by 480 the centre is (320, 320) and the radii are 128 and 160, so the oval runs
// from y = 160 down to the bottom edge.
QByteArray photoJpeg(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(0xFF4FC3F7));
    sky.setColorAt(1, QColor(0xFFFFB74D));
    // A new QImage holds undefined pixels, so the whole rectangle must be filled before anything
    // else is drawn.
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0xFF5D4037));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(size.width() / 2, size.height() * 2 / 3), size.width() / 5, size.height() / 3);
    // The painter has to let go of the image before it is encoded.
    painter.end();
    return gallery::imageFileBytes(image, "JPG");
}

// The first two ids are the ones the poke and friend request pages use for Ana and Ben. Zed, whom
// the story is about, is not in the list, so nobody is offered as a source on themselves.
const QList<Participant> askable{Participant{.id = "p1", .name = "Ana"}, Participant{.id = "p2", .name = "Ben"},
                                 Participant{.id = "p3", .name = "Cy"}};

}  // namespace

// The steps pass each dialog's task to gallery::opening. Fields left out of the braces keep their
// defaults, and that is how the plain variants below are made.
[[maybe_unused]] const bool sessionSharePages = gallery::addPages("session-share", {
    {"poke-write", connectSharePage, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(composeSessionMessage(page, "Ana", false)); }},
    {"poke-read", connectSharePage, gallery::windowHeight,
     [](QWidget* page) {
         // The last argument is a function, not a number; it answers 2 here and 0 for the poke to
         // everyone, so the two pages cover both cases.
         gallery::opening(showIncomingSessionMessage(page, {.from = "p1", .name = "Ana", .text = "Look behind you 👀"},
                                                     idleSession(), [] { return qsizetype(2); }));
     }},
    {"poke-read-everyone", connectSharePage, gallery::windowHeight,
     [](QWidget* page) {
         // A poke to everyone still carries its writer's name; the sender id and the toEveryone
         // flag are what differ from the page above.
         gallery::opening(showIncomingSessionMessage(
             page, {.from = "hub", .name = "Ben", .text = "Pizza is here, come to the kitchen!", .toEveryone = true},
             idleSession(), [] { return qsizetype(0); }));
     }},
    {"poke-unread-notice", connectSharePage, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(askToLeaveQueued(page, {.from = "p1", .name = "Ana", .waiting = 1})); }},
    {"friend-request-incoming", connectSharePage, gallery::windowHeight,
     [](QWidget* page) {
         // This request fills in both the words and a landscape photo. The plain page below leaves
         // both out, so together they show the fullest and the barest form.
         gallery::opening(showIncomingFriendRequest(page, {.from = "p2",
                                                           .name = "Ben",
                                                           .text = "We met at the climbing wall last week!",
                                                           .photo = photoJpeg(QSize(640, 480))}));
     }},
    {"friend-request-incoming-plain", connectSharePage, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(showIncomingFriendRequest(page, {.from = "p2", .name = "Ben"})); }},
    {"friend-request-outgoing", connectSharePage, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(composeFriendRequest(page, "Ana", photoJpeg(QSize(200, 200)))); }},
    {"friend-request-outgoing-no-picture", connectSharePage, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(composeFriendRequest(page, "Ana", std::nullopt)); }},
    {"unfriend", connectSharePage, gallery::windowHeight, [](QWidget* page) { gallery::opening(confirmUnfriend(page, "Ana")); }},
    {"story-whom", connectSharePage, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(showVeltoMenuSheet(page, storyWhomSheet(page, "Zed", askable))); }},
    {"story-what", connectSharePage, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(showVeltoMenuSheet(page, storyPromptSheet("Ask Ana\u2026"))); }},
    {"story-request", connectSharePage, gallery::windowHeight,
     [](QWidget* page) {
         // The silent player must be in place before the dialog opens, or the dialog could still
         // reach the real one.
         silence();
         gallery::opening(showStoryRequest(page, {.asker = "Hosty", .subject = "Zed", .digest = "d", .prompt = StoryPrompt::howYouMet},
                                           idleSession()));
     }},
    {"story-announcement-teller", connectSharePage, gallery::windowHeight,
     [](QWidget* page) {
         // Here the viewer is the one telling, marked by `mine`. The listener page leaves that
         // flag at its default and names two tellers, so it also shows how several names are
         // joined.
         silence();
         gallery::opening(showStoryAnnouncement(page, {.tellers = {"Ana"}, .mine = true, .subject = "Zed"}));
     }},
    {"story-announcement-listener", connectSharePage, gallery::windowHeight,
     [](QWidget* page) {
         silence();
         gallery::opening(showStoryAnnouncement(page, {.tellers = {"Ana", "Ben"}, .subject = "Zed"}));
     }},
});

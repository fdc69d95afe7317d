// Sending from the composer through a real engine on the test service: the order in which a
// Send decides what to do, an album whose middle part fails, the selfie video's double Send
// and its time limit, and the page's own ways to send in the tray.
#include "chat_page_fixture.h"

#include "chat_ui/src/extensions/selfie_camera.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/composer/chat_composer_area.h"
#include "chat_ui/src/page/composer/chat_composer_box.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/sending/chat_sending.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"

namespace velto::testing {
namespace {

// The posts of new messages the engine made, as the service stored them.
Json postedMessages(TestService& service) {
    // The result is a copy, so posts made after the call do not appear in it and callers ask again
    // after each send. Anything but an array in the store counts as no posts.
    Json all = service.store("messages");
    return all.is_array() ? all : Json::array();
}

// A file's post carries its description (caption, name) sealed in its body.
std::optional<Json> mediaOf(const Json& message) {
    const QString body = json::text(message, "body");
    // The marker is written as two literals because B is a hex digit: in one piece the escape
    // would swallow it and give a different first character.
    const QString media = QStringLiteral("\x01" "BWMEDIA1 ");
    // A body without the marker is a plain text, and the empty result is how the helpers below
    // tell a text from a file.
    if (!body.startsWith(media)) return std::nullopt;
    return Json::parse(body.mid(media.size()).toStdString());
}

// The words of a post: a text's body, or a file's caption.
QString wordsOf(const Json& message) {
    const std::optional<Json> media = mediaOf(message);
    return media ? json::text(*media, "t") : json::text(message, "body");
}

QString fileNameOf(const Json& message) {
    // A text has no file name, so it gives an empty string, which fails the prefix checks in the
    // tests.
    const std::optional<Json> media = mediaOf(message);
    return media ? json::text(*media, "name") : QString();
}

class ComposerSendTest : public ChatPageTest {
protected:
    ChatPageView* open(const VeltoChatPage& page = friendPage(42)) {
        ChatPageView* view = openPage(page);
        return view;
    }

    // Sends as the page's Send does and lets the engine's delivery run.
    void send(ChatPageView* page) {
        // The task is started and the event loop is given 600 ms, but the end of the send is not
        // awaited. A send held up by the camera therefore returns here while still unfinished,
        // which the selfie video tests rely on.
        startTask("send", page->state().send());
        settle(std::chrono::milliseconds(600));
    }

    bool waitUntil(const std::function<bool()>& condition) {
        // For results whose time depends on the service: returns as soon as the condition holds,
        // and false after ten seconds.
        return ScreenProbe(root.get()).waitFor(condition, std::chrono::seconds(10));
    }

    static PendingAttachment picture(const QString& name) {
        PendingAttachment file;
        // The bytes include the name, so no two pictures in an album have the same content.
        file.bytes = QByteArray("picture of ") + name.toUtf8();
        file.name = name;
        return file;
    }
};


// What one Send makes of the composer as a case left it.
struct SendCase {
    const char* name;
    std::function<void(ChatPageState&)> setUp;
    // With 0 posts the fields about the post are not looked at. The text left in the box and the
    // number of waiting files are checked in each case.
    size_t posts;
    QString body;          // of the one post, when there is one
    bool withFile;         // the post carries a file
    bool hidden;           // the post asks Guarantee read
    QString threadId;      // the post's thread, or empty
    QString boxAfter;
    size_t pendingAfter;
};

// Each case fills the composer on a fresh page, sends once, and compares both the post and what is
// left behind, because a wrong order can show in either.
TEST_F(ComposerSendTest, ASendTakesTheFirstThingTheComposerHoldsInItsOrder) {
    ChatLine own;
    own.id = "l1";
    own.text = "as it was";
    own.fromMe = true;
    const std::vector<SendCase> cases{
        {"a blank box sends nothing", [](ChatPageState& s) { s.composerText->setText("  \n "); }, 0, {}, false, false, {},
         "  \n ", 0},
        {"an edit goes before waiting files and the selfie mode",
         [own](ChatPageState& s) {
             // The box holds the line's own text, so there is no change to save: nothing is
             // posted, the box is emptied and the edit ends. The picture stays waiting, which
             // shows that the edit was taken first and alone.
             s.editing = own;
             s.composerText->setText("as it was");
             s.composer->attach({picture("a.jpg")});
             s.composer->setSelfie(true);
         },
         0, {}, false, false, {}, "", 1},
        {"waiting files go with the trimmed text as their caption",
         [](ChatPageState& s) {
             // The spaces around the words are there to be trimmed: "  look at this " is expected
             // as the caption "look at this".
             s.composerText->setText("  look at this ");
             s.composer->attach({picture("a.jpg")});
         },
         1, "look at this", true, false, {}, "", 0},
        {"Guarantee read hides a text",
         [](ChatPageState& s) {
             s.composer->setSecure(true);
             s.composerText->setText("read me");
         },
         1, "read me", false, true, {}, "", 0},
        {"Guarantee read hides an album too",
         [](ChatPageState& s) {
             s.composer->setSecure(true);
             s.composer->attach({picture("a.jpg")});
         },
         1, "", true, true, {}, "", 0},
        {"a self-destructing reply goes into the Disappearing thread",
         [](ChatPageState& s) {
             // The page itself is in no thread. Only replySelfDestructs sends the answer into the
             // thread "disappearing".
             ChatLine theirs;
             theirs.id = "t1";
             theirs.text = "burns";
             s.replyTo = theirs;
             s.replySelfDestructs = true;
             s.composerText->setText("me too");
         },
         1, "me too", false, false, "disappearing", "", 0},
    };
    for (const SendCase& sendCase : cases) {
        SCOPED_TRACE(sendCase.name);
        // Emptied for each case, so that the count below is of this case's posts alone.
        service.store("messages") = Json::array();
        ChatPageView* page = open();
        ChatPageState& state = page->state();
        sendCase.setUp(state);
        send(page);
        const Json messages = postedMessages(service);
        ASSERT_EQ(messages.size(), sendCase.posts) << messages.dump();
        if (sendCase.posts == 1) {
            const Json& message = messages[0];
            EXPECT_EQ(wordsOf(message), sendCase.body) << message.dump();
            EXPECT_EQ(message.contains("attachment"), sendCase.withFile) << message.dump();
            EXPECT_EQ(json::flag(message, "hidden"), sendCase.hidden) << message.dump();
            // A post outside a thread has no thread member, which is compared as an empty id.
            const Json* thread = json::member(message, "thread");
            EXPECT_EQ(thread ? json::text(*thread, "id") : QString(), sendCase.threadId) << message.dump();
        }
        EXPECT_EQ(state.composerText->text(), sendCase.boxAfter);
        EXPECT_EQ(state.composer->pending().size(), sendCase.pendingAfter);
        EXPECT_FALSE(state.editing.has_value()) << "an unchanged edit ends without a call";
        root->pop();
        settle();
    }
}

// Five files go out and the second is refused. The first is sent with the caption, and the refused
// one comes back together with the three not yet tried: 5 - 1 = 4 waiting files.
TEST_F(ComposerSendTest, AFailedAlbumPartComesBackWithTheRestInOrder) {
    ChatPageView* page = open();
    ChatPageState& state = page->state();
    std::vector<bool> firstHeard;
    std::vector<PendingAttachment> files;
    for (const char* name : {"a.jpg", "b.jpg", "c.png", "d.mp4", "e.jpg"}) files.push_back(picture(name));
    // The service refuses the next post once the first part is in.
    files[0].onSent = [&](bool sent) {
        firstHeard.push_back(sent);
        // The fault is placed from the first file's callback because it strikes the next post
        // once. Placed before the send, it would hit a.jpg instead of b.jpg.
        service.injectFault("POST", "/api/messages",
                            ServiceFault::answer(400, Json{{"error", "That file is not allowed."}}).times(1));
    };
    // The list is moved into the composer, callback included, so files is not used again after
    // this.
    state.composer->attach(std::move(files));
    state.composerText->setText(" the trip ");
    send(page);
    ASSERT_TRUE(waitUntil([&] { return state.composer->pending().size() == 4; }));

    const Json messages = postedMessages(service);
    ASSERT_EQ(messages.size(), 1u) << messages.dump();
    EXPECT_EQ(wordsOf(messages[0]), "the trip") << "the caption stays with the sent first part";
    // Exactly one entry: the first part is reported once, and the failure of a later part is not
    // reported to it.
    EXPECT_EQ(firstHeard, std::vector<bool>{true});
    QStringList back;
    for (const PendingAttachment& file : state.composer->pending()) back << file.name;
    // The refused file leads and the untried ones keep their order, so a second Send carries on
    // where the first stopped.
    EXPECT_EQ(back, (QStringList{"b.jpg", "c.png", "d.mp4", "e.jpg"}));
    EXPECT_TRUE(state.composerText->text().isEmpty()) << "the caption went out: the box is not refilled";
    EXPECT_TRUE(ScreenProbe(root.get()).shows("b.jpg was not sent: That file is not allowed."));
    EXPECT_TRUE(ChatSending::instance().inChat(state.key).empty()) << "the album's bubble goes when it ends";
}

TEST_F(ComposerSendTest, AFailedFirstPartPutsTheCaptionBack) {
    ChatPageView* page = open();
    ChatPageState& state = page->state();
    // Set before the send, so the very first post is refused. Nothing has gone out, and both files
    // come back.
    service.injectFault("POST", "/api/messages", ServiceFault::answer(400, Json{{"error", "No."}}).times(1));
    state.composer->attach({picture("a.jpg"), picture("b.jpg")});
    state.composerText->setText(" the trip ");
    send(page);
    ASSERT_TRUE(waitUntil([&] { return state.composer->pending().size() == 2; }));
    // No part carried the caption out, so it returns to the box, in its trimmed form.
    EXPECT_EQ(state.composerText->text(), "the trip");
}

// A front camera whose start the test lets through, recording what it was asked.
class FakeCamera : public SelfieCamera {
public:
    // The gate for startVideo(). A test that completes it beforehand gets a camera that starts at
    // once, and one that leaves it open can act while the camera is still starting.
    std::shared_ptr<Completion<void>> started = std::make_shared<Completion<void>>();
    // What stopVideo() hands back. Resetting it stands for a recording that gave nothing.
    std::optional<QByteArray> video = QByteArray("selfie video bytes");
    // Empty by default, so take() gives no picture until a test sets one.
    std::optional<QByteArray> photo;
    int stops = 0;
    bool closed = false;

    QCoro::Task<std::optional<QByteArray>> take() override { co_return photo; }
    QCoro::Task<> startVideo() override {
        // The coroutine holds its own share of the gate, so the wait stays valid even if the
        // camera goes away meanwhile.
        const std::shared_ptr<Completion<void>> gate = started;
        co_await gate->wait();
    }
    QCoro::Task<std::optional<QByteArray>> stopVideo() override {
        ++stops;
        co_return video;
    }
    QCoro::Task<> close() override {
        closed = true;
        co_return;
    }
};

class SelfieVideoTest : public ComposerSendTest {
protected:
    SelfieVideoTest() {
        // The hook reads the member when it is called, so a test may still change the camera's
        // settings after construction.
        VeltoChatHooks::hooks.selfieVideoCamera = [this] { return camera; };
    }

    QString sentName() {
        // A name is given only when there is exactly one post, so the name checks also fail on
        // none and on two.
        const Json messages = postedMessages(service);
        return messages.size() == 1 ? fileNameOf(messages[0]) : QString();
    }

    std::shared_ptr<FakeCamera> camera = std::make_shared<FakeCamera>();
};

// The gate stays closed through both Sends. The first starts the film and the second arrives too
// early to stop it, so it has to be remembered and carried out once the camera has started.
TEST_F(SelfieVideoTest, ASecondSendWhileStartingStopsOnceStartedAndSends) {
    ChatPageView* page = open();
    ChatPageState& state = page->state();
    state.composer->setSelfieVideo(true);
    state.composerText->setText("watch me");
    send(page);
    EXPECT_TRUE(state.composer->filming());
    EXPECT_TRUE(state.composer->filmStarting());
    send(page);
    EXPECT_EQ(camera->stops, 0) << "nothing stops before the camera has started";

    camera->started->complete();
    // One settle covers what follows the start: stopping, closing the camera and delivering the
    // post. No third Send is made.
    settle(std::chrono::milliseconds(600));
    EXPECT_EQ(camera->stops, 1);
    EXPECT_TRUE(camera->closed);
    EXPECT_FALSE(state.composer->filming());
    EXPECT_TRUE(sentName().startsWith("selfie-video-")) << sentName().toStdString();
    EXPECT_TRUE(sentName().endsWith(".mp4"));
    EXPECT_EQ(wordsOf(postedMessages(service)[0]), "watch me");
}

// The start gate is open and the recording is empty. The first Send starts the film, the second
// stops it, and with no bytes the words are not posted either.
TEST_F(SelfieVideoTest, NothingRecordedIsSaidAndNothingSent) {
    camera->video.reset();
    camera->started->complete();
    ChatPageView* page = open();
    page->state().composer->setSelfieVideo(true);
    page->state().composerText->setText("watch me");
    send(page);
    send(page);
    EXPECT_TRUE(ScreenProbe(root.get()).shows("Nothing was recorded."));
    EXPECT_TRUE(postedMessages(service).empty());
}

// Only one Send is made, so the stop must come from the time limit: nothing at 59 seconds, and one
// stop at 59 + 1 = 60.
TEST_F(SelfieVideoTest, AMinuteStopsTheVideoAndSendsItWithTheWordsThen) {
    camera->started->complete();
    ChatPageView* page = open();
    ChatPageState& state = page->state();
    state.composer->setSelfieVideo(true);
    state.composerText->setText("first words");
    send(page);
    ASSERT_TRUE(state.composer->filming());
    // Changed while the film runs, to show that the caption is read when the video ends and not
    // when it starts.
    state.composerText->setText("later words");
    // The page's own calls (the draft, the chat's polls) end within each step of the minute.
    advanceOverCalls(time, std::chrono::seconds(59));
    settle();
    EXPECT_EQ(camera->stops, 0);
    advanceOverCalls(time, std::chrono::seconds(1));
    settle(std::chrono::milliseconds(600));
    EXPECT_EQ(camera->stops, 1);
    EXPECT_TRUE(sentName().startsWith("selfie-video-"));
    EXPECT_EQ(wordsOf(postedMessages(service)[0]), "later words");
}

// The pop stands in for a member leaving in the middle of a recording. The camera must be stopped
// and closed, or it would run on without a page, and the unfinished film must not go out.
TEST_F(SelfieVideoTest, ClosingThePageWhileRecordingStopsTheCameraAndSendsNothing) {
    camera->started->complete();
    ChatPageView* page = open();
    page->state().composer->setSelfieVideo(true);
    page->state().composerText->setText("watch me");
    send(page);
    ASSERT_TRUE(page->state().composer->filming());
    root->pop();
    settle(std::chrono::milliseconds(600));
    EXPECT_EQ(camera->stops, 1);
    EXPECT_TRUE(camera->closed);
    EXPECT_TRUE(postedMessages(service).empty());
}

// The words are checked before filming starts, and the member is told why nothing happened.
TEST_F(SelfieVideoTest, WithoutWordsTheVideoDoesNotStart) {
    ChatPageView* page = open();
    page->state().composer->setSelfieVideo(true);
    send(page);
    EXPECT_FALSE(page->state().composer->filming());
    EXPECT_TRUE(ScreenProbe(root.get()).shows("Write your message first: the selfie video goes with it."));
}

// Two Sends with the same modes on. The camera first gives no photo, so the text goes alone with a
// notice. It then gives one, and the text becomes the caption of that file.
TEST_F(ComposerSendTest, ASelfieWithTheTextGoesAsItsCaptionOrSaysWhyNot) {
    auto camera = std::make_shared<FakeCamera>();
    VeltoChatHooks::hooks.selfieCamera = [camera] { return camera; };
    ChatPageView* page = open();
    ChatPageState& state = page->state();
    state.composer->setSelfie(true);
    state.composer->setSecure(true);
    state.composerText->setText("hi");
    send(page);
    EXPECT_TRUE(ScreenProbe(root.get()).shows("No selfie: the camera did not take one. Sent without it."));
    ASSERT_EQ(postedMessages(service).size(), 1u);
    EXPECT_FALSE(postedMessages(service)[0].contains("attachment"));

    // Clears the first post, so that the count of one below belongs to the second send.
    service.store("messages") = Json::array();
    camera->photo = QByteArray("jpeg bytes");
    state.composerText->setText("hi again");
    send(page);
    const Json messages = postedMessages(service);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(fileNameOf(messages[0]).startsWith("selfie-send-"));
    EXPECT_EQ(wordsOf(messages[0]), "hi again");
    // Guarantee read is turned on before the first Send, so this shows the selfie overriding it
    // and not merely the default.
    EXPECT_FALSE(json::flag(messages[0], "hidden")) << "a selfie is never sent hidden";
    EXPECT_TRUE(camera->closed);
}

TEST_F(ComposerSendTest, SavingAnEditSaysWhatHappened) {
    ChatPageView* page = open();
    ChatPageState& state = page->state();
    state.composerText->setText("first");
    send(page);
    const Conversation* conversation = chat->conversation(state.key);
    ASSERT_TRUE(conversation && !conversation->lines().empty());
    // A copy of the line as the engine holds it, taken after a real send, so that the edit names a
    // message the service knows.
    const ChatLine sent = conversation->lines().back();

    state.editing = sent;
    state.composerText->setText("   ");
    send(page);
    EXPECT_TRUE(ScreenProbe(root.get()).shows("A message cannot be emptied: delete it instead."));
    // A refused edit stays open, so the member can correct the text and press Send again, as the
    // next step does.
    EXPECT_TRUE(state.editing.has_value());

    state.composerText->setText("first, better");
    send(page);
    EXPECT_TRUE(ScreenProbe(root.get()).shows("Edited."));
    EXPECT_FALSE(state.editing.has_value());
    EXPECT_TRUE(state.composerText->text().isEmpty());
}

// The list is asked for again after each hook is set, on a page that is already open, so the
// options must be worked out on each call and not once at opening.
TEST_F(ComposerSendTest, TheTrayOffersThePagesWaysToSendByKindOfChat) {
    const auto labels = [](ChatPageView* page) {
        QStringList found;
        for (const ChatSendOption& option : page->state().waysToSend()) found << option.label;
        return found;
    };
    ChatPageView* friendChat = open();
    EXPECT_EQ(labels(friendChat), (QStringList{"Send later", "Poke"})) << "no countdown camera: no selfie asks";
    VeltoChatHooks::hooks.takeSelfieCountdown = [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; };
    EXPECT_EQ(labels(friendChat), (QStringList{"Send later", "Poke", "Ask for a selfie (3-2-1)"})) << "no selfie camera: no swap";
    VeltoChatHooks::hooks.selfieCamera = [] { return std::make_shared<FakeCamera>(); };
    // Swapping needs both the countdown and the selfie camera, while asking for a selfie needs the
    // countdown alone.
    EXPECT_EQ(labels(friendChat), (QStringList{"Send later", "Poke", "Ask for a selfie (3-2-1)", "Swap selfies now"}));

    VeltoChatPage group;
    group.groupId = 5;
    // Both camera hooks are still set, so it is the group that leaves out the poke and the selfie
    // options.
    EXPECT_EQ(labels(open(group)), QStringList{"Send later"});
    VeltoChatPage here;
    here.here = true;
    ChatPageView* herePage = open(here);
    EXPECT_TRUE(labels(herePage).isEmpty());
    // An empty result means that the way to send once with Guarantee read is not offered.
    EXPECT_FALSE(herePage->state().sendSecureOnce()) << "no Guarantee read for one message on this device";
}

// Text and a file are both waiting, so it is the file that makes Send later refuse. "In 5 minutes"
// is a choice from the question of when, and its absence shows that the refusal came first.
TEST_F(ComposerSendTest, SendLaterRefusesWaitingFilesBeforeAskingWhen) {
    ChatPageView* page = open();
    page->state().composer->attach({picture("a.jpg")});
    page->state().composerText->setText("later");
    for (const ChatSendOption& option : page->state().waysToSend())
        if (option.label == "Send later") startTask("send later", option.run(page, page->handle()));
    settle();
    ScreenProbe probe(root.get());
    EXPECT_TRUE(probe.shows("Send later works for text only. Remove the attachment first."));
    EXPECT_FALSE(probe.shows("In 5 minutes"));
}

// The poke is run through the same tray option a member would choose, found by its label, and the
// notice is looked for after time for delivery.
TEST_F(ComposerSendTest, APokeSaysItWent) {
    ChatPageView* page = open();
    for (const ChatSendOption& option : page->state().waysToSend())
        if (option.label == "Poke") startTask("poke", option.run(page, page->handle()));
    settle(std::chrono::milliseconds(600));
    EXPECT_TRUE(ScreenProbe(root.get()).shows("Poked."));
}

TEST_F(ComposerSendTest, SwappingSelfiesSendsMyInstantSelfieAsTheRequest) {
    // The countdown hook is there so that the swap is offered at all. It returns no picture, so
    // the photo that is sent comes from the selfie camera.
    VeltoChatHooks::hooks.takeSelfieCountdown = [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; };
    auto camera = std::make_shared<FakeCamera>();
    VeltoChatHooks::hooks.selfieCamera = [camera] { return camera; };
    ChatPageView* page = open();
    // Asks for the options anew each time and runs the swap as a task, then leaves time for camera
    // and delivery.
    const auto swap = [&] {
        for (const ChatSendOption& option : page->state().waysToSend())
            if (option.label == "Swap selfies now") startTask("swap", option.run(page, page->handle()));
        settle(std::chrono::milliseconds(600));
    };
    // A camera that takes nothing sends nothing.
    swap();
    EXPECT_TRUE(postedMessages(service).empty());
    EXPECT_TRUE(camera->closed);

    // Reset so that the last check speaks of the second swap, since the first had already closed
    // the camera.
    camera->closed = false;
    camera->photo = QByteArray("my face");
    swap();
    const Json messages = postedMessages(service);
    ASSERT_EQ(messages.size(), 1u);
    // The prefix sets the request apart from a selfie sent with a text, whose name begins with
    // "selfie-send-".
    EXPECT_TRUE(fileNameOf(messages[0]).startsWith("selfie-instant-")) << fileNameOf(messages[0]).toStdString();
    EXPECT_TRUE(camera->closed);
    EXPECT_TRUE(ScreenProbe(root.get()).shows(
        "Instant selfie request sent with your photo. When they answer with theirs, you both see both."));
}

}  // namespace
}  // namespace velto::testing

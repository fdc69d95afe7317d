// The post composer against the test service, driven as a member would: the camera and library
// slots filled with fixture files, a fake location source, and the questions answered with the
// probe.
#include "broadcast/src/ui/composer_sheet.h"

#include "account/src/services/appear_offline.h"
#include "app/places/test/fake_geolocation.h"
#include "broadcast/src/ui/broadcast_hooks.h"
#include "broadcast/src/ui/media_thumb.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/server/message_keys.h"
#include "post_screen_fixture.h"
#include "routes/message_form.h"
#include "services/upload_files.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/listenable.h"
#include "ui/src/bars/notification_bar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

using namespace velto;
using namespace velto::testing_support;

namespace {

// Opens the sheet and finds its controls by accessible name. The coroutine behind a sheet ends
// when the sheet closes, so done in the watched outcome tells a closed sheet from one that stayed
// open. Controls are looked up afresh at each use, so a test does not hold on to one that a change
// in the sheet has replaced.
class ComposerTest : public PostScreenTest {
protected:
    // Returns once the composer is visible, so a test can use composer() straight away. The sheet
    // gets the fixture's posts service; a test that swaps a service calls showBroadcastComposer
    // itself.
    std::shared_ptr<Outcome<void>> open(BroadcastComposeSheet input = {}) {
        auto shown = watch(showBroadcastComposer(window->home, std::move(input), *posts));
        EXPECT_TRUE(waitUntil([&] { return composer() != nullptr; }));
        return shown;
    }
    // The open sheet's composer (a closed one may linger until it is deleted).
    BroadcastComposer* composer() const {
        for (BroadcastComposer* found : window->window.findChildren<BroadcastComposer*>())
            if (found->isVisible()) return found;
        return nullptr;
    }
    // The label counts only where the accessible name is empty. The first visible match wins, so
    // when a question has a button with the same name as the sheet's, as "Post" does, a test must
    // tell the two apart itself.
    QAbstractButton* button(const QString& name) const {
        for (QAbstractButton* found : window->window.findChildren<QAbstractButton*>())
            if ((found->accessibleName() == name || (found->accessibleName().isEmpty() && found->text() == name)) &&
                found->isVisible())
                return found;
        return nullptr;
    }
    // Presses the visible button of that name once it is there and enabled.
    void press(const QString& name) {
        // click() does nothing on a disabled button, so waiting for it to exist is not enough.
        ASSERT_TRUE(waitUntil([&] { return button(name) && button(name)->isEnabled(); })) << name.toStdString();
        button(name)->click();
    }
    void choose(const QString& dropdown, const QString& entry) {
        QComboBox* box = nullptr;
        for (QComboBox* found : window->window.findChildren<QComboBox*>())
            if (found->accessibleName() == dropdown && found->isVisible()) box = found;
        ASSERT_TRUE(box) << dropdown.toStdString();
        // findText gives -1 for a missing entry, so a renamed entry fails here by name instead of
        // clearing the box.
        const int at = box->findText(entry);
        ASSERT_GE(at, 0) << entry.toStdString();
        box->setCurrentIndex(at);
        // Qt emits activated for a choice made by the user and not for setCurrentIndex, so it is
        // emitted by hand. It goes out even if the index did not change, which the test of picking
        // the value already shown depends on.
        emit box->activated(at);
    }
    void escape() {
        QWidget* barrier = sheetBarrier();
        ASSERT_TRUE(barrier);
        // Goes straight to the barrier, so the result does not depend on which field has the
        // focus.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(barrier, &key);
    }
    // The sheet's own barrier: the composer's ancestor that the navigator holds.
    QWidget* sheetBarrier() const {
        // Climbs from the composer until the parent is the navigator. With no open composer it
        // stays null, which the callers assert on.
        QWidget* at = composer();
        while (at && at->parentWidget() != window->nav) at = at->parentWidget();
        return at;
    }
    void tapOutside() {
        QWidget* barrier = sheetBarrier();
        ASSERT_TRUE(barrier);
        // Just above the sheet's surface.
        QWidget* surface = composer();
        while (surface->parentWidget() != barrier) surface = surface->parentWidget();
        // The tap lands 2 pixels above the surface: with its top at 100 the point is at 98. A top
        // of 2 or less would put the point on the barrier's edge or outside it.
        ASSERT_GT(surface->geometry().top(), 2);
        const QPointF corner(5, surface->geometry().top() - 2);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // A press reports the left button as held and a release reports none, as in a real
            // click.
            QMouseEvent tap(type, corner, barrier->mapToGlobal(corner), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(barrier, &tap);
        }
    }
    // Reads the last logged text, not what is on screen, so a banner that has already gone still
    // counts until another one is logged.
    bool said(const QString& text) { return waitUntil([&] { return NotificationBar::lastLoggedText() == text; }); }
    // Counts new posts. Edits and reposts go to paths below this one and are not included.
    int postCalls() const { return int(service.requestsTo("POST", "/api/statuses").size()); }
    // The whole body as text, whether a form or JSON. Picture bytes that are not UTF-8 become
    // replacement characters, while field values and file names stay searchable.
    QString fieldsOf(const LoggedRequest& call) const { return QString::fromUtf8(call.body); }

    // dir belongs to a base class and is therefore ready before this member is made.
    UploadFiles files{dir.path()};
};

// A location source whose fixes wait until the test lets them go.
class HeldGeolocation : public places_test::FakeGeolocation {
public:
    // Counts the call before it waits, so waiting shows how many fixes were asked for even while
    // none has been given.
    QCoro::Task<GeoPosition> current(std::chrono::milliseconds) override {
        ++waiting;
        if (!released) co_await qCoro(&gate, &Listenable::changed);
        co_return next;
    }
    void release() {
        // The flag goes up before the signal: a later call would otherwise wait for a signal that
        // has already passed.
        released = true;
        emit gate.changed();
    }
    Listenable gate;
    bool released = false;
    int waiting = 0;
};

// Chat bodies go as they are, so that the service's record of a send can be read back.
class PlainKeys : public MessageKeys {
public:
    QCoro::Task<QString> lockFor(qint64, QString text) override { co_return text; }
    QCoro::Task<QString> lockForGroup(qint64, QString text) override { co_return text; }
    QString open(const QString& text, std::optional<qint64> = std::nullopt) const override { return text; }
    QString openWithin(const QString& line, std::optional<qint64> = std::nullopt) const override { return line; }
    bool isUnreadable(const QString&) const override { return false; }
};

}  // namespace

TEST_F(ComposerTest, ANewPostReachesTheServiceWithItsFieldsAndCloses) {
    const QString one = files.smallPng("one.png"), two = files.smallPng("two.png");
    // The hooks are shared by the whole program, so they are put back when the scope ends; left in
    // place they would answer in later tests.
    ScopedRestore restore(BroadcastHooks::hooks, [&](BroadcastHooks::Hooks& hooks) {
        hooks.library = [=](QWidget*) -> QCoro::Task<QStringList> { co_return QStringList{one, two}; };
        hooks.camera = [](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    });
    auto shown = open();
    EXPECT_TRUE(probe->shows("Post to your Velto One friends"));
    EXPECT_EQ(window->window.focusWidget(), probe->widget("Title", QAccessible::EditableText));
    for (const auto& [name, role] : std::vector<std::pair<QString, QAccessible::Role>>{
             {"Title", QAccessible::EditableText}, {"What is happening?", QAccessible::EditableText},
             {"Share palette", QAccessible::Button}, {"Camera", QAccessible::Button},
             {"Photos and videos", QAccessible::Button}, {"Add where I am", QAccessible::Button},
             {"Pick a place", QAccessible::Button}, {"Who sees it", QAccessible::StaticText},
             {"Zavevid only", QAccessible::ComboBox}, {"Lasts", QAccessible::StaticText},
             {"1 day", QAccessible::ComboBox}, {"Post", QAccessible::Button}})
        EXPECT_TRUE(probe->find(name, role)) << name.toStdString();
    // A combo box reads out its value; the note under it is its description.
    QAccessibleInterface* audience = probe->find("Zavevid only", QAccessible::ComboBox);
    ASSERT_TRUE(audience);
    EXPECT_EQ(audience->text(QAccessible::Description), broadcast_audience::description(BroadcastAudience::zavevid));

    press("Camera");  // cancelled: nothing changes
    press("Photos and videos");
    ASSERT_TRUE(waitUntil([&] { return composer()->picked().size() == 2; }));
    // Two pictures of a few hundred bytes each show as 0.0 MB.
    EXPECT_TRUE(probe->shows("2 of 10 · 0.0 MB"));
    // Pictures and a palette exclude each other: picking files takes the palette button away, just
    // as a palette takes away the media buttons.
    EXPECT_FALSE(button("Share palette"));
    EXPECT_TRUE(button("Remove"));
    ASSERT_TRUE(probe->type("Title", "Morning"));
    composer()->bodyText()->setText("At the lake");
    choose("Who sees it", "Only me");
    choose("Lasts", "1 week");
    // Choosing "Only me" renames the publish button, so waiting for "Post" here would fail.
    press("Keep it private");
    ASSERT_TRUE(waitUntil([&] { return shown->done; }));

    const QList<LoggedRequest> calls = service.requestsTo("POST", "/api/statuses");
    ASSERT_EQ(calls.size(), 1);
    // "Only me" goes out as "me" and 1 week as 168 hours, 7 times 24. Both file names must be in
    // the same request.
    for (const char* field : {"Morning", "At the lake", "me", "168", "one.png", "two.png"})
        EXPECT_TRUE(fieldsOf(calls[0]).contains(field)) << field;
    ASSERT_EQ(posts->mine().size(), 1);
    EXPECT_EQ(posts->mine()[0].title, "Morning");
}

TEST_F(ComposerTest, PublishingRefusesWhatCannotGoAndSaysWhy) {
    ContactPalette huge = ContactPalette::ocean();
    // Adds long names until the wire form reaches paletteWireLimit, so the case holds whatever the
    // limit is.
    for (int i = 0; huge.toWire().size() < paletteWireLimit; ++i)
        huge.colours.append({QStringLiteral("a long colour name %1").arg(i), huge.colours[0].colour});
    struct Case {
        const char* name;
        BroadcastComposeSheet input;
        QString audience;  // picked in the dropdown, when given
        QString said;
    };
    // The shared words miss the limit of 2000 by one. The 1990 characters would pass alone but not
    // beside the ocean palette, which takes part of the room; composerTextLimit says how much is
    // left.
    const QList<Case> cases{
        {"selected with nobody chosen", {.text = "hi"}, "Only selected", "Pick who sees it, or choose Only me."},
        {"a palette too big to post", {.palette = huge}, "", "This palette is too big to post:fewer colours or shorter names."},
        {"shared words over the limit", {.text = QString(2001, 'w')}, "",
         "Too long to go with the palette: at most 2000 characters."},
        {"words too long for the palette", {.text = QString(1990, 'w'), .palette = ContactPalette::ocean()}, "",
         QStringLiteral("Too long to go with the palette: at most %1 characters.")
             .arg(composerTextLimit(ContactPalette::ocean()))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the last logged text, so that a banner from the case before cannot satisfy
        // said() for this one.
        NotificationBar::log("-");
        auto shown = open(c.input);
        // Robin has no friends yet: the people choice that opens with the audience chooses nobody.
        if (!c.audience.isEmpty()) choose("Who sees it", c.audience);
        // A palette post has a publish button of another name, so the name is asked from
        // publishLabel with the case's own input.
        ASSERT_TRUE(waitUntil([&] { return button(publishLabel({.palette = bool(c.input.palette)})) != nullptr; }));
        button(publishLabel({.palette = bool(c.input.palette)}))->click();
        EXPECT_TRUE(said(c.said)) << NotificationBar::lastLoggedText().toStdString();
        // A refusal happens before anything is sent and must leave a sheet that can be used again:
        // open, not busy, no request made.
        EXPECT_FALSE(shown->done);
        EXPECT_FALSE(composer()->isBusy());
        EXPECT_EQ(postCalls(), 0);
        // Closes the sheet that the refusal left open, so that composer() finds the next case's
        // sheet.
        window->closePages();
    }
}

TEST_F(ComposerTest, LimitsCountCharactersAsMembersSeeThem) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");            // two code units
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");  // four
    auto shown = open();
    TextController* title = composer()->titleText();
    TextController* body = composer()->bodyText();
    struct Case {
        const char* what;
        TextController* field;
        QString before;
        QString typed;
        bool kept;
    };
    // In UTF-16 units 120 emoji are 240 and 2000 flags are 8000, so a limit taken from size()
    // would refuse them long before the member had typed that many characters.
    const QList<Case> cases{
        {"the 120th emoji fits the title", title, emoji.repeated(119), emoji, true},
        {"a 121st is refused", title, emoji.repeated(120), emoji, false},
        {"the 2,000th flag fits the body", body, flag.repeated(1999), flag, true},
        {"a 2,001st is refused", body, flag.repeated(2000), flag, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.field->setText(c.before);
        const QString proposed = c.before + c.typed;
        // edit() passes through the field's limit as typing does; setText does not, which is how
        // the 2001 emoji get into the body further down.
        c.field->edit({proposed, TextSelection::collapsed(int(proposed.size()))});
        // A refused edit leaves the old text whole: after the 121st emoji the title still has 240
        // units, not 242.
        EXPECT_EQ(c.field->text().size(), (c.kept ? proposed : c.before).size());
    }
    // The title still holds the 120 emoji of the second case; the body cases did not touch it.
    EXPECT_TRUE(probe->shows("120/120"));
    body->setText(flag);
    EXPECT_TRUE(probe->shows("1/2000"));
    title->setText({});

    // Words handed in are checked on publishing, in the same characters.
    body->setText(emoji.repeated(2001));
    press("Post");
    EXPECT_TRUE(said("Too long to go with the palette: at most 2000 characters."));
    EXPECT_EQ(postCalls(), 0);
    // One emoji fewer, still 4000 UTF-16 units, and the same sheet now publishes: the refusal
    // before did not lock it.
    body->setText(emoji.repeated(2000));
    press("Post");
    ASSERT_TRUE(waitUntil([&] { return shown->done; }));
    EXPECT_EQ(postCalls(), 1);
}

TEST_F(ComposerTest, ExceptWithNobodyChosenPostsWithNoPeople) {
    auto shown = open({.text = "not for them"});
    // An empty list means something different here: "Only selected" with nobody chosen reaches no
    // one and is refused, while "except" with nobody chosen leaves no one out and is a complete
    // choice.
    choose("Who sees it", "Zavevid except");
    press("Post");
    ASSERT_TRUE(waitUntil([&] { return shown->done; }));
    EXPECT_EQ(postCalls(), 1);
}

TEST_F(ComposerTest, APublicPostWithoutAPlaceLooksForOneAndStopsWhenRefused) {
    // The fake is not handed to the sheet; while it exists, the composer's location calls reach
    // it, which the count of asks below confirms.
    places_test::FakeGeolocation location;
    location.granted = LocationPermission::denied;
    // Still denied after the question, so publishing asks once, gets no place and stops before any
    // request.
    location.afterAsking = LocationPermission::denied;
    auto shown = open({.text = "found by place"});
    choose("Who sees it", broadcast_audience::label(BroadcastAudience::public_));
    press("Post");
    EXPECT_TRUE(said("A public post needs a place: Add where I am, or Pick a place."));
    EXPECT_EQ(location.asks, 1);
    EXPECT_FALSE(composer()->place());
    EXPECT_EQ(postCalls(), 0);
    EXPECT_FALSE(shown->done);
}

TEST_F(ComposerTest, PressesWhileAddWhereIAmWaitsMakeOnePost) {
    HeldGeolocation location;
    location.next.latitude = 52.5;
    location.next.longitude = 13.4;
    auto shown = open({.text = "one of them"});
    choose("Who sees it", broadcast_audience::label(BroadcastAudience::public_));
    press("Post");
    // From here the first publish is suspended inside current(), and this is the moment at which
    // further presses must have no effect.
    ASSERT_TRUE(waitUntil([&] { return location.waiting > 0; }));
    QAbstractButton* publish = button("Post");
    ASSERT_TRUE(publish);
    EXPECT_FALSE(publish->isEnabled());
    QAccessibleInterface* spoken = probe->find("Post", QAccessible::Button);
    ASSERT_TRUE(spoken);
    // A screen reader user cannot see the greyed button, so the reason is given as its
    // description.
    EXPECT_EQ(spoken->text(QAccessible::Description), "Busy");
    publish->click();
    QPlainTextEdit* body = composer()->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(body);
    body->setFocus();
    // The keyboard is a second way to publish that does not go through the disabled button, so it
    // needs its own check against a send already running.
    QTest::keyClick(body, Qt::Key_Return, Qt::ControlModifier);
    // A second publish would look for a place too and raise the count to 2.
    EXPECT_EQ(location.waiting, 1);

    location.release();
    // The question's own "Post", outside the sheet; each send that runs asks it.
    const auto confirm = [&]() -> QAbstractButton* {
        for (QAbstractButton* found : window->window.findChildren<QAbstractButton*>())
            if (found->accessibleName() == "Post" && found->isVisible() && composer() && !composer()->isAncestorOf(found))
                return found;
        return nullptr;
    };
    // Three rounds, one for each attempt above: the press, the click and Ctrl+Enter. If more than
    // one send were running, its question would be answered here as well and the extra post would
    // show in the count at the end.
    for (int asked = 0; asked < 3 && !shown->done; ++asked) {
        if (!waitUntil([&] { return confirm() != nullptr || shown->done; })) break;
        if (QAbstractButton* sure = confirm()) sure->click();
        // asked starts at 0, so the first round waits for more than 0 requests, the second for
        // more than 1.
        waitUntil([&] { return shown->done || service.requestsTo("POST", "/api/statuses").size() > asked; });
    }
    ASSERT_TRUE(waitUntil([&] { return shown->done; }));
    EXPECT_EQ(postCalls(), 1);
}

TEST_F(ComposerTest, ThePlaceComesFromTheDeviceAndOneKilometreAsksOnlyBeyondFriends) {
    places_test::FakeGeolocation location;
    location.next.latitude = 52.5;
    location.next.longitude = 13.4;
    auto shown = open();
    press("Add where I am");
    ASSERT_TRUE(waitUntil([&] { return composer()->place().has_value(); }));
    // A fix from the device brings no name and starts at 10 km, the wider of the two ranges.
    EXPECT_EQ(*composer()->place(), (BroadcastPlace{52.5, 13.4, std::nullopt, 10}));
    EXPECT_TRUE(probe->shows("Pinned place"));

    // Friends only: no question.
    press("Within 1 km");
    ASSERT_TRUE(waitUntil([&] { return composer()->place()->locationKm == 1; }));
    press("Area within 10 km");
    ASSERT_TRUE(waitUntil([&] { return composer()->place()->locationKm == 10; }));

    // The audience now reaches past friends, so the same press that went through before must ask
    // first.
    choose("Who sees it", broadcast_audience::label(BroadcastAudience::zavevid1));
    press("Within 1 km");
    ASSERT_TRUE(waitUntil([&] { return probe->shows("Show it within 1 km?"); }));
    press("Keep 10 km");
    ASSERT_TRUE(waitUntil([&] { return !probe->shows("Show it within 1 km?"); }));
    // Declining leaves the range as it was; it must not change before the answer.
    EXPECT_EQ(composer()->place()->locationKm, 10);
    press("Within 1 km");
    // press waits for the button, which appears with the question, so no wait for the question is
    // needed in between.
    press("Use 1 km");
    ASSERT_TRUE(waitUntil([&] { return composer()->place()->locationKm == 1; }));

    // Friends of friends with a place: both lines, and "Change it" keeps the sheet.
    composer()->bodyText()->setText("here");
    press("Post");
    ASSERT_TRUE(waitUntil([&] { return probe->shows("Post to all of them?"); }));
    EXPECT_TRUE(probe->shows("People you don't know may see it."));
    EXPECT_TRUE(probe->shows("It shows where it is, to about 1 km."));
    press("Change it");
    ASSERT_TRUE(waitUntil([&] { return !probe->shows("Post to all of them?"); }));
    EXPECT_EQ(postCalls(), 0);

    press("No location");
    ASSERT_TRUE(waitUntil([&] { return !composer()->place(); }));
    EXPECT_FALSE(shown->done);
}

TEST_F(ComposerTest, LeavingClosesAtOnceUnlessSomethingChanged) {
    const QString dot = files.smallPng("dot.png");
    {
        SCOPED_TRACE("opened with files");
        // Files handed in count as something to lose, so leaving asks although nothing was typed.
        auto shown = open({.media = {dot}});
        ASSERT_TRUE(waitUntil([&] { return composer()->picked().size() == 1; }));
        // A sheet opened with files does not put the focus in the title, unlike an empty one.
        EXPECT_NE(window->window.focusWidget(), probe->widget("Title", QAccessible::EditableText));
        escape();
        ASSERT_TRUE(waitUntil([&] { return probe->shows("Discard this post?"); }));
        EXPECT_TRUE(probe->shows("What you wrote is not posted."));
        press("Keep editing");
        ASSERT_TRUE(waitUntil([&] { return !probe->shows("Discard this post?"); }));
        EXPECT_FALSE(shown->done);
        // A tap outside asks the same.
        tapOutside();
        ASSERT_TRUE(waitUntil([&] { return probe->shows("Discard this post?"); }));
        press("Discard");
        ASSERT_TRUE(waitUntil([&] { return shown->done; }));
    }
    const Broadcast own = ownPost();
    {
        SCOPED_TRACE("an edit left alone");
        auto shown = open({.editing = own});
        EXPECT_TRUE(probe->shows("Edit your post"));
        // The fields are filled from the post, but filling them is not a change, so Escape closes
        // the sheet without a question.
        escape();
        ASSERT_TRUE(waitUntil([&] { return shown->done; }));
    }
    {
        SCOPED_TRACE("Lasts picked with the value shown");
        auto shown = open({.editing = own});
        // The box already shows this value. Picking it still counts as a change, since the
        // composer goes by the choice made and not by a difference in the index.
        choose("Lasts", "1 day");
        escape();
        ASSERT_TRUE(waitUntil([&] { return probe->shows("Discard your changes?"); }));
        EXPECT_TRUE(probe->shows("What you changed is not saved."));
        press("Discard");
        ASSERT_TRUE(waitUntil([&] { return shown->done; }));
    }
}

TEST_F(ComposerTest, AnEditKeepsTheLifetimeAndPostingAgainSendsItOnlyThroughRepost) {
    const Broadcast own = ownPost({{"audience", "me"}});
    auto edited = open({.editing = own});
    composer()->titleText()->setText("changed");
    press("Save changes");
    ASSERT_TRUE(waitUntil([&] { return edited->done; }));
    EXPECT_TRUE(said("Post changed."));
    QList<LoggedRequest> updates = service.requestsTo("POST", QStringLiteral("/api/statuses/%1").arg(own.id));
    ASSERT_EQ(updates.size(), 1);
    EXPECT_TRUE(fieldsOf(updates[0]).contains("changed"));
    // Without durationHours in the request an edit does not touch how long the post lasts.
    EXPECT_FALSE(fieldsOf(updates[0]).contains("durationHours"));

    // Takes the post from mine(), which holds the changed title; own is the copy from before the
    // edit. value(0) gives a default post if the list is empty, where [0] would be undefined.
    auto again = open({.editing = posts->mine().value(0), .repost = true});
    EXPECT_TRUE(probe->shows("Post again from now"));
    choose("Lasts", "3 days");
    press("Post again from now");
    ASSERT_TRUE(waitUntil([&] { return again->done; }));
    EXPECT_TRUE(said("Posted again."));
    updates = service.requestsTo("POST", QStringLiteral("/api/statuses/%1").arg(own.id));
    // Posting again takes two requests: one more to the post's own path with the fields, still
    // without a lifetime, and one to its repost path with it.
    ASSERT_EQ(updates.size(), 2);
    EXPECT_FALSE(fieldsOf(updates[1]).contains("durationHours"));
    const QList<LoggedRequest> reposts = service.requestsTo("POST", QStringLiteral("/api/statuses/%1/repost").arg(own.id));
    ASSERT_EQ(reposts.size(), 1);
    // 3 days are 72 hours.
    EXPECT_TRUE(fieldsOf(reposts[0]).contains("\"durationHours\":72")) << fieldsOf(reposts[0]).toStdString();
}

TEST_F(ComposerTest, AnEditedPalettePostOffersNeitherNoPaletteNorMedia) {
    // The library button needs a hook to appear at all. With one set, its absence below is due to
    // the palette and not to a missing hook.
    ScopedRestore restore(BroadcastHooks::hooks, [](BroadcastHooks::Hooks& hooks) {
        hooks.library = [](QWidget*) -> QCoro::Task<QStringList> { co_return QStringList{}; };
    });
    const Broadcast own = ownPost({{"text", ContactPalette::ocean().carriedIn("mine").toStdString()}, {"audience", "selected"}});
    // The palette travels inside the post's text. If it were not read back as one, the checks
    // below would run on an ordinary post.
    ASSERT_TRUE(own.palette);
    auto shown = open({.editing = own});
    EXPECT_TRUE(button("Another palette"));
    EXPECT_FALSE(button("No palette"));
    EXPECT_FALSE(button("Photos and videos"));
    EXPECT_FALSE(button("Share palette"));
    // The dropdown shows the first palette audience; the post keeps its own until one is picked.
    EXPECT_TRUE(probe->find(broadcast_audience::label(BroadcastAudience::anyone), QAccessible::ComboBox));
    EXPECT_EQ(composer()->audience(), BroadcastAudience::selected);
}

TEST_F(ComposerTest, APaletteComesFromThePaletteListAndTakesTheAudienceAlong) {
    const ContactPalette ocean = ContactPalette::ocean(), bright = ContactPalette::bright();
    auto shown = open({.text = "colours"});
    press("Share palette");
    // A palette is picked by clicking its row.
    ASSERT_TRUE(waitUntil([&] { return probe->find(ocean.name, QAccessible::RadioButton) != nullptr; }));
    ASSERT_TRUE(probe->click(ocean.name, QAccessible::RadioButton));
    ASSERT_TRUE(waitUntil([&] { return probe->shows("Share a colour palette"); }));
    // Taking a palette moves the audience from the default, zavevid, to anyone; "No palette" at
    // the end must bring the default back.
    EXPECT_EQ(composer()->audience(), BroadcastAudience::anyone);
    EXPECT_TRUE(probe->shows(QStringLiteral("🎨 ") + ocean.name));
    EXPECT_TRUE(probe->find("Say something about it (optional)", QAccessible::EditableText));

    press("Another palette");
    ASSERT_TRUE(waitUntil([&] { return probe->find(bright.name, QAccessible::RadioButton) != nullptr; }));
    ASSERT_TRUE(probe->click(bright.name, QAccessible::RadioButton));
    ASSERT_TRUE(waitUntil([&] { return probe->shows(QStringLiteral("🎨 ") + bright.name); }));

    press("No palette");
    ASSERT_TRUE(waitUntil([&] { return probe->shows("Post to your Velto One friends"); }));
    EXPECT_EQ(composer()->audience(), BroadcastAudience::zavevid);
    EXPECT_FALSE(shown->done);
}

TEST_F(ComposerTest, SendAsAMessageNeedsSomeoneAndTheFeedAlonePostsAndCloses) {
    int messageSends = 0;
    // Starts from the usual services and replaces just the message send, so the feed post still
    // goes to the test service and can be counted there.
    ComposerServices services = composerServices(*posts);
    services.sendMessages = [&](QStringList, QList<qint64>, QString, QString) -> QCoro::Task<PostMessagesResult> {
        ++messageSends;
        co_return PostMessagesResult{};
    };
    auto shown = watch(showBroadcastComposer(window->home, {.text = "to the feed"}, services));
    ASSERT_TRUE(waitUntil([&] { return composer() != nullptr; }));
    choose("Who sees it", "Send as a message");
    // The people choice opens at once; leaving it chooses nobody.
    ASSERT_TRUE(waitUntil([&] { return probe->shows("Send to…"); }));
    // Leaves the people choice without confirming it. The sheet stays in message mode, and its
    // button says plain "Send" since there is nobody to count.
    window->nav->maybePop();
    ASSERT_TRUE(waitUntil([&] { return button("Send") != nullptr; }));
    EXPECT_TRUE(probe->shows("Sent to each in your own chat. Not posted."));
    EXPECT_FALSE(button("Add where I am"));
    EXPECT_FALSE(probe->shows("Lasts"));
    press("Send");
    // An empty choice is refused on sending, before the feed or the messages are tried.
    EXPECT_TRUE(said("Pick who gets it."));
    EXPECT_EQ(postCalls(), 0);

    press("Choose who gets it");
    ASSERT_TRUE(waitUntil([&] { return probe->shows("Send to…"); }));
    ASSERT_TRUE(probe->click("Your Feed"));
    // The feed counts as one entry in the choice, hence the 1, although it is no person.
    ASSERT_TRUE(probe->click("Done (1)", QAccessible::Button));
    ASSERT_TRUE(waitUntil([&] { return !probe->shows("Send to…") && button("Send"); }));
    press("Send");
    ASSERT_TRUE(waitUntil([&] { return shown->done; }));
    EXPECT_EQ(postCalls(), 1);
    // With the feed alone there is nobody to write to, so the message send must not be called, not
    // even with an empty list.
    EXPECT_EQ(messageSends, 0);
}

TEST_F(ComposerTest, AFeedPostThatFailsKeepsTheDirectSendOpen) {
    // Used up by one call, so the feed post fails while the service is otherwise as usual.
    service.injectFault("*", "/api/statuses", ServiceFault::answer(500).times(1));
    ComposerServices services = composerServices(*posts);
    auto shown = watch(showBroadcastComposer(window->home, {.text = "to the feed"}, services));
    ASSERT_TRUE(waitUntil([&] { return composer() != nullptr; }));
    choose("Who sees it", "Send as a message");
    ASSERT_TRUE(waitUntil([&] { return probe->shows("Send to…"); }));
    ASSERT_TRUE(probe->click("Your Feed"));
    ASSERT_TRUE(probe->click("Done (1)", QAccessible::Button));
    press("Send");
    ASSERT_TRUE(waitUntil([&] { return NotificationBar::lastLoggedText().startsWith("Not posted: "); }));
    EXPECT_FALSE(shown->done);
    EXPECT_FALSE(composer()->isBusy());
    // The words must survive the failure, or the member would have to write them again before
    // another try.
    EXPECT_EQ(composer()->bodyText()->text(), "to the feed");
}

TEST_F(ComposerTest, ASpotWithoutANameGivesAPlaceWithoutOneAtTheSamePrecision) {
    auto shown = open({.text = "meet here", .place = BroadcastPlace{52.5, 13.4, QString("Cafe"), 1}});
    press("On the Map: Cafe");
    ASSERT_TRUE(waitUntil([&] { return probe->find("Use this spot", QAccessible::Button) != nullptr; }));
    auto* name = qobject_cast<QLineEdit*>(probe->widget("Name of this place (optional)", QAccessible::EditableText));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "Cafe");
    name->setText("");
    ASSERT_TRUE(probe->click("Use this spot", QAccessible::Button));
    // The outer place stays set. Its name, also called place, must become empty as an optional,
    // not turn into an empty string.
    ASSERT_TRUE(waitUntil([&] { return composer() && !composer()->place()->place; }));
    // Position and range are those handed in: the 1 km is kept, where a new fix from the device
    // would have started at 10.
    EXPECT_EQ(*composer()->place(), (BroadcastPlace{52.5, 13.4, std::nullopt, 1}));
    EXPECT_TRUE(probe->shows("Pinned place"));
    EXPECT_FALSE(shown->done);
}

TEST_F(ComposerTest, FilesDroppedOnTheSheetAreAddedWithTheSameChecksAndAPaletteTakesNone) {
    const QString one = files.smallPng("one.png"), two = files.smallPng("two.png");
    // Dragged in with the same file twice, a folder and a web address: the two files come in.
    QMimeData dragged;
    dragged.setUrls({QUrl::fromLocalFile(one), QUrl::fromLocalFile(two), QUrl::fromLocalFile(one),
                     QUrl::fromLocalFile(dir.path()), QUrl("https://example.com/three.png")});
    const auto dragOnto = [&](QWidget* target) {
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // Qt delivers a drop after an accepted enter, so a refused enter ends the drag here. This
        // is the way the palette sheet answers false.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    };

    auto shown = open();
    EXPECT_TRUE(dragOnto(composer()));
    ASSERT_TRUE(waitUntil([&] { return composer()->picked().size() == 2; }));
    EXPECT_TRUE(probe->shows("2 of 10 · 0.0 MB"));
    // The files keep the order in which they were dragged in, and the second copy of the first one
    // adds nothing.
    EXPECT_EQ(composer()->picked()[0].path, one);
    EXPECT_EQ(composer()->picked()[1].path, two);
    window->closePages();

    auto palette = open({.palette = ContactPalette::ocean()});
    EXPECT_FALSE(dragOnto(composer()));
    EXPECT_TRUE(composer()->picked().isEmpty());
}

TEST_F(ComposerTest, AFileUnreadableAfterTheFeedPostIsSaidAndSendingAgainPostsNoSecondTime) {
    int sends = 0;
    ComposerServices services = composerServices(*posts);
    // FeedOptions in the pick mean that the feed is chosen along with person 701; a null pointer
    // there leaves the feed out.
    services.chooseFeedOrPeople = [](QWidget*, std::shared_ptr<FeedOptions>, QList<qint64>)
        -> QCoro::Task<std::optional<FeedOrPeoplePick>> { co_return FeedOrPeoplePick{std::make_shared<FeedOptions>(), {701}};
    };
    services.sendMessages = [&](QStringList, QList<qint64> people, QString, QString) -> QCoro::Task<PostMessagesResult> {
        // Fails on the first call and succeeds on the second, like a file that was briefly
        // unreadable.
        if (++sends == 1) throw PostMediaUnreadable("gone");
        PostMessagesResult result;
        result.sent = people;
        co_return result;
    };
    auto shown = watch(showBroadcastComposer(window->home, {.text = "both ways"}, services));
    ASSERT_TRUE(waitUntil([&] { return composer() != nullptr; }));
    choose("Who sees it", "Send as a message");
    // The label counts people and leaves the feed out, so it says 1 although two targets are
    // chosen.
    press("Send to 1");
    EXPECT_TRUE(said("Not sent: a picture or video could not be read."));
    // The feed post goes out before the messages, so it is already there when the file turns out
    // to be unreadable.
    EXPECT_EQ(postCalls(), 1);
    EXPECT_FALSE(shown->done);
    ASSERT_TRUE(waitUntil([&] { return !composer()->isBusy(); }));

    press("Send to 1");
    ASSERT_TRUE(waitUntil([&] { return shown->done; }));
    // Still 1 after the second press: the sheet remembers that the feed has its post and repeats
    // the messages alone.
    EXPECT_EQ(postCalls(), 1);
    EXPECT_EQ(sends, 2);
    EXPECT_TRUE(said("Sent to 1 person, each in your own chat with them."));
}

TEST_F(ComposerTest, ADirectSendToNobodyReachableStaysOpenWithTheResultWords) {
    ComposerServices services = composerServices(*posts);
    services.chooseFeedOrPeople = [](QWidget*, std::shared_ptr<FeedOptions>, QList<qint64>)
        -> QCoro::Task<std::optional<FeedOrPeoplePick>> { co_return FeedOrPeoplePick{nullptr, {701, 702}};
    };
    services.sendMessages = [](QStringList, QList<qint64>, QString, QString) -> QCoro::Task<PostMessagesResult> {
        PostMessagesResult result;
        result.skipped = 2;
        co_return result;
    };
    auto shown = watch(showBroadcastComposer(window->home, {.text = "hello"}, services));
    ASSERT_TRUE(waitUntil([&] { return composer() != nullptr; }));
    choose("Who sees it", "Send as a message");
    EXPECT_TRUE(waitUntil([&] { return probe->shows("2 people chosen · Change"); }));
    press("Send to 2");
    EXPECT_TRUE(said("Not sent to anyone. 2 skipped: you appear offline to those people."));
    // Two people skipped and nobody reached keeps the sheet open with its words; reaching at least
    // some of them closes it, as in the send to three friends at the end.
    EXPECT_FALSE(shown->done);
    EXPECT_EQ(postCalls(), 0);
}

TEST_F(ComposerTest, TheCameraAddsItsCaptureAndCtrlEnterPublishes) {
    const QString shot = files.smallPng("shot.png");
    ScopedRestore restore(BroadcastHooks::hooks, [&](BroadcastHooks::Hooks& hooks) {
        hooks.camera = [=](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return shot; };
    });
    auto shown = open();
    // The camera hook alone is set, and a source without a hook gets no button.
    EXPECT_FALSE(button("Photos and videos"));
    press("Camera");
    ASSERT_TRUE(waitUntil([&] { return composer()->picked().size() == 1; }));
    choose("Who sees it", "Only me");
    probe->widget("Title", QAccessible::EditableText)->setFocus();
    // Ctrl+Enter works from the title as well, and "Only me" asks no further question, so the key
    // press alone finishes the post.
    QTest::keyClick(probe->widget("Title", QAccessible::EditableText), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return shown->done; }));
    const QList<LoggedRequest> calls = service.requestsTo("POST", "/api/statuses");
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(fieldsOf(calls[0]).contains("shot.png"));
}

TEST_F(ComposerTest, ADirectSendReachesTwoFriendsAndSkipsTheOneTheMemberAppearsOfflineTo) {
    const qint64 sam = friendOfRobin("sal"), kim = friendOfRobin("kim"), lee = friendOfRobin("lee");
    // Loaded after the three friendships are made, so that the device's list contains them.
    loadFriends();
    AppearOffline offline(*account, prefs);
    finish(offline.load());
    finish(offline.setToPeer(lee, true));
    // Checked here so that the skip counted below is known to come from this setting.
    ASSERT_TRUE(offline.hidesFrom(lee));

    // The setup keeps a pointer to the keys, so they are declared before the chat and outlive it.
    PlainKeys keys;
    VeltoChat::Setup setup;
    setup.account = [this] { return account->account(); };
    setup.storePath = dir.filePath("velto_chat.json");
    setup.api = newClient();
    setup.keys = &keys;
    VeltoChat chat(std::move(setup));
    // Files go unsealed, so that the service's record shows the name lake.png.
    chat.fileLocks = [](QString, qint64) -> QCoro::Task<bool> { co_return false; };
    // This test's appear-offline state and friends list; nothing is logged.
    struct Recipients final : PostRecipients {
        Recipients(AppearOffline& offline, VeltoZavevid& friends) : offline(offline), friends(friends) {}
        bool hidesFrom(qint64 id) const override { return offline.hidesFrom(id); }
        QCoro::Task<> refusedBy(qint64 id) override { return offline.refusedBy(id); }
        QString labelOf(qint64 id) const override { return friends.labelOf(id); }
        QCoro::Task<> logFor(QList<qint64>, QString, QString) override { co_return; }
        AppearOffline& offline;
        VeltoZavevid& friends;
    } recipients(offline, *friends);

    ComposerServices services = composerServices(*posts);
    services.chooseFeedOrPeople = [=](QWidget*, std::shared_ptr<FeedOptions>, QList<qint64>)
        -> QCoro::Task<std::optional<FeedOrPeoplePick>> { co_return FeedOrPeoplePick{nullptr, {sam, kim, lee}}; };
    // Runs the real send over this test's chat, so the checks below read actual requests at the
    // service.
    services.sendMessages = [&](QStringList paths, QList<qint64> people, QString text, QString title) {
        PostMessageServices with{chat, &recipients};
        return sendPostAsMessages(std::move(with), std::move(paths), std::move(people), std::move(text), std::move(title));
    };
    const QString picture = files.smallPng("lake.png");
    auto shown = watch(showBroadcastComposer(window->home, {.media = {picture}, .text = "at the lake"}, services));
    ASSERT_TRUE(waitUntil([&] { return composer() != nullptr; }));
    choose("Who sees it", "Send as a message");
    press("Send to 3");
    ASSERT_TRUE(waitUntil([&] { return shown->done; }));
    // Reaching two of three is enough to close the sheet, and the banner still accounts for the
    // third.
    EXPECT_TRUE(said("Sent to 2 people, each in your own chat with them. 1 skipped: you appear offline to that person."));
    EXPECT_EQ(postCalls(), 0);

    QStringList reached;
    for (const LoggedRequest& call : service.requestsTo("POST", "/api/messages")) {
        QByteArray type;
        // Header names are compared in lower case because HTTP does not fix their case. The
        // content type carries the boundary that the form is split by.
        for (const auto& [name, value] : call.headers)
            if (name.toLower() == "content-type") type = value;
        const auto form = parseForm(type, call.body);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->value("file").fileName, "lake.png");
        reached.append(QString::fromUtf8(form->value("to").value));
    }
    // No request went out for the third friend, and the other two were sent to in the order
    // chosen.
    EXPECT_EQ(reached, (QStringList{QString::number(sam), QString::number(kim)}));
}

// The posts' pages: the post composer in its ways of opening and with its questions; the
// reactions row, the pass-on choices, the palette card and the own post's menu; the post page,
// its reply and viewers sheets, and the post bubbles; the scroll feed's pages and its empty and
// loading states.
#include "account/src/services/appear_offline.h"
#include "account/src/services/friend_requests.h"
#include "account/src/services/phone_waker.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/services/nearby_broadcasts.h"
#include "broadcast/src/ui/broadcast_actions.h"
#include "broadcast/src/ui/broadcast_bubble.h"
#include "broadcast/src/ui/broadcast_hooks.h"
#include "broadcast/src/ui/broadcast_owner_menu.h"
#include "broadcast/src/ui/broadcast_page.h"
#include "broadcast/src/ui/broadcast_palette_card.h"
#include "broadcast/src/ui/broadcast_reactions.h"
#include "broadcast/src/ui/broadcast_replies.h"
#include "broadcast/src/ui/broadcast_route_choice.h"
#include "broadcast/src/ui/broadcast_scroll_feed.h"
#include "broadcast/src/ui/broadcast_view_page.h"
#include "broadcast/src/ui/broadcast_viewers.h"
#include "broadcast/src/ui/composer_sheet.h"
#include "broadcast/src/ui/feed_options_card.h"
#include "broadcast/src/ui/friend_card.h"
#include "broadcast/src/ui/media_thumb.h"
#include "broadcast/src/ui/member_broadcasts_card.h"
#include "broadcast/src/ui/scroll_feed_page.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "media/src/fake_media_player.h"
#include "media/src/media_hooks.h"
#include "media/src/ui/picture_view.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "routes/broadcast_book.h"
#include "test_service.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/dialogs/velto_menu.h"
#include "ui/src/page_frame.h"
#include "zavevid/src/velto_zavevid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace velto;

namespace {

// A plain page for the sheets and dialogs to open over; the step given with each entry does the
// opening.
QWidget* postsPage(QWidget* host) {
    auto* page = new PageFrame("Posts", host);
    page->bodyLayout()->addWidget(new QLabel("The feed", page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

// The static keeps the directory, and the files in it, until the program ends, when QTemporaryDir
// removes it. Sheets may therefore go on reading the files after sampleFiles() has returned.
const QTemporaryDir& sampleDir() {
    static QTemporaryDir dir;
    return dir;
}

// Two small pictures, and a video too big to go (sparse, so it takes no room).
QStringList sampleFiles() {
    // The order of the paths is relied on: 0 and 1 are the pictures and 2 is the video, which is
    // how addThumbs picks them. The names are fixed, so a second call writes the same files again
    // rather than adding more.
    const QDir dir(sampleDir().path());
    QStringList paths;
    const QList<QColor> shades{QColor::fromHsv(200, 160, 220), QColor::fromHsv(30, 180, 230)};
    for (int i = 0; i < shades.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("picture%1.png").arg(i));
        QImage picture(240, 240, QImage::Format_RGB32);
        picture.fill(shades[i]);
        picture.save(path);
        paths.append(path);
    }
    const QString big = dir.filePath("long.mp4");
    QFile file(big);
    // About 63.2 MiB. Growing the file this way writes no video data, so there is no frame or
    // length to read from it; addThumbs supplies both by other means.
    if (file.open(QIODevice::WriteOnly)) file.resize(66'270'003);
    paths.append(big);
    return paths;
}

// The items carry addresses instead of local paths, as media already posted does, so the composer
// opened on this post has kept media to show. Callers that need it to be a friend's change userId
// on their copy.
Broadcast ownPost() {
    Broadcast post;
    post.id = 41;
    post.userId = 1;
    post.title = "Saturday climb";
    post.text = "The north face, finally.";
    post.audience = BroadcastAudience::zavevid;
    post.items = {{"video", "video/mp4", 0, "http://127.0.0.1:9/a.mp4"}, {"video", "video/mp4", 0, "http://127.0.0.1:9/b.mp4"}};
    return post;
}

// Looks through every top-level window, as the sheet need not be a child of the page that opened
// it. Composers that exist but are hidden are passed over, so the result is null while the sheet
// is still opening or covered by another page. The helpers below look it up afresh instead of
// keeping the pointer.
BroadcastComposer* shownComposer() {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (BroadcastComposer* found : top->findChildren<BroadcastComposer*>())
            if (found->isVisible()) return found;
    return nullptr;
}

void openComposer(QWidget* page, BroadcastComposeSheet input) {
    // The app always has a camera page and a picker behind "Camera" and "Photos and videos";
    // neither is opened here.
    BroadcastHooks::hooks.camera = [](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    // Like the camera hook, it answers at once with nothing chosen.
    BroadcastHooks::hooks.library = [](QWidget*) -> QCoro::Task<QStringList> { co_return QStringList(); };
    // The task runs until the sheet is closed, so it is handed over instead of being waited for.
    // The wait that follows is only for the sheet to become visible; the steps after openComposer
    // count on that, since chooseIn and leaveComposer do not wait themselves.
    gallery::opening(showBroadcastComposer(page, std::move(input), Broadcasts::instance()));
    gallery::spinUntil([] { return shownComposer() != nullptr; });
}

void pressIn(const QString& name) {
    // The button may come later than the sheet, so the whole search is repeated until it succeeds,
    // with the composer looked up anew each round. Returning true straight after the click ends
    // the wait, so the button is pressed once. Either the accessible name or the visible text may
    // match, and both are compared in full.
    gallery::spinUntil([&] {
        BroadcastComposer* composer = shownComposer();
        if (!composer) return false;
        for (QAbstractButton* button : composer->findChildren<QAbstractButton*>())
            if ((button->accessibleName() == name || button->text() == name) && button->isVisible()) {
                button->click();
                return true;
            }
        return false;
    });
}

// Finds the box by its accessible name and makes the choice at once, without waiting; with no
// composer or no such box visible it does nothing.
void chooseIn(const QString& dropdown, const QString& entry) {
    BroadcastComposer* composer = shownComposer();
    if (!composer) return;
    for (QComboBox* box : composer->findChildren<QComboBox*>())
        if (box->accessibleName() == dropdown && box->isVisible()) {
            // The entry must match the label exactly, including case. A label that is not in the
            // list gives -1, which clears the box instead of choosing.
            const int at = box->findText(entry);
            box->setCurrentIndex(at);
            // setCurrentIndex does not emit activated, which Qt keeps for choices made by the
            // user, so it is emitted by hand for whatever listens to it.
            emit box->activated(at);
            return;
        }
}

// Escape reaches the sheet's barrier, as a member's key press does.
void leaveComposer() {
    BroadcastComposer* composer = shownComposer();
    // Climbs from the composer until the parent is the Navigator, which leaves the Navigator's
    // direct child. inherits() compares the class name as text, so the namespace has to be part of
    // it. With no composer shown the pointer stays null and nothing is sent.
    QWidget* barrier = composer;
    while (barrier && barrier->parentWidget() && !barrier->parentWidget()->inherits("velto::Navigator"))
        barrier = barrier->parentWidget();
    if (!barrier) return;
    // The event can live on the stack because sendEvent delivers it before returning and does not
    // take ownership; postEvent would need one on the heap.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(barrier, &key);
}

const BroadcastPlace cafe{52.52, 13.40, QStringLiteral("Café Kranzler, Kurfürstendamm"), 10};

// A friend's running post, with the reactions given so far.
Broadcast friendsPost(QMap<QString, qint64> reactions, QStringList mine) {
    // Only the common parts are filled in: there are no words, media or times, and the callers add
    // what their page is about. In the calls here, each reaction in mine also has a count in
    // reactions.
    Broadcast post;
    post.id = 52;
    post.userId = 7;
    post.title = "Sunday market";
    post.reactions = std::move(reactions);
    post.myReactions = std::move(mine);
    post.routeZavevid = true;
    return post;
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // The theme is looked up from the parent, so the caption takes the colours of the page it is
    // placed on.
    Theme::of(parent).text.labelMedium.withColour(Theme::of(parent).mutedText()).applyTo(label);
    return label;
}

// A friend's post with three pictures.
Broadcast picturesPost() {
    // Two likes, one of them the member's own, and one laugh that is not.
    Broadcast post = friendsPost({{"like", 2}, {"lol", 1}}, {"like"});
    post.text = "Stalls from the bridge to the church.";
    for (int i = 0; i < 3; ++i) post.items.append({"image", "image/png", 0, QStringLiteral("http://127.0.0.1:9/%1.png").arg(i)});
    return post;
}

// Uses the app-wide services. Pages that need a signed-in member take theirs from
// OwnPostsOfTheGallery instead.
QWidget* postPage(QWidget* host, Broadcast post) { return new BroadcastViewPage(std::move(post), "Mia", PostPageServices::app(), host); }

// An unseen post and a seen one that has ended, with its replies.
QWidget* bubblesPage(QWidget* host) {
    auto* page = new PageFrame("Mia", host);
    Broadcast fresh = friendsPost({}, {});
    fresh.text = "Anyone up for the lake tomorrow? Bring a towel, the water is still cold but the sun is out.";
    // Counted back from the clock, so the post is twenty minutes old whenever the page is drawn.
    // Times are in microseconds: 20 × 60 × 1,000,000 is 1,200,000,000.
    fresh.createdAt = Timestamp::fromMicros(Clock::nowUtc().micros() - 20LL * 60 * 1000000);
    // friendsPost sets this to true; clearing it leaves the post with no choice made yet.
    fresh.routeZavevid.reset();
    Broadcast seen = picturesPost();
    // A different id from the post above, so the two bubbles stand for separate posts.
    seen.id = 53;
    seen.viewed = true;
    seen.ended = true;
    seen.saved = true;
    seen.replyCount = 2;
    // Thirty hours is 108,000,000,000 microseconds, far beyond 32 bits, so the LL is needed to
    // have the product worked out in 64 bits.
    seen.createdAt = Timestamp::fromMicros(Clock::nowUtc().micros() - 30LL * 3600 * 1000000);
    page->bodyLayout()->addWidget(new BroadcastBubble(fresh, "Mia", page->body()));
    page->bodyLayout()->addWidget(new BroadcastBubble(seen, "Mia", page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

// The row in its two looks, each with and without reactions; the look over media on a dark
// picture, as the scroll feed shows it.
QWidget* reactionsPage(QWidget* host) {
    auto* page = new PageFrame("Reactions", host);
    // Two reactions are given by name and the third by the emoji itself, so both kinds of key
    // appear in the row. The heart is the member's own.
    const Broadcast given = friendsPost({{"lol", 3}, {"heart", 12}, {QStringLiteral("\U0001F525"), 2}}, {"heart"});
    const Broadcast none = friendsPost({}, {});
    // The rows report a changed post through this callback; here nothing needs keeping, so it does
    // nothing.
    const auto keep = [](const Broadcast&) {};
    QVBoxLayout* column = page->bodyLayout();
    column->addWidget(caption("On the post page", page->body()));
    column->addWidget(new BroadcastReactionsRow(given, "Mia", keep, false, page->body()));
    column->addWidget(new BroadcastReactionsRow(none, "Mia", keep, false, page->body()));
    // A copy that differs only in having ended, so its row can be compared directly with the first
    // one.
    Broadcast ended = given;
    ended.ended = true;
    column->addWidget(caption("An ended post", page->body()));
    column->addWidget(new BroadcastReactionsRow(ended, "Mia", keep, false, page->body()));
    column->addWidget(caption("Over a picture", page->body()));
    auto* picture = new QLabel(page->body());
    QImage dusk(360, 160, QImage::Format_RGB32);
    // A gradient stands in for a photo. The hue runs from 20 at the left to 64 at the right (359 /
    // 8 is 44), and the brightness from 90 at the top to 169 at the bottom (159 / 2 is 79), so the
    // row is seen over changing shades.
    for (int y = 0; y < dusk.height(); ++y)
        for (int x = 0; x < dusk.width(); ++x) dusk.setPixelColor(x, y, QColor::fromHsv(20 + x / 8, 150, 90 + y / 2));
    picture->setPixmap(QPixmap::fromImage(dusk));
    picture->setScaledContents(true);
    // Ignored lets the label take whatever width the column has, instead of asking for the
    // pixmap's 360 pixels. The height is fixed at 150, and scaled contents stretch the picture to
    // fit both.
    picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    picture->setFixedHeight(150);
    // The layout belongs to the label itself, so the rows lie on top of the picture. The stretch
    // comes first and pushes them to its lower edge.
    auto* over = new QVBoxLayout(picture);
    over->addStretch();
    over->addWidget(new BroadcastReactionsRow(given, "Mia", keep, true, picture));
    over->addWidget(new BroadcastReactionsRow(none, "Mia", keep, true, picture));
    column->addWidget(picture);
    column->addStretch();
    return page;
}

// The general choice comes first and the one for a single post below it, so the two can be
// compared on one page.
QWidget* passOnPage(QWidget* host) {
    auto* page = new PageFrame("Friends", host);
    page->bodyLayout()->addWidget(new ZavevidOfZavevidChoice(page->body()));
    page->bodyLayout()->addWidget(caption("Under a post", page->body()));
    page->bodyLayout()->addWidget(new BroadcastRouteChoice(friendsPost({}, {}), page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

QWidget* paletteCardPage(QWidget* host) {
    auto* page = new PageFrame("Post", host);
    page->bodyLayout()->addWidget(new BroadcastPaletteCard(ContactPalette::ocean(), page->body()));
    // The smallest palette that still has something to show. The tags in its name make it visible
    // whether the card draws the name as plain text or as markup.
    ContactPalette one;
    one.name = "Just <b>one</b>";
    one.colours = {ContactPalette::bright().colours.value(0)};
    page->bodyLayout()->addWidget(new BroadcastPaletteCard(one, page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

QWidget* ownerMenuPage(QWidget* host) {
    auto* page = new PageFrame("Post", host);
    auto* row = new QHBoxLayout;
    // The stretch before the button pushes it to the right-hand edge of the page.
    row->addStretch();
    row->addWidget(new BroadcastOwnerMenu(ownPost(), Theme::of(host).scheme.onSurface, page->body()));
    page->bodyLayout()->addLayout(row);
    page->bodyLayout()->addStretch();
    return page;
}

// One screen of the feed, as the member sees it when it is current (or, for a cover, not yet).
QWidget* feedPage(QWidget* host, Broadcast post, bool active = true) {
    // Both times are set here, replacing any the caller gave. The post is forty minutes old with
    // twenty hours to go, so it is still running whenever the page is drawn.
    post.createdAt = Timestamp::fromMicros(Clock::nowUtc().micros() - 40LL * 60 * 1000000);
    post.expiresAt = Timestamp::fromMicros(Clock::nowUtc().micros() + 20LL * 3600 * 1000000);
    return new ScrollFeedPage({std::move(post), "Mia"}, active, ScrollFeedServices::app(), host);
}

// With no posts to show, loading alone decides between the waiting look and the sentence about
// nothing being there.
QWidget* emptyFeed(QWidget* host, bool loading) {
    return new BroadcastScrollFeed({{}, {}, "Nothing from your friends yet.", loading, std::nullopt}, host);
}

// The Feed tab with the filters given, on the tab asked for.
QWidget* postsTab(QWidget* host, PostsFilters filters, int tab = BroadcastPage::posts) {
    // The filters and the open tab are shared between pages, so both are set on every call;
    // otherwise the choice of the page drawn before would carry over. They are set before the page
    // is built.
    BroadcastPage::shownFilters() = std::move(filters);
    BroadcastPage::openTab().setValue(tab);
    return new BroadcastPage({}, host);
}

// Two friends' cards, the first closed and the second open on its sections.
QWidget* friendCardsPage(QWidget* host) {
    auto* page = new PageFrame("Zavevid", host);
    VeltoFriend mia;
    mia.userId = 7;
    mia.mutual = true;
    mia.publicNickname = "Mia";
    mia.publicPin = "MK42";
    // Jo starts as a copy of Mia, so whatever is not changed below is the same for both. The id
    // must change, as the fold keys are made from it.
    VeltoFriend jo = mia;
    jo.userId = 8;
    jo.mutual = false;
    jo.publicNickname = "Jo";
    jo.publicPin = "JO77";
    for (const VeltoFriend& one : {mia, jo}) {
        // The keys look like friend.7.chat and friend.8.chat. Mia's four sections are set closed
        // and Jo's open, before the card is built. Both values are written because the folds are
        // shared and may have been changed by another page.
        for (const char* key : {"chat", "threads", "broadcasts", "groups"})
            VeltoFolds::instance().set(QStringLiteral("friend.%1.%2").arg(one.userId).arg(key), one.userId == 8);
        auto* card = new FriendCard(one, nullptr, FriendCardServices::app(), page->body());
        // The card's own opening is separate from the folds of its sections, so Jo's needs this as
        // well.
        if (one.userId == 8) card->setOpen(true);
        page->bodyLayout()->addWidget(card);
    }
    page->bodyLayout()->addStretch();
    return page;
}

// A picture, a video with its frame and length, and a covered picture and video, at the feed's
// and the composer's sizes.
QWidget* thumbsPage(QWidget* host) {
    // The page starts with nothing but a stretch. addThumbs fills it afterwards, as the step run
    // on the finished page, and relies on that stretch being the last item.
    auto* page = new PageFrame("Thumbnails", host);
    page->setObjectName("thumbs");
    page->bodyLayout()->addStretch();
    return page;
}

void addThumbs(QWidget* page) {
    auto* frame = qobject_cast<PageFrame*>(page);
    if (!frame) return;
    // The video's frame and length come from stand-ins, as FFmpeg and the player are not wired here.
    ScopedRestore<MediaHooks::Hooks> frames(MediaHooks::hooks);
    // Replaced only until this function returns, when the ScopedRestore above puts the earlier
    // hooks back. The thumbnails must therefore have finished reading before then, which the wait
    // at the end makes sure of.
    MediaHooks::hooks.videoFrames = [](QString, int, int) -> QCoro::Task<QList<QByteArray>> {
        QImage still(256, 144, QImage::Format_RGB32);
        still.fill(QColor::fromHsv(140, 120, 150));
        const QByteArray png = gallery::imageFileBytes(still);
        co_return QList<QByteArray>{png};
    };
    // Each player made while this exists reports a length of 225 seconds, or 3:45. Like the frame
    // hook it is local, so it has to last until the thumbnails have read the length.
    FakeMediaPlayers players({.length = std::chrono::seconds(225), .videoSize = QSize(256, 144)});
    const QStringList files = sampleFiles();
    ViewableMedia picture;
    picture.path = files.value(0);
    ViewableMedia video;
    video.path = files.value(2);
    video.isVideo = true;
    // Collects the uncovered video thumbnails, the only ones the wait below asks for a frame and
    // length. The three rows give two of them, one at size 56 and one at 76.
    QList<MediaThumb*> reading;
    const auto addRow = [&](double size, QList<std::pair<bool, bool>> kinds) {
        auto* row = new QWidget(frame->body());
        auto* line = new QHBoxLayout(row);
        line->setSpacing(Theme::of(page).metrics.spacing.s);
        for (const auto& [isVideo, covered] : kinds) {
            auto* thumb = new MediaThumb(isVideo ? video : picture, size, covered, row);
            if (isVideo && !covered) reading.append(thumb);
            line->addWidget(thumb);
        }
        line->addStretch();
        // Inserted just before the closing stretch, so the rows stay in order at the top. The
        // first row goes in at index 0, as the stretch is then the only item, and the second at
        // index 1.
        frame->bodyLayout()->insertWidget(frame->bodyLayout()->count() - 1, row);
    };
    addRow(56, {{false, false}, {true, false}, {false, true}, {true, true}});
    addRow(76, {{false, false}, {true, false}});
    addRow(76, {{false, true}, {true, true}});
    // Waits for both parts, as the frame and the length come from different sources and may arrive
    // in either order.
    gallery::spinUntil([&] {
        return std::all_of(reading.cbegin(), reading.cend(),
                           [](MediaThumb* thumb) { return thumb->hasFrame() && thumb->length().has_value(); });
    });
}

// The picker's feed options card and the settings page's card, open.
QWidget* feedOptionsPage(QWidget* host) {
    auto* page = new PageFrame("Feed options", host);
    auto* options = new FeedOptions;
    // The card below takes the options by reference, so they are given to the page, which keeps
    // them alive and deletes them with itself.
    options->setParent(page);
    auto* card = new FeedOptionsCard(*options, false, false, page->body());
    page->bodyLayout()->addWidget(card);
    // The fold is opened before the card is built on the same key, so that it is drawn open.
    VeltoFolds::instance().set(FeedDefaultsCard::kFoldKey, true);
    page->bodyLayout()->addWidget(new FeedDefaultsCard(VeltoFolds::instance(), FeedDefaultsCard::kFoldKey, page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

// Presses the visible button whose name starts so; whether there was one.
bool pressStarting(QWidget* page, const QString& start) {
    // Matching by the start serves names that end in something variable, such as a friend's name
    // after "Friend menu: ". Only the first visible match is pressed. It does not wait, but its
    // result lets it be repeated inside spinUntil until the button has appeared.
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
        if (button->accessibleName().startsWith(start) && button->isVisible()) {
            button->click();
            return true;
        }
    return false;
}

// Chooses the open menu's row of that label.
void chooseMenuRow(const QString& label) {
    // The menu may open in a window of its own and a moment late, so each round searches every
    // top-level window. The row is chosen in the same round in which it is found, and that ends
    // the wait.
    gallery::spinUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (VeltoMenuRow* row : top->findChildren<VeltoMenuRow*>())
                if (row->label() == label && row->isVisible()) {
                    row->choose();
                    return true;
                }
        return false;
    });
}

// Compares names as pressIn does but presses nothing, so it can be asked again and again as the
// condition of a wait.
bool hasButton(QWidget* page, const QString& name) {
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>())
        if ((button->accessibleName() == name || button->text() == name) && button->isVisible()) return true;
    return false;
}

// Robin signed in on a service of their own, with two posts of their own: the newer with a
// picture and three replies (one to decide, one approved, one private), the older with words.
struct OwnPostsOfTheGallery {
    // The members are declared in the order they depend on each other: the preferences take their
    // path from the directory, and the services further down hold references to the account, the
    // preferences and the lifecycle above them.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    TestService service;
    AppLifecycle lifecycle;
    std::unique_ptr<VeltoAccount> account;
    std::unique_ptr<FriendRequests> requests;
    std::unique_ptr<VeltoPins> pins;
    std::unique_ptr<PhoneWaker> waker;
    std::unique_ptr<VeltoZavevid> friends;
    std::unique_ptr<AppearOffline> offline;
    std::unique_ptr<Broadcasts> posts;
    std::unique_ptr<NearbyBroadcasts> nearby;
    // Kept in this member's own preferences instead of the shared VeltoFolds instance, so opening
    // a card here leaves the other pages' folds alone.
    VeltoFolds folds{prefs};
    qint64 miaId = 0;

    std::unique_ptr<ApiClient> client() const {
        return std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(2));
    }

    // Builds the services and their data in one fixed order. The service has to be running before
    // a client is made, the account signed in before anything is posted in its name, and the
    // friends built before the posts, which take a reference to them.
    OwnPostsOfTheGallery() {
        service.start();
        account = std::make_unique<VeltoAccount>(prefs, secure, client());
        waitForTask(account->load());
        const qint64 me = waitForTask(account->signUp("robin@example.com", "Robin", "pw-robin", "", "robin")).userId;
        requests = std::make_unique<FriendRequests>(*account, prefs, lifecycle);
        pins = std::make_unique<VeltoPins>(*account, prefs);
        waker = std::make_unique<PhoneWaker>(*account, client());
        friends = std::make_unique<VeltoZavevid>(VeltoZavevid::Services{*account, *requests, *pins, *waker, lifecycle},
                                                 client(), dir.filePath("velto_zavevid.json"));
        offline = std::make_unique<AppearOffline>(*account, prefs);
        posts = std::make_unique<Broadcasts>(Broadcasts::Services{*account, *friends, prefs}, client());

        // Added first, so it is the older of Robin's two posts; newest() looks for the title of
        // the other one.
        broadcast_book::add(service, me, Json{{"title", "Bread day"}, {"text", "Sourdough for whoever comes by before noon."},
                                              {"audience", "zavevid"}, {"durationHours", 24}});
        const qint64 climb = broadcast_book::add(
            service, me, Json{{"title", "Saturday climb"}, {"text", "The north face, finally. Who is in for next week?"},
                              {"audience", "zavevid"}, {"durationHours", 24}});
        QImage view(480, 320, QImage::Format_RGB32);
        view.fill(QColor::fromHsv(200, 120, 200));
        const QByteArray png = gallery::imageFileBytes(view);
        // The picture is stored in the test service, and the service's address goes with it so
        // that the post page can load the picture over HTTP like any other.
        broadcast_book::setMedia(service, climb, {{png, "image/png"}}, service.baseUrl());
        // The replies are written straight into the stored post, one for each state the page tells
        // apart. The pending one is what gives the page its Approve button, which the entry for
        // Robin's own post waits for.
        if (Json* stored = broadcast_book::find(service, climb)) {
            (*stored)["replies"] = Json::array(
                {{{"id", 1}, {"userId", me + 1}, {"text", "Count me in, I bring the rope."}, {"public", true}, {"state", "pending"}},
                 {{"id", 2}, {"userId", me + 2}, {"text", "Great photo!"}, {"public", true}, {"state", "approved"}},
                 {{"id", 3}, {"userId", me + 3}, {"text", "Can I come without gear?"}, {"public", false}, {"state", "private"}}});
        }
        nearby = std::make_unique<NearbyBroadcasts>(*account, client());

        // Mia, a mutual friend: each asks the other.
        const Json mia = waitForTask(client()->post(
            "/api/device/register", Json{{"androidId", "gallery-mia"}, {"publicHandle", "mia"}, {"password", "pw-mia"}}));
        // The id comes from the register reply and is needed three times: for Robin's request to
        // her, as the author of her posts, and for the card that shows her posts.
        miaId = json::integerOr(mia, "userId");
        // Only Robin has an account object here, so the two requests are posted directly, each
        // with the token of the member who is asking.
        ApiClient::PostOptions asMia;
        asMia.token = QString::fromStdString(mia.value("deviceToken", std::string()));
        ApiClient::PostOptions asRobin;
        asRobin.token = account->account()->deviceToken;
        waitForTask(client()->post("/api/friendrequests", Json{{"userId", me}}, asMia));
        waitForTask(client()->post("/api/friendrequests", Json{{"userId", miaId}}, asRobin));
        // Fetches the friends after both requests are in, so that Mia is already in the list when
        // the posts are fetched.
        waitForTask(friends->refresh(true));
        // Two of Mia's, one of them seen.
        broadcast_book::add(service, miaId, Json{{"title", "Lake at noon"}, {"text", "Bring a towel, the water is cold."},
                                                 {"audience", "zavevid"}, {"durationHours", 24}});
        const qint64 seen = broadcast_book::add(service, miaId, Json{{"title", "Found a kitten"}, {"audience", "zavevid"},
                                                                     {"durationHours", 24}});
        // Marked in the service as seen by Robin before the refresh below, so her two posts arrive
        // as one new and one seen.
        broadcast_book::markViewed(service, seen, me);
        // Comes last, because everything above was written to the service behind the back of
        // posts; this is the step that brings Robin's and Mia's posts into it.
        waitForTask(posts->refresh());
    }
    // The result refers to the services owned by this object, so it may be kept by a page only
    // because the object is never deleted.
    PostPageServices services() { return {*posts, *offline, *account, *friends}; }
    QWidget* friendsTab(QWidget* host) {
        // The open tab is shared state, so it is set before the page is built. The page then gets
        // this member's services instead of the app-wide ones.
        BroadcastPage::openTab().setValue(BroadcastPage::zavevid);
        return new BroadcastPage({}, BroadcastPage::Services{ScrollFeedServices{services()}, *nearby}, host);
    }
    // The post with the picture and the replies.
    Broadcast newest() const {
        // Found by title, so it does not depend on how the list is sorted. If the title is
        // missing, the first post is used, or an empty one when the list has none.
        for (const Broadcast& post : posts->mine())
            if (post.title == "Saturday climb") return post;
        return posts->mine().value(0);
    }
};

OwnPostsOfTheGallery& ownPosts() {
    // Made when the first page needs it and never deleted. The later pages share the same sign-up
    // and posts, so what one of them changes in the service is there for the next.
    static OwnPostsOfTheGallery* made = new OwnPostsOfTheGallery;
    return *made;
}

PostsFilters palettesOnly() {
    // Starts from filters with nothing switched on, not from PostsFilters::initial(), so palettes
    // is the only one active.
    PostsFilters filters;
    filters.toggle(PostsFilter::palettes, true);
    return filters;
}

// The constant is there for its initialiser, which registers the pages at program start; builders
// and steps run later. The step is given only where a page needs something pressed, opened or
// waited for before it is drawn.
[[maybe_unused]] const bool broadcastPages = gallery::addPages("broadcast", {
    {"composer-new", postsPage, gallery::windowHeight, [](QWidget* page) { openComposer(page, {}); }},
    {"composer-files-note", postsPage, gallery::windowHeight,
     [](QWidget* page) { openComposer(page, {.media = sampleFiles(), .text = "From the walk"}); }},
    {"composer-palette", postsPage, gallery::windowHeight,
     [](QWidget* page) { openComposer(page, {.palette = ContactPalette::ocean()}); }},
    {"composer-edit-kept-media", postsPage, gallery::windowHeight,
     [](QWidget* page) { openComposer(page, {.editing = ownPost()}); }},
    {"composer-place", postsPage, gallery::windowHeight,
     [](QWidget* page) { openComposer(page, {.text = "Coffee?", .place = cafe}); }},
    {"composer-who-sees-it", postsPage, gallery::windowHeight,
     [](QWidget* page) {
         // The cafe gives the post a place before the audience is changed to everyone. Pressing
         // Post then brings the sheet to the state that is drawn.
         openComposer(page, {.text = "Open to all", .place = cafe});
         chooseIn("Who sees it", broadcast_audience::label(BroadcastAudience::everyone));
         pressIn("Post");
     }},
    {"composer-one-km-question", postsPage, gallery::windowHeight,
     [](QWidget* page) {
         // As above, but with the narrower audience, and it is the 1 km choice that is pressed,
         // not Post.
         openComposer(page, {.text = "Near here", .place = cafe});
         chooseIn("Who sees it", broadcast_audience::label(BroadcastAudience::zavevid1));
         pressIn("Within 1 km");
     }},
    {"composer-direct-send", postsPage, gallery::windowHeight,
     [](QWidget* page) {
         openComposer(page, {.text = "Dinner at eight?"});
         // Taken while the composer is still shown; once the people choice covers it,
         // shownComposer() would return null.
         Navigator* navigator = Navigator::of(shownComposer());
         chooseIn("Who sees it", "Send as a message");
         // The people choice opens at once; the sheet is drawn as it is left.
         if (!navigator) return;
         // The sheet is modal and the people choice is not, so a current route that is not modal
         // means the choice has opened. Going back sooner would close the sheet itself. The second
         // wait is for the sheet to be visible again.
         gallery::spinUntil([&] { return navigator->current() && !navigator->current()->isModal(); });
         navigator->maybePop();
         gallery::spinUntil([] { return shownComposer() != nullptr; });
     }},
    {"composer-discard-post", postsPage, gallery::windowHeight,
     [](QWidget* page) {
         // The words make this a post with something to lose, so leaving it raises the question.
         openComposer(page, {.text = "Half a thought"});
         leaveComposer();
     }},
    {"composer-discard-changes", postsPage, gallery::windowHeight,
     [](QWidget* page) {
         openComposer(page, {.editing = ownPost()});
         // Gives the sheet a change to discard before Escape is sent; the duration is enough, and
         // the words and media stay as they were.
         chooseIn("Lasts", "1 week");
         leaveComposer();
     }},
    {"post-page-pictures", [](QWidget* host) -> QWidget* { return postPage(host, picturesPost()); }, gallery::windowHeight},
    {"post-page-video", [](QWidget* host) -> QWidget* { return postPage(host, ownPost()); }, gallery::windowHeight},
    {"post-page-palette", [](QWidget* host) -> QWidget* {
         Broadcast post = friendsPost({}, {});
         // The id is left empty, and the one colour has a label of its own next to the palette's
         // name.
         post.palette = ContactPalette{.id = "", .name = "Autumn walk", .colours = {{"Leaf", ContactColour::blueGrey()}}};
         return postPage(host, post);
     }, gallery::windowHeight},
    {"post-page-markup", [](QWidget* host) -> QWidget* {
         Broadcast post = friendsPost({}, {});
         // Title, words and palette name are each given a different word, so the picture shows
         // which of the three a piece of text came from.
         post.title = gallery::hostile("Title");
         post.text = gallery::hostile("Words");
         post.palette = ContactPalette{.id = "", .name = gallery::hostile("Palette"), .colours = {{"Leaf", ContactColour::blueGrey()}}};
         return postPage(host, post);
     }, gallery::windowHeight},
    {"feed-markup-post", [](QWidget* host) {
         Broadcast post = friendsPost({}, {});
         // Marked as seen, so that the feed shows the post itself and not the cover of an unseen
         // one.
         post.viewed = true;
         post.title = gallery::hostile("Title");
         post.text = gallery::hostile("Words");
         post.palette = ContactPalette{.id = "", .name = gallery::hostile("Palette"), .colours = {{"Leaf", ContactColour::blueGrey()}}};
         return feedPage(host, post);
     }, gallery::windowHeight},
    {"post-page-place", [](QWidget* host) -> QWidget* {
         Broadcast post = friendsPost({{"heart", 3}}, {"heart"});
         post.text = "Coffee and cake, come along.";
         post.place = cafe;
         return postPage(host, post);
     }, gallery::windowHeight},
    {"post-reply-sheet", postsPage, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(showBroadcastReply(page, friendsPost({}, {}), "Mia")); }},
    {"post-viewers-sheet", postsPage, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(showBroadcastViewers(page, ownPost())); }},
    {"post-bubbles", bubblesPage, gallery::windowHeight},
    {"reactions-row", reactionsPage, gallery::windowHeight},
    {"pass-on-choices", passOnPage, gallery::windowHeight},
    {"palette-card", paletteCardPage, gallery::windowHeight},
    {"feed-picture-post", [](QWidget* host) { return feedPage(host, picturesPost()); }, gallery::windowHeight},
    {"feed-video-post", [](QWidget* host) {
         Broadcast post = ownPost();
         // Turns Robin's kind of post into a friend's, keeping its two videos. The page is built
         // as not current, which is what the false below says.
         post.userId = 7;
         post.viewed = true;
         post.replyCount = 2;
         return feedPage(host, post, false);
     }, gallery::windowHeight},
    {"feed-big-words", [](QWidget* host) {
         Broadcast post = friendsPost({{"heart", 4}}, {});
         post.viewed = true;
         post.text = "Anyone up for the lake tomorrow? Bring a towel, the water is still cold but the sun is out.";
         post.place = cafe;
         post.saved = true;
         return feedPage(host, post);
     }, gallery::windowHeight},
    {"feed-palette-post", [](QWidget* host) {
         Broadcast post = friendsPost({}, {});
         post.viewed = true;
         post.palette = ContactPalette::ocean();
         post.text = "My colours for the summer";
         return feedPage(host, post);
     }, gallery::windowHeight},
    {"feed-cover", [](QWidget* host) {
         // Unseen and not current: the two together give the cover. The next entry is also unseen,
         // but current.
         Broadcast post = picturesPost();
         post.viewed = false;
         return feedPage(host, post, false);
     }, gallery::windowHeight},
    {"feed-unseen-current", [](QWidget* host) {
         Broadcast post = friendsPost({}, {});
         post.text = "Just landed.";
         // In miles; 1.25 is about 2 kilometres.
         post.distanceMiles = 1.25;
         return feedPage(host, post);
     }, gallery::windowHeight},
    {"feed-empty", [](QWidget* host) { return emptyFeed(host, false); }, gallery::windowHeight},
    {"feed-loading", [](QWidget* host) { return emptyFeed(host, true); }, gallery::windowHeight},
    {"posts-page", [](QWidget* host) { return postsTab(host, PostsFilters::initial()); }, gallery::windowHeight},
    {"posts-page-no-filter", [](QWidget* host) { return postsTab(host, PostsFilters()); }, gallery::windowHeight},
    {"posts-page-palettes", [](QWidget* host) { return postsTab(host, palettesOnly()); }, gallery::windowHeight},
    {"posts-more-filters", [](QWidget* host) { return postsTab(host, PostsFilters::initial()); }, gallery::windowHeight,
     [](QWidget* page) { gallery::pressButtonNamed(page, "More filters"); }},
    {"posts-friends-tab", [](QWidget* host) { return postsTab(host, PostsFilters::initial(), BroadcastPage::zavevid); },
     gallery::windowHeight},
    {"friend-cards", friendCardsPage, gallery::windowHeight},
    {"friend-new-thread-question", friendCardsPage, gallery::windowHeight,
     [](QWidget* page) { pressStarting(page, "New thread"); }},
    {"post-page-own-with-replies",
     [](QWidget* host) -> QWidget* {
         // The page gets the services of the signed-in gallery member, as the replies are stored
         // in that member's test service. It is drawn once the Approve button is there, which
         // means that the replies have arrived.
         OwnPostsOfTheGallery& own = ownPosts();
         return new BroadcastViewPage(own.newest(), "Robin", own.services(), host);
     },
     gallery::windowHeight, [](QWidget* page) { gallery::spinUntil([page] { return hasButton(page, "Approve"); }); }},
    {"feed-own-post",
     [](QWidget* host) -> QWidget* {
         OwnPostsOfTheGallery& own = ownPosts();
         return new ScrollFeedPage({own.newest(), "Robin"}, true, ScrollFeedServices{own.services()}, host);
     },
     gallery::windowHeight,
     [](QWidget* page) {
         // The check for an empty list is needed because all_of is true for no elements, and the
         // wait would end before any picture view exists. A view counts as finished once it has
         // left the loading state, whatever state it is in then.
         gallery::spinUntil([page] {
             const QList<PictureView*> views = page->findChildren<PictureView*>();
             return !views.isEmpty() && std::all_of(views.cbegin(), views.cend(), [](PictureView* view) {
                 return view->state() != PictureView::State::loading;
             });
         });
     }},
    {"posts-friend-menu", [](QWidget* host) { return ownPosts().friendsTab(host); }, gallery::windowHeight,
     [](QWidget* page) { gallery::spinUntil([page] { return pressStarting(page, "Friend menu: "); }); }},
    {"posts-unfriend-question", [](QWidget* host) { return ownPosts().friendsTab(host); }, gallery::windowHeight,
     [](QWidget* page) {
         // The friends list fills in after the page is built, so the press is tried until it
         // succeeds; only then can the menu's row be looked for.
         gallery::spinUntil([page] { return pressStarting(page, "Friend menu: "); });
         chooseMenuRow("Unfriend");
     }},
    {"member-posts-card",
     [](QWidget* host) -> QWidget* {
         OwnPostsOfTheGallery& own = ownPosts();
         auto* page = new PageFrame("Mia", host);
         // Set in this member's own folds, the same ones handed to the card, and before it is
         // built, so the card starts open.
         own.folds.set(MemberBroadcastsCard::kFoldKey, true);
         page->bodyLayout()->addWidget(new MemberBroadcastsCard(own.miaId, own.services(), own.folds, page->body()));
         page->bodyLayout()->addStretch();
         return page;
     },
     gallery::windowHeight},
    {"member-posts-card-own",
     [](QWidget* host) -> QWidget* {
         OwnPostsOfTheGallery& own = ownPosts();
         auto* page = new PageFrame("Robin", host);
         own.folds.set(MemberBroadcastsCard::kFoldKey, true);
         page->bodyLayout()->addWidget(
             new MemberBroadcastsCard(own.account->account()->userId, own.services(), own.folds, page->body()));
         page->bodyLayout()->addStretch();
         return page;
     },
     gallery::windowHeight},
    {"media-thumbs", thumbsPage, gallery::windowHeight, addThumbs},
    {"delete-question", postsPage, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(deleteBroadcastAsking(page, ownPost())); }},
    {"feed-options", feedOptionsPage, gallery::windowHeight},
    {"owner-menu", ownerMenuPage, gallery::windowHeight,
     [](QWidget* page) {
         // Opened by a direct call instead of a press; a page without the menu is left as it is.
         if (auto* menu = page->findChild<BroadcastOwnerMenu*>()) menu->open();
     }},
});

}  // namespace

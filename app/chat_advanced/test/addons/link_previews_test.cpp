// Link previews: finding a text's links, reading a page's tags, and fetching pages from the test
// service's file server (allowed by exactly its address) with the redirect limit, the size caps,
// one fetch per link, and no request at all to an address that is not public.
#include "chat_advanced/src/addons/ui/link_previews.h"
#include "platform/src/public_address_guard.h"
#include "screen_probe.h"
#include "solid_picture.h"
#include "test_service.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/url_opener.h"
#include "wait_on_events.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(LinkPreviewLinks, FindsEachLinkWithoutTrailingPunctuation) {
    struct Case {
        const char* text;
        QStringList links;
    };
    const std::vector<Case> cases{
        {"see www.example.com/a.", {"https://www.example.com/a"}},
        {"HTTPS://Example.com/x?, then http://b.org/y!?", {"https://example.com/x", "http://b.org/y"}},
        {"(https://en.wikipedia.org/wiki/Foo_(bar))", {"https://en.wikipedia.org/wiki/Foo_(bar)"}},
        {"https://a.org/x) and 'https://q.org/z'", {"https://a.org/x", "https://q.org/z"}},
        {"<https://a.org/p>\"https://b.org\"`https://c.org`", {"https://a.org/p", "https://b.org", "https://c.org"}},
        {"no links: example.com, ftp://x.org, https://", {}},
    };
    for (const Case& c : cases) {
        QStringList found;
        for (const QUrl& url : linksIn(QString::fromUtf8(c.text))) found << url.toString();
        EXPECT_EQ(found, c.links) << c.text;
    }
    EXPECT_EQ(firstPreviewLink("a www.one.org b https://two.org"), QUrl("https://www.one.org"));
    EXPECT_EQ(firstPreviewLink("nothing here"), std::nullopt);
}

TEST(LinkPreviewPage, PicksOpenGraphThenTwitterThenPlainTags) {
    const QUrl page("https://news.example.com/story/1");
    // The title has four candidates. The first og:title is blank and is passed over, and the later
    // one wins over twitter:title and the title element, although it is written in capitals with
    // single quotes. The description has just its plain tag to fall back on, and "/pic.png" is
    // resolved against the page's address.
    const LinkInfo full = LinkInfo::parse(page, R"(<html><head><title>Plain</title>
        <meta property="og:title" content="   ">
        <meta name="twitter:title" content="Bird &amp;amp; bee">
        <META PROPERTY='og:title' CONTENT='Open &quot;graph&quot;'>
        <meta name="description" content="Plain words">
        <meta property="og:image" content="/pic.png">
        <meta property="og:site_name" content="News">
        </head></html>)");
    EXPECT_EQ(full.title, "Open \"graph\"") << "a blank tag does not hide a later one of the same name";
    EXPECT_EQ(full.description, "Plain words");
    EXPECT_EQ(full.image, QUrl("https://news.example.com/pic.png"));
    EXPECT_EQ(full.siteName, "News");

    // With no Open Graph tags, the twitter ones are used. "&amp;quot;" first becomes "&quot;" and
    // then a quote mark. Line breaks and runs of blanks inside a value shrink to one blank, and
    // the ends are trimmed.
    const LinkInfo twitter = LinkInfo::parse(page, R"(<meta name="twitter:title" content="Bird &amp;quot;bee&amp;quot;">
        <meta name="twitter:description" content="  many
           spaces  "><meta name="twitter:image" content="https://cdn.example.com/t.jpg">)");
    EXPECT_EQ(twitter.title, "Bird \"bee\"") << "an entity with an escaped ampersand is unescaped twice";
    EXPECT_EQ(twitter.description, "many spaces");
    EXPECT_EQ(twitter.image, QUrl("https://cdn.example.com/t.jpg"));

    // The title element is the last resort. Its entities are decoded to plain text, so "&lt;b&gt;"
    // ends up as the visible characters "<b>".
    const LinkInfo plain = LinkInfo::parse(page, "<title> A &lt;b&gt; page </title>");
    EXPECT_EQ(plain.title, "A <b> page");
    EXPECT_FALSE(plain.description);
    // A title of blanks counts as no title, so the result equals an empty LinkInfo.
    EXPECT_EQ(LinkInfo::parse(page, "<title>  </title><p>"), LinkInfo{});
}

// Pages, pictures and other answers served by the test service's file server.
class LinkPreviewsFetchTest : public ::testing::Test {
protected:
    // The service has to start first, because the allowance names its port. The cache is one
    // shared instance, so it is emptied to keep results of earlier tests out. The shorter quiet
    // time lets a fetch that gets no data end after 1.5 seconds. EXPECT is used because ASSERT
    // returns from the function, which a constructor does not allow.
    LinkPreviewsFetchTest() {
        EXPECT_TRUE(service.start());
        PublicAddressGuard::allowances = {{"127.0.0.1", service.port()}};
        LinkPreviews::instance().clear();
        linkPreviewLimits.quietFor = std::chrono::milliseconds(1500);
    }
    ~LinkPreviewsFetchTest() override { LinkPreviews::instance().clear(); }

    // Writes the bytes to the temporary folder, registers path and type under the name, and
    // returns the address to fetch. The file is flushed and closed when it goes out of scope, so
    // the content is on disk before the caller can use the address.
    QString serve(const QString& name, const QByteArray& bytes, const QString& mime) {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        service.store("media files")[name.toStdString()] = {{"path", path.toStdString()}, {"mime", mime.toStdString()}};
        return service.baseUrl() + "/test-media/" + name;
    }
    // The title and image are put into the markup without escaping, so callers must pass text
    // without quotes or tags.
    static QByteArray page(const QString& title, const QString& image = {}) {
        QByteArray html = "<html><head><meta property=\"og:title\" content=\"" + title.toUtf8() + "\">";
        if (!image.isEmpty()) html += "<meta property=\"og:image\" content=\"" + image.toUtf8() + "\">";
        return html + "</head><body>story</body></html>";
    }
    // Runs the lookup to its end and returns its answer. The outer optional tells that the task
    // has finished, the inner one whether there is a card; a timeout fails the test and also
    // returns no card.
    std::optional<LinkInfo> fetch(const QString& url) {
        std::optional<std::optional<LinkInfo>> result;
        // Address and target are parameters and not captures: a coroutine copies its parameters
        // into its own frame, while captures would die with the temporary lambda at the first
        // suspension.
        startTask("preview", [](QUrl url, std::optional<std::optional<LinkInfo>>* into) -> QCoro::Task<> {
            *into = co_await LinkPreviews::instance().info(url);
        }(QUrl(url), &result));
        EXPECT_TRUE(testing_support::waitOnEvents([&] { return result.has_value(); }, std::chrono::seconds(20))) << url.toStdString();
        return result.value_or(std::nullopt);
    }
    // The same pattern as fetch, for a picture's bytes; an empty answer means the picture was
    // refused or could not be read.
    std::optional<QByteArray> picture(const QString& url) {
        std::optional<std::optional<QByteArray>> result;
        startTask("picture", [](QUrl url, std::optional<std::optional<QByteArray>>* into) -> QCoro::Task<> {
            *into = co_await LinkPreviews::instance().picture(url);
        }(QUrl(url), &result));
        EXPECT_TRUE(testing_support::waitOnEvents([&] { return result.has_value(); }, std::chrono::seconds(20)));
        return result.value_or(std::nullopt);
    }
    // Counts by path without the query, so each step of a redirect chain counts as "hop" whatever
    // its target is.
    int hits(const QString& name) const { return int(service.requestsTo("GET", "/test-media/" + name).size()); }
    // Builds the chain from the inside out: two times gives hop?to=(hop?to=(target)), which is two
    // redirects before the target. Each round encodes the address again, so that the inner "?" and
    // "=" stay part of one value.
    QString redirectTo(const QString& target, int times) const {
        QString url = target;
        for (int i = 0; i < times; ++i) url = service.baseUrl() + "/test-media/hop?to=" + QString::fromUtf8(QUrl::toPercentEncoding(url));
        return url;
    }

    // These two members are initialised before the constructor's body runs, so they take the
    // allowances and limits as they were before the fixture changes them.
    ScopedRestore<std::vector<PublicAddressGuard::Allowance>> allowancesBack{PublicAddressGuard::allowances};
    ScopedRestore<LinkPreviewLimits> limitsBack{linkPreviewLimits};
    QTemporaryDir folder;
    TestService service;
};

TEST_F(LinkPreviewsFetchTest, APageIsReadOnceAndAFailureIsRememberedToo) {
    const QString story = serve("story", page("A story", "/test-media/pic.png"), "text/html; charset=utf-8");
    const std::optional<LinkInfo> info = fetch(story);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, "A story");
    EXPECT_EQ(info->image, QUrl(service.baseUrl() + "/test-media/pic.png"));
    EXPECT_TRUE(fetch(story));
    EXPECT_EQ(hits("story"), 1) << "one fetch per link";
    const QList<LoggedRequest> asked = service.requestsTo("GET", "/test-media/story");
    QMap<QByteArray, QByteArray> sent;
    // Header names are lower-cased because HTTP does not distinguish their case; the lookups below
    // can then use one spelling.
    for (const auto& [name, value] : asked.front().headers) sent.insert(name.toLower(), value);
    EXPECT_EQ(sent.value("user-agent"), "Mozilla/5.0 (Brimwell link preview)");
    EXPECT_EQ(sent.value("accept"), "text/html");

    // Nothing is served under this name. The failure is kept like a result, so the second call is
    // answered without a request.
    const QString missing = service.baseUrl() + "/test-media/missing";
    EXPECT_FALSE(fetch(missing)) << "an error answer gives no card";
    EXPECT_FALSE(fetch(missing));
    EXPECT_EQ(hits("missing"), 1) << "a failed link is not fetched again";

    const QString siteOnly = serve("site", "<meta property=\"og:site_name\" content=\"Site\">", "text/html");
    EXPECT_FALSE(fetch(siteOnly)) << "a site name alone is not enough";
    const QString data = serve("data.json", "{\"title\":\"x\"}", "application/json");
    EXPECT_FALSE(fetch(data));
    // A link straight to a picture has no tags to read, so its file name becomes the title and the
    // link itself the image.
    const QString direct = serve("photo.png", testing_support::solidPicture(Qt::red, QSize(40, 20)), "image/png");
    const std::optional<LinkInfo> photo = fetch(direct);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->title, "photo.png");
    EXPECT_EQ(photo->image, QUrl(direct));
}

TEST_F(LinkPreviewsFetchTest, RedirectsAreFollowedUpToTheLimit) {
    const QString story = serve("story", page("Far away"), "text/html");
    const std::optional<LinkInfo> five = fetch(redirectTo(story, 5));
    ASSERT_TRUE(five);
    EXPECT_EQ(five->title, "Far away");
    // Forgets the requests of the first chain; otherwise its five hops and its visit to the story
    // would be counted below.
    service.clearRequests();
    EXPECT_FALSE(fetch(redirectTo(story, 6))) << "a sixth redirect is one too many";
    EXPECT_EQ(hits("story"), 0);
    // The six hop addresses are all asked: the first one and five followed redirects. The sixth
    // answer points at the story, and that step is refused. The inner five hops were part of the
    // chain fetched before, yet they are requested again.
    EXPECT_EQ(hits("hop"), 6);
}

TEST_F(LinkPreviewsFetchTest, ThePageAndThePictureStopAtTheirCaps) {
    QByteArray big = page("Big page");
    // The filler pushes the description behind the cap, while the title stays near the start. The
    // card must come from what was read up to the cap rather than be given up.
    big += QByteArray(700'000, 'x');
    big += "<meta name=\"description\" content=\"past the cap\">";
    const std::optional<LinkInfo> info = fetch(serve("big", big, "text/html"));
    ASSERT_TRUE(info) << "the head of a page over the cap is still read";
    EXPECT_EQ(info->title, "Big page");
    EXPECT_FALSE(info->description) << "nothing past the cap is read";

    // 5000 bytes are over this cap of 1000, so the picture is dropped whole instead of being cut.
    // The fixture puts the limit back afterwards.
    linkPreviewLimits.maxPictureBytes = 1000;
    EXPECT_FALSE(picture(serve("huge.png", QByteArray(5000, 'p'), "image/png")));
    const QString small = serve("small.png", testing_support::solidPicture(Qt::blue), "image/png");
    EXPECT_TRUE(picture(small));
    // The second call is answered from the cache, so the service sees one request.
    EXPECT_TRUE(picture(small));
    EXPECT_EQ(hits("small.png"), 1);
}

TEST_F(LinkPreviewsFetchTest, AHeadThatNeverComesOrABodyThatStallsEndsWithoutACard) {
    // The quiet limit follows this clock, which the test moves by hand, so the eight seconds do
    // not have to pass in real time.
    VirtualTime time;
    linkPreviewLimits.quietFor = std::chrono::seconds(8);
    // Listens, but nothing in the test ever answers a connection, so a request to it gets no head.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // An allowance covers one address with one port, so this second server needs its own next to
    // the service's.
    PublicAddressGuard::allowances.push_back({"127.0.0.1", silent.serverPort()});
    QByteArray slow = "<html><head><title>Half</title>";
    slow += QByteArray(200'000, ' ');
    slow += "<meta property=\"og:description\" content=\"x\">";
    const QString stalling = serve("slow", slow, "text/html") + "?slow=1";
    for (const QString& url : {QStringLiteral("http://127.0.0.1:%1/never").arg(silent.serverPort()), stalling}) {
        // The steps of fetch are repeated here because fetch waits for the end, and this test has
        // to look while the lookup is still running.
        std::optional<std::optional<LinkInfo>> result;
        startTask("preview", [](QUrl url, std::optional<std::optional<LinkInfo>>* into) -> QCoro::Task<> {
            *into = co_await LinkPreviews::instance().info(url);
        }(QUrl(url), &result));
        // The condition is never true, so this spends 300 real milliseconds in the event loop. The
        // request gets under way and the quiet time begins before the clock is moved.
        testing_support::waitOnEvents([] { return false; }, std::chrono::milliseconds(300));
        // 7.9 seconds is just under the limit of 8, so there must be no result yet. The later 0.2
        // seconds bring it to 8.1 and past the limit.
        time.advance(std::chrono::milliseconds(7900));
        settleEventLoop();
        EXPECT_FALSE(result) << "still waiting just before the limit: " << url.toStdString();
        time.advance(std::chrono::milliseconds(200));
        ASSERT_TRUE(testing_support::waitOnEvents([&] { return result.has_value(); }, std::chrono::seconds(10)));
        // The outer optional is known to be set here; this looks at the inner one, which must hold
        // no card.
        EXPECT_FALSE(*result) << url.toStdString();
    }
}

TEST_F(LinkPreviewsFetchTest, AddressesThatAreNotPublicAreNeverReached) {
    PublicAddressGuard::allowances.clear();
    const QString story = serve("story", page("Inside"), "text/html");
    EXPECT_FALSE(fetch(story)) << "127.0.0.1 without the allowance";
    // The three literals stand for different kinds of non-public address: a private IPv4 network,
    // the link-local range and a unique local IPv6 address.
    EXPECT_FALSE(fetch("http://10.0.0.7/admin"));
    EXPECT_FALSE(fetch("http://169.254.169.254/latest/meta-data"));
    EXPECT_FALSE(fetch("http://[fd00::1]/"));
    EXPECT_EQ(service.requests().size(), 0) << "no request was made";

    // Allowed to reach the service, but its redirect points at an address that is not public.
    PublicAddressGuard::allowances = {{"127.0.0.1", service.port()}};
    // The allowance covers the first step, so the service is asked once. The redirect's target is
    // checked again on its own and refused.
    EXPECT_FALSE(fetch(service.baseUrl() + "/test-media/hop?to=" + QUrl::toPercentEncoding("http://192.168.1.1/")));
    EXPECT_EQ(hits("hop"), 1) << "only the refused redirect's first step was asked";
    // The page may be read and gives a card, but its picture is on port 9. The allowance is for
    // the service's port, so the same host is refused there.
    const QString inside = serve("inside", page("Pic", "http://127.0.0.1:9/secret.png"), "text/html");
    const std::optional<LinkInfo> withPicture = fetch(inside);
    ASSERT_TRUE(withPicture);
    EXPECT_FALSE(picture(withPicture->image->toString())) << "a picture on a refused address is not fetched";
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// The card under a bubble: shown from what the cache holds, a tap opens the link outside, a long
// press copies it; lines that must not show a card get none.
TEST(LinkPreviewCardView, ShowsThePageAndOpensOrCopiesTheLink) {
    VirtualTime time;
    ScopedRestore<UrlOpener::Hooks> opener(UrlOpener::hooks);
    QList<QUrl> opened;
    // Captured by reference, so that the test can later switch the opener to failing without
    // installing a new one.
    bool opens = true;
    UrlOpener::hooks.opener = [&](const QUrl& url) {
        opened << url;
        return opens;
    };
    const QUrl link("https://news.example.com/story");
    LinkInfo info;
    info.title = QStringLiteral("Harbour festival");
    info.description = QStringLiteral("Boats and music");
    LinkPreviews::instance().clear();
    // Filling the cache by hand lets the card be built without any request. The second entry
    // records a link that is known to have no card.
    LinkPreviews::instance().remember(link, info);
    LinkPreviews::instance().remember(QUrl("https://empty.example.com/"), std::nullopt);
    Navigator root;
    Navigator::setRoot(&root);
    root.resize(400, 600);
    root.open(PageRoute::of([] { return new QWidget; }));
    root.show();
    QWidget* host = root.current()->widget();

    ChatLine line;
    line.id = QStringLiteral("l1");
    line.text = QStringLiteral("look news.example.com/story or ftp://news.example.com/story");
    EXPECT_FALSE(linkPreviewDecoration(host, ChatHandle{}, line)) << "only http, https and www. links count";
    line.text = QStringLiteral("look https://news.example.com/story.");
    auto* card = qobject_cast<LinkPreviewCard*>(linkPreviewDecoration(host, ChatHandle{}, line));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->hasContent());
    card->adjustSize();
    QStringList texts;
    for (const QLabel* label : card->findChildren<QLabel*>()) texts << label->text();
    EXPECT_EQ(texts, (QStringList{"news.example.com", "Harbour festival", "Boats and music"}))
        << "the host stands in for a missing site name";
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{link});
    // From here the opener still records the address but reports failure, which must bring up the
    // message.
    opens = false;
    QTest::mouseClick(card, Qt::LeftButton);
    EXPECT_TRUE(NotificationBar::showing("Could not open https://news.example.com/story"));
    QTest::mousePress(card, Qt::LeftButton);
    // The hold time runs on the virtual clock: 600 milliseconds between press and release make
    // this a long press without a real wait.
    time.advance(std::chrono::milliseconds(600));
    QTest::mouseRelease(card, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), link.toString());
    EXPECT_TRUE(NotificationBar::showing("Link copied."));
    // The two entries are the tap that worked and the one that failed.
    EXPECT_EQ(opened.size(), 2) << "a long press opens nothing";

    auto* empty = new LinkPreviewCard(QUrl("https://empty.example.com/"), host);
    EXPECT_FALSE(empty->hasContent());
    EXPECT_FALSE(empty->isVisible()) << "no result takes no room";

    // Each variant is a copy of the line that did get a card, with one thing changed at a time, so
    // a missing card can come from that change alone.
    ChatLine notice = line;
    notice.notice = true;
    ChatLine hidden = line;
    hidden.hidden = true;
    ChatLine ownHidden = hidden;
    ownHidden.fromMe = true;
    ChatLine revealed = hidden;
    // The time itself is of no importance; having one at all marks the line as revealed.
    revealed.editExtras().revealedAt = Timestamp::fromMillis(1);
    EXPECT_FALSE(linkPreviewDecoration(host, ChatHandle{}, notice));
    EXPECT_FALSE(linkPreviewDecoration(host, ChatHandle{}, hidden)) << "their Guarantee read line until it is revealed";
    EXPECT_TRUE(linkPreviewDecoration(host, ChatHandle{}, ownHidden));
    EXPECT_TRUE(linkPreviewDecoration(host, ChatHandle{}, revealed));
    // Cache and root are shared by the whole program. The root must be unset before the local
    // navigator is destroyed, or a dangling pointer would remain.
    LinkPreviews::instance().clear();
    Navigator::setRoot(nullptr);
}

}  // namespace
}  // namespace velto

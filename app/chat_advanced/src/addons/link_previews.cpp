/*
 * Turns the first web link of a chat line into a card with picture, site, title and description.
 * linkPreviewDecoration picks the link and makes a hidden LinkPreviewCard, which asks LinkPreviews
 * for the page's details and shows itself once there are some. LinkPreviews runs one fetch per
 * address and keeps its outcome, a failure included, in maps that cards share. A fetch goes
 * through answerOf, which follows redirects to a head, then bodyOf, which reads up to a cap, and
 * LinkInfo::parse, which picks the words from the tags. ReplyWatch sits under both and turns the
 * reply's signals into waits that resume from the event loop.
 */
#include "chat_advanced/src/addons/link_previews.h"

#include "chat_simple/src/models/chat_line.h"
#include "platform/src/public_address_guard.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/notification_bar.h"
#include "ui/src/url_opener.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int cardWidth = 320;
constexpr double pictureRatio = 1.91;
constexpr qint64 longPressMs = 500;
constexpr qint64 pieceBytes = 64 * 1024;

const QRegularExpression::PatternOptions caseless = QRegularExpression::CaseInsensitiveOption;

// answerOf asks this again for the target of a redirect, so a hop to another scheme ends the fetch
// before a request is made.
bool isWebScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Other 3xx codes, such as 300 and 304, count as final answers.
bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Drops the punctuation of the sentence around a link but keeps brackets that belong to it. The
// end "x_(y))." first loses its full stop, then one ")" because there are two against one "(", and
// stays "x_(y)" once they balance.
QString trimmedLink(QString match) {
    static const QString stops = QStringLiteral(".,;:!?");
    while (!match.isEmpty()) {
        const QChar last = match.back();
        if (stops.contains(last)) {
            match.chop(1);
        } else if (last == QLatin1Char(')') && match.count(QLatin1Char('(')) < match.count(QLatin1Char(')'))) {
            match.chop(1);
        } else {
            break;
        }
    }
    return match;
}

QString unescaped(QString text) {
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&#x27;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Comes last, so that blanks made from "&nbsp;" merge with the line breaks and indents of the
    // page: "A&nbsp;", a line break and "B" end as "A B".
    text.replace(blanks, QStringLiteral(" "));
    return text;
}

// One request on the wire: its head, its body as it comes and its end, each awaited from the
// event loop; the quiet limit restarts with every sign of life.
struct DeleteLater {
    // Deletion waits for the event loop, because the owner may let go while one of the object's
    // own signals is still on the call stack.
    void operator()(QObject* object) const { object->deleteLater(); }
};

class ReplyWatch : public QObject {
public:
    ReplyWatch(QNetworkAccessManager& manager, const QUrl& url, bool page) {
        QNetworkRequest request(url);
        request.setRawHeader("User-Agent", "Mozilla/5.0 (Brimwell link preview)");
        if (page) request.setRawHeader("Accept", "text/html");
        // Redirects are handed back instead of followed, so that answerOf can check the next host
        // before Qt connects to it.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        reply_ = manager.get(request);
        // Small pieces, so that reading stops soon after a cap is reached.
        reply_->setReadBufferSize(pieceBytes);
        connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
            lively();
            wake(head_);
        });
        connect(reply_, &QNetworkReply::readyRead, this, [this] {
            lively();
            // Without a taker the bytes stay in the reply, whose full buffer then holds the
            // download back. An answer whose head is enough is therefore not read to its end.
            if (onData_) onData_(reply_->readAll());
            wake(head_);
        });
        connect(reply_, &QNetworkReply::finished, this, [this] {
            quiet_.cancel();
            // The tail is handed over only after a clean end, and before finished_ is woken, so
            // bodyOf has the last bytes when its wait returns.
            if (onData_ && reply_->error() == QNetworkReply::NoError) onData_(reply_->readAll());
            // A request that fails before any header sends no metaDataChanged, so without this
            // wake a wait for the head would not end.
            wake(head_);
            wake(finished_);
        });
        // The quiet limit runs from the request itself, which covers a host that accepts the
        // connection and then says nothing.
        lively();
    }
    // The waits resume from this watch's own queued calls, so a watch that is done with is
    // detached at once and deleted later, never inside one of them.
    struct Retire {
        void operator()(ReplyWatch* watch) const {
            watch->detach();
            watch->deleteLater();
        }
    };

    QNetworkReply* reply() const { return reply_; }
    bool stalled() const { return stalled_; }
    QCoro::Task<> head() const { return head_.wait(); }
    QCoro::Task<> finished() const { return finished_.wait(); }
    // Bytes may have come between the head and this call, and they give no second readyRead, so
    // they are handed over at once. The callback can thus run before this method returns.
    void takeBody(std::function<void(const QByteArray&)> onData) {
        onData_ = std::move(onData);
        if (reply_->bytesAvailable() > 0) onData_(reply_->readAll());
    }
    // Nothing more of the body is taken.
    void dropBody() { onData_ = nullptr; }
    // Queued, because bodyOf calls this from inside the data callback and abort() emits finished
    // straight away, which would run that handler within readyRead. By the time the call runs the
    // reply may have ended, hence the test.
    void stop() {
        QMetaObject::invokeMethod(this, [this] {
            if (reply_ && reply_->isRunning()) reply_->abort();
        }, Qt::QueuedConnection);
    }

private:
    void lively() {
        // The new timer takes the old one's place in quiet_, which is how the limit restarts.
        // stalled_ is set before the abort, so that whoever wakes on finished_ reports a timeout
        // and not the text of a cancelled request.
        quiet_ = Timer::singleShot(linkPreviewLimits.quietFor, [this] {
            stalled_ = true;
            stop();
        }, this);
    }
    // Queued on this object, so a waiting coroutine runs on from its own turn of the event loop
    // and not inside a signal of the reply. A wake still in the queue is dropped with the watch,
    // and so `which`, one of its members, cannot be used after its end.
    void wake(Completion<>& which) {
        QMetaObject::invokeMethod(this, [&which] { which.complete(); }, Qt::QueuedConnection);
    }
    void detach() {
        quiet_.cancel();
        onData_ = nullptr;
        if (!reply_) return;
        // Must come before abort(), which emits finished and would otherwise wake the waits of a
        // watch that is being retired.
        reply_->disconnect(this);
        if (reply_->isRunning()) reply_->abort();
        reply_->deleteLater();
    }

    QPointer<QNetworkReply> reply_;
    Completion<> head_;
    Completion<> finished_;
    Timer quiet_;
    bool stalled_ = false;
    std::function<void(const QByteArray&)> onData_;
};

struct Answer {
    // The watch, declared last, goes before the client that made its reply.
    std::unique_ptr<QNetworkAccessManager, DeleteLater> manager;
    std::unique_ptr<ReplyWatch, ReplyWatch::Retire> watch;
    // The address that gave the final answer, after redirects.
    QUrl url;
    int status = 0;
    QString contentType;
};

// Follows redirects to the answer's head, checking every address before it is reached; a
// failure throws with its reason for the debug line.
QCoro::Task<Answer> answerOf(QUrl url, bool page) {
    Answer answer;
    answer.manager.reset(new QNetworkAccessManager);  // a client of this fetch alone
    // `redirects` counts the hops taken so far. With a limit of 2, three requests can go out, and
    // a third redirect throws.
    for (int redirects = 0;; ++redirects) {
        if (!isWebScheme(url)) throw std::runtime_error("not a web address");
        auto checking = PublicAddressGuard::allows(url);
        if (!(co_await checking)) throw std::runtime_error(("refused a host that is not public: " + url.host()).toStdString());
        // Retires the watch of the previous hop, which cuts off the rest of that redirect's body.
        answer.watch.reset(new ReplyWatch(*answer.manager, url, page));
        auto head = answer.watch->head();
        co_await head;
        QNetworkReply* reply = answer.watch->reply();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status means the head was woken by the end of a request that got no HTTP answer. The
        // wait for finished makes sure that the error text and the stalled flag are final before
        // they are read.
        if (!status.isValid()) {
            auto end = answer.watch->finished();
            co_await end;
            throw std::runtime_error(answer.watch->stalled() ? "no answer in time" : reply->errorString().toStdString());
        }
        answer.status = status.toInt();
        const QUrl location = reply->header(QNetworkRequest::LocationHeader).toUrl();
        // A redirect code without a usable Location falls through and is returned as the answer.
        if (isRedirect(answer.status) && location.isValid()) {
            if (redirects >= linkPreviewLimits.maxRedirects) throw std::runtime_error("too many redirects");
            // Location may be relative: "/b" is taken against the address just asked, not the
            // first one.
            url = url.resolved(location);
            continue;
        }
        answer.url = url;
        // Kept whole, with parts such as "; charset=utf-8", so callers test its start or look for
        // a word in it instead of comparing it.
        answer.contentType = QString::fromLatin1(reply->rawHeader("Content-Type")).toLower();
        co_return answer;
    }
}

// The body up to `cap` bytes (the last piece is not cut); throws when it stalls or fails.
QCoro::Task<QByteArray> bodyOf(Answer& answer, qint64 cap, bool overCapFails) {
    QByteArray body;
    bool over = false;
    answer.watch->takeBody([&](const QByteArray& piece) {
        // stop() takes effect a turn later, so more pieces can arrive after the cap; they are
        // dropped here.
        if (over || piece.isEmpty()) return;
        body += piece;
        if (body.size() >= cap) {
            over = true;
            answer.watch->stop();
        }
    });
    auto end = answer.watch->finished();
    co_await end;
    // The callback refers to `body` and `over` in this coroutine's frame, so it has to go before
    // the frame ends, as the watch lives on in `answer`.
    answer.watch->dropBody();
    if (over && overCapFails) throw std::runtime_error("the answer is over its size cap");
    // Stopping at the cap leaves the reply with a cancelled error of our own making, so errors
    // count only when the cap was not reached.
    if (!over && answer.watch->reply()->error() != QNetworkReply::NoError)
        throw std::runtime_error(answer.watch->stalled() ? "no answer in time"
                                                         : answer.watch->reply()->errorString().toStdString());
    co_return body;
}

// Gives the details for a card, or nothing when there is nothing to show. Failures end in the
// debug line and not with the caller, so fetchOnce can keep them as an outcome like any other.
QCoro::Task<std::optional<LinkInfo>> fetchPage(QUrl url) {
    if (!isWebScheme(url)) co_return std::nullopt;
    try {
        auto asking = answerOf(url, true);
        Answer answer = co_await asking;
        if (answer.status >= 400) co_return std::nullopt;
        // The link is itself a picture: the card shows it with its file name, so "/a/cat.png"
        // gives "cat.png" and a path ending in "/" gives no title. The body is left unread here,
        // since the card asks for the picture separately.
        if (answer.contentType.startsWith(QLatin1String("image/"))) {
            LinkInfo info;
            info.image = url;
            const QString last = url.path().section(QLatin1Char('/'), -1);
            if (!last.isEmpty()) info.title = last;
            co_return info;
        }
        if (!answer.contentType.contains(QLatin1String("html"))) co_return std::nullopt;
        // A page over the cap is cut, not refused; the tags in the part that was read are still
        // used.
        auto reading = bodyOf(answer, linkPreviewLimits.maxPageBytes, false);
        const QByteArray body = co_await reading;
        const LinkInfo info = LinkInfo::parse(url, QString::fromUtf8(body));
        // A site name alone does not make a card.
        if (!info.title && !info.description && !info.image) co_return std::nullopt;
        co_return info;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("link preview: ") + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QByteArray>> fetchPicture(QUrl url) {
    try {
        auto asking = answerOf(url, false);
        Answer answer = co_await asking;
        if (answer.status >= 400 || !answer.contentType.startsWith(QLatin1String("image/"))) co_return std::nullopt;
        const QVariant stated = answer.watch->reply()->header(QNetworkRequest::ContentLengthHeader);
        // Saves the download when the server admits the size. The header may be missing or wrong,
        // so bodyOf counts the bytes as well.
        if (stated.isValid() && stated.toLongLong() > linkPreviewLimits.maxPictureBytes) co_return std::nullopt;
        // bodyOf treats reaching its cap as over, so the cap is one byte higher: a picture of
        // exactly maxPictureBytes passes and one byte more fails.
        auto reading = bodyOf(answer, linkPreviewLimits.maxPictureBytes + 1, true);
        co_return co_await reading;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("link preview: ") + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
}

}  // namespace

// Links come in the order of the text, duplicates included.
QList<QUrl> linksIn(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("(?:https?://|www\\.)[^\\s<>\"'`]+"), caseless);
    QList<QUrl> links;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        QString link = trimmedLink(it.next().captured(0));
        if (link.isEmpty()) continue;
        if (link.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) link.prepend(QStringLiteral("https://"));
        const QUrl url(link, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty()) continue;
        links.append(url);
    }
    return links;
}

std::optional<QUrl> firstPreviewLink(const QString& text) {
    for (const QUrl& url : linksIn(text))
        if (url.scheme().startsWith(QLatin1String("http"), Qt::CaseInsensitive)) return url;
    return std::nullopt;
}

LinkInfo LinkInfo::parse(const QUrl& page, const QString& html) {
    static const QRegularExpression titleTag(QStringLiteral("<title[^>]*>([^<]*)</title>"), caseless);
    static const QRegularExpression metaTag(QStringLiteral("<meta\\b[^>]*>"), caseless);
    static const QRegularExpression nameOf(QStringLiteral("(?:property|name)\\s*=\\s*[\"']([^\"']+)[\"']"), caseless);
    static const QRegularExpression contentOf(QStringLiteral("content\\s*=\\s*\"([^\"]*)\"|content\\s*=\\s*'([^']*)'"), caseless);
    // Every meta tag once, in document order: its lowered name and its content, when it has one.
    std::vector<std::pair<QString, std::optional<QString>>> tags;
    for (auto it = metaTag.globalMatch(html); it.hasNext();) {
        const QString tag = it.next().captured(0);
        const QRegularExpressionMatch name = nameOf.match(tag);
        if (!name.hasMatch()) continue;
        const QRegularExpressionMatch content = contentOf.match(tag);
        std::optional<QString> value;
        // Group 1 is the double-quoted form and group 2 the single-quoted one, so either may hold
        // the other quote. A start of -1 means that group 1 took no part, while an empty
        // content="" has a start and stays an empty value.
        if (content.hasMatch()) value = content.capturedStart(1) >= 0 ? content.captured(1) : content.captured(2);
        tags.emplace_back(name.captured(1).toLower(), value);
    }
    // The first tag of that name with words in it wins; blank ones are passed over, so a later
    // duplicate can still fill in.
    const auto meta = [&tags](const QString& wanted) -> std::optional<QString> {
        for (const auto& [name, content] : tags)
            if (name == wanted && content && !content->trimmed().isEmpty()) return unescaped(content->trimmed());
        return std::nullopt;
    };
    // The order of `names` decides, not that of the page: an "og:title" at the end beats a
    // "twitter:title" at the top.
    const auto firstOf = [&meta](std::initializer_list<const char*> names) -> std::optional<QString> {
        for (const char* name : names)
            if (std::optional<QString> value = meta(QString::fromLatin1(name))) return value;
        return std::nullopt;
    };
    LinkInfo info;
    if (const std::optional<QString> image = firstOf({"og:image", "twitter:image"})) info.image = page.resolved(QUrl(*image));
    info.title = firstOf({"og:title", "twitter:title"});
    if (!info.title) {
        const QRegularExpressionMatch title = titleTag.match(html);
        if (title.hasMatch() && !title.captured(1).trimmed().isEmpty()) info.title = unescaped(title.captured(1).trimmed());
    }
    info.description = firstOf({"og:description", "twitter:description", "description"});
    info.siteName = meta(QStringLiteral("og:site_name"));
    return info;
}

// One fetch, running or done. `result` has two layers: empty while it runs, holding an empty value
// when it ended with nothing, and holding a value when it found something.
template <typename T>
struct LinkPreviews::Fetch {
    Completion<std::optional<T>> done;
    std::optional<std::optional<T>> result;
};

template <typename T>
QCoro::Task<std::optional<T>> LinkPreviews::fetchOnce(Fetches<T>& fetches, QUrl url, QString area,
                                                      QCoro::Task<std::optional<T>> (*fetcher)(QUrl)) {
    const QString key = url.toString();
    std::shared_ptr<Fetch<T>> fetch = fetches.value(key);
    if (!fetch) {
        fetch = std::make_shared<Fetch<T>>();
        // Entered before the task starts, so a second caller for the same address joins this fetch
        // instead of sending another request.
        fetches.insert(key, fetch);
        // The lambda takes parameters and captures nothing, because a coroutine keeps its
        // parameters in its frame, while captures would go with the temporary lambda at the end of
        // this statement.
        startTask(area, [](QUrl url, std::shared_ptr<Fetch<T>> fetch, auto fetcher) -> QCoro::Task<> {
            auto fetching = fetcher(url);
            std::optional<T> result = co_await fetching;
            // Set before the waits are completed, so a caller that comes from here on takes the
            // kept outcome and does not wait.
            fetch->result = result;
            fetch->done.complete(result);
        }(url, fetch, fetcher));
    }
    if (fetch->result) co_return *fetch->result;
    auto waiting = fetch->done.wait();
    co_return co_await waiting;
}

// Puts a finished outcome in place of whatever the map held. Callers waiting on an earlier fetch
// still get that fetch's own result.
template <typename T>
void LinkPreviews::keep(Fetches<T>& fetches, const QUrl& url, std::optional<T> result) {
    auto fetch = std::make_shared<Fetch<T>>();
    fetch->result = result;
    fetch->done.complete(result);
    fetches.insert(url.toString(), fetch);
}

LinkPreviews& LinkPreviews::instance() {
    static LinkPreviews previews;
    return previews;
}

QCoro::Task<std::optional<LinkInfo>> LinkPreviews::info(QUrl url) {
    auto fetching = fetchOnce<LinkInfo>(fetches_, std::move(url), QStringLiteral("link preview"), &fetchPage);
    co_return co_await fetching;
}

// The outer value is empty when the address was not asked for or its fetch still runs; an inner
// empty value means that the fetch ended with nothing to show.
std::optional<std::optional<LinkInfo>> LinkPreviews::known(const QUrl& url) const {
    const std::shared_ptr<Fetch<LinkInfo>> fetch = fetches_.value(url.toString());
    if (!fetch) return std::nullopt;
    return fetch->result;
}

QCoro::Task<std::optional<QByteArray>> LinkPreviews::picture(QUrl url) {
    auto fetching = fetchOnce<QByteArray>(pictures_, std::move(url), QStringLiteral("link preview picture"), &fetchPicture);
    co_return co_await fetching;
}

void LinkPreviews::remember(const QUrl& url, std::optional<LinkInfo> info, std::optional<QByteArray> picture) {
    keep(fetches_, url, info);
    // An empty `picture` is kept too, as "there is none", so a card will not fetch it.
    if (info && info->image) keep(pictures_, *info->image, picture);
}

// Fetches under way go on and still answer their waiters, since their tasks share ownership, but
// the maps no longer know them and the next request starts anew.
void LinkPreviews::clear() {
    fetches_.clear();
    pictures_.clear();
}

// Stays hidden unless there is something to show. An outcome that is already known is used here at
// once, so a card built again for the same link appears complete, and a link known to give nothing
// starts no task.
LinkPreviewCard::LinkPreviewCard(QUrl url, QWidget* parent) : QWidget(parent), url_(std::move(url)) {
    setAccessibleName(QStringLiteral("Link preview"));
    setMaximumWidth(cardWidth);
    hide();
    const std::optional<std::optional<LinkInfo>> known = LinkPreviews::instance().known(url_);
    if (known) {
        if (*known) showInfo(**known);
        return;
    }
    startOwnedTask(this, QStringLiteral("link preview"), [this]() -> QCoro::Task<> {
        auto asking = guarded(this, LinkPreviews::instance().info(url_));
        const std::optional<LinkInfo> info = co_await asking;
        if (info) showInfo(*info);
    });
}

void LinkPreviewCard::showInfo(const LinkInfo& info) {
    // The layout below can be set on the widget only once.
    if (shown_) return;
    shown_ = true;
    const Theme& theme = Theme::of(this);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface));
    setPalette(colours);
    auto* column = new QVBoxLayout(this);
    const int gap = theme.metrics.spacing.s;
    column->setContentsMargins(0, 0, 0, gap);
    column->setSpacing(theme.metrics.spacing.xs);
    if (info.image) {
        picture_ = new QLabel(this);
        // 320 / 1.91 is 167.5, cut to 167. The size is fixed before the bytes come, so the card
        // keeps its height when the picture arrives, or when it does not.
        picture_->setFixedSize(cardWidth, int(cardWidth / pictureRatio));
        picture_->setAccessibleName(QStringLiteral("Link picture"));
        column->addWidget(picture_);
        startOwnedTask(this, QStringLiteral("link preview picture"), [this, image = *info.image]() -> QCoro::Task<> {
            auto fetching = guarded(this, LinkPreviews::instance().picture(image));
            const std::optional<QByteArray> bytes = co_await fetching;
            if (bytes) showPicture(*bytes);
        });
    }
    const auto text = [&](const QString& words, const TextStyle& style, int lines, const QString& name) {
        auto* label = new QLabel(this);
        // Comes before the font is measured below; otherwise the cut would be worked out for
        // another font than the one drawn.
        style.applyTo(label);
        label->setAccessibleName(name);
        const QFontMetrics metrics(label->font());
        const int room = cardWidth - 2 * gap;
        QString shown = words;
        if (lines == 1) {
            shown = metrics.elidedText(words, Qt::ElideRight, room);
        } else {
            // Cut to the longest start that fits in the given lines with an ellipsis.
            const auto fits = [&](const QString& candidate) {
                // Half a line of slack: the last line needs its height, not a whole line spacing.
                return metrics.boundingRect(QRect(0, 0, room, 0), Qt::TextWordWrap, candidate).height() <
                       (lines + 0.5) * metrics.lineSpacing();
            };
            if (!fits(words)) {
                // Binary search over the length of the start. `low` is a length that fits, or 0,
                // and `high` the longest still possible. The middle is rounded up so that the
                // range shrinks in each round: with 4 and 5 it tries 5, where rounding down would
                // try 4 for ever.
                qsizetype low = 0;
                qsizetype high = words.size();
                while (low < high) {
                    const qsizetype middle = (low + high + 1) / 2;
                    if (fits(words.left(middle).trimmed() + QStringLiteral("…"))) low = middle;
                    else high = middle - 1;
                }
                shown = words.left(low).trimmed() + QStringLiteral("…");
            }
            label->setWordWrap(true);
        }
        label->setText(shown);
        label->setToolTip(words);
        // The padding sits around the words and not on the column, so that the picture reaches
        // both edges of the card.
        auto* padded = new QHBoxLayout;
        padded->setContentsMargins(gap, 0, gap, 0);
        padded->addWidget(label);
        column->addLayout(padded);
    };
    text(info.siteName.value_or(url_.host()), theme.text.labelSmall.withColour(theme.mutedText()), 1, QStringLiteral("Link site"));
    if (info.title) text(*info.title, theme.text.titleSmall, 2, QStringLiteral("Link title"));
    if (info.description) text(*info.description, theme.text.bodySmall, 3, QStringLiteral("Link description"));
    QWidget::show();
}

void LinkPreviewCard::showPicture(const QByteArray& bytes) {
    if (!picture_) return;
    QImage image;
    // Bytes that are not a readable picture leave the area blank; the rest of the card stays.
    if (!image.loadFromData(bytes) || image.isNull()) return;
    const QSize area = picture_->size();
    // Cover the area: scale so both sides fill it, then keep the middle.
    const QImage scaled = image.scaled(area, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // A square picture of 400 by 400 is scaled to 320 by 320 for an area of 320 by 167, and the
    // cut starts 76 pixels down.
    const QRect middle((scaled.width() - area.width()) / 2, (scaled.height() - area.height()) / 2, area.width(), area.height());
    picture_->setPixmap(QPixmap::fromImage(scaled.copy(middle)));
}

void LinkPreviewCard::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = Clock::nowUtc().millis();
    event->accept();
}

void LinkPreviewCard::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // The choice falls at the release: 499 ms opens the link and 500 ms copies it. A pressedAt_ of
    // -1 means that no press came before, which counts as a short one.
    const bool held = pressedAt_ >= 0 && Clock::nowUtc().millis() - pressedAt_ >= longPressMs;
    pressedAt_ = -1;
    // Sliding off the card before letting go cancels both.
    if (!rect().contains(event->position().toPoint())) return;
    if (held) {
        QGuiApplication::clipboard()->setText(url_.toString());
        NotificationBar::show(this, QStringLiteral("Link copied."));
        return;
    }
    if (!UrlOpener::open(url_)) NotificationBar::show(this, QStringLiteral("Could not open ") + url_.toString());
}

QWidget* linkPreviewDecoration(QWidget* parent, const ChatHandle&, const ChatLine& line) {
    if (line.notice || line.text.isEmpty()) return nullptr;
    // A hidden line from someone else gets no card until it is revealed, since the card would show
    // what the line hides and its constructor may already fetch the page.
    if (line.hidden && !line.fromMe && !line.extras().revealedAt) return nullptr;
    const std::optional<QUrl> link = firstPreviewLink(line.text);
    if (!link) return nullptr;
    return new LinkPreviewCard(*link, parent);
}

}  // namespace velto

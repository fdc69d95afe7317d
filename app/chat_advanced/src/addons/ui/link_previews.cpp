#include "chat_advanced/src/addons/ui/link_previews.h"

#include "chat_simple/src/models/chat_line.h"
#include "platform/src/outside_fetch.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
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
#include <QRegularExpression>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int cardWidth = 320;
constexpr double pictureRatio = 1.91;
constexpr qint64 longPressMs = 500;
constexpr qint64 pieceBytes = 64 * 1024;

const QRegularExpression::PatternOptions caseless = QRegularExpression::CaseInsensitiveOption;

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
    text.replace(blanks, QStringLiteral(" "));
    return text;
}

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

struct Answer {
    // The answer, declared last, goes before the client that made its reply.
    std::unique_ptr<QNetworkAccessManager, DeleteLater> manager;
    OutsideAnswer head;
    OutsideReply& reply() const { return *head.reply; }
};

// The answer's head at the end of its redirects, each address checked before it is reached; a
// failure throws with its reason for the debug line.
QCoro::Task<Answer> answerOf(QUrl url, bool page) {
    Answer answer;
    answer.manager.reset(new QNetworkAccessManager);  // a client of this fetch alone
    OutsideRequest request;
    request.userAgent = "Mozilla/5.0 (Brimwell link preview)";
    if (page) request.accept = "text/html";
    request.pieceBytes = pieceBytes;
    request.quietFor = linkPreviewLimits.quietFor;
    request.maxRedirects = linkPreviewLimits.maxRedirects;
    auto asking = outsideAnswer(*answer.manager, std::move(url), request);
    answer.head = co_await asking;
    if (isRedirectStatus(answer.head.status)) throw std::runtime_error("too many redirects");
    co_return answer;
}

// The body up to `cap` bytes (the last piece is not cut); throws when it stalls or fails.
QCoro::Task<QByteArray> bodyOf(Answer& answer, qint64 cap, bool overCapFails) {
    QByteArray body;
    bool over = false;
    OutsideReply& reply = answer.reply();
    reply.takeBody([&](const QByteArray& piece) {
        if (over || piece.isEmpty()) return;
        body += piece;
        if (body.size() >= cap) {
            over = true;
            reply.stop();
        }
    });
    auto end = reply.finished();
    co_await end;
    reply.dropBody();
    if (over && overCapFails) throw std::runtime_error("the answer is over its size cap");
    if (!over && reply.reply()->error() != QNetworkReply::NoError)
        throw std::runtime_error(reply.stalled() ? "no answer in time" : reply.reply()->errorString().toStdString());
    co_return body;
}

QCoro::Task<std::optional<LinkInfo>> fetchPage(QUrl url) {
    if (!isWebAddress(url)) co_return std::nullopt;
    try {
        auto asking = answerOf(url, true);
        Answer answer = co_await asking;
        if (answer.head.status >= 400) co_return std::nullopt;
        if (answer.head.contentType.startsWith(QLatin1String("image/"))) {
            LinkInfo info;
            info.image = url;
            const QString last = url.path().section(QLatin1Char('/'), -1);
            if (!last.isEmpty()) info.title = last;
            co_return info;
        }
        if (!answer.head.contentType.contains(QLatin1String("html"))) co_return std::nullopt;
        auto reading = bodyOf(answer, linkPreviewLimits.maxPageBytes, false);
        const QByteArray body = co_await reading;
        const LinkInfo info = LinkInfo::parse(url, QString::fromUtf8(body));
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
        if (answer.head.status >= 400 || !answer.head.contentType.startsWith(QLatin1String("image/"))) co_return std::nullopt;
        const QVariant stated = answer.reply().reply()->header(QNetworkRequest::ContentLengthHeader);
        if (stated.isValid() && stated.toLongLong() > linkPreviewLimits.maxPictureBytes) co_return std::nullopt;
        auto reading = bodyOf(answer, linkPreviewLimits.maxPictureBytes + 1, true);
        co_return co_await reading;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("link preview: ") + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
}

}  // namespace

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
        if (content.hasMatch()) value = content.capturedStart(1) >= 0 ? content.captured(1) : content.captured(2);
        tags.emplace_back(name.captured(1).toLower(), value);
    }
    const auto meta = [&tags](const QString& wanted) -> std::optional<QString> {
        for (const auto& [name, content] : tags)
            if (name == wanted && content && !content->trimmed().isEmpty()) return unescaped(content->trimmed());
        return std::nullopt;
    };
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
        fetches.insert(key, fetch);
        startTask(area, [](QUrl url, std::shared_ptr<Fetch<T>> fetch, auto fetcher) -> QCoro::Task<> {
            auto fetching = fetcher(url);
            std::optional<T> result = co_await fetching;
            fetch->result = result;
            fetch->done.complete(result);
        }(url, fetch, fetcher));
    }
    if (fetch->result) co_return *fetch->result;
    auto waiting = fetch->done.wait();
    co_return co_await waiting;
}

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
    if (info && info->image) keep(pictures_, *info->image, picture);
}

void LinkPreviews::clear() {
    fetches_.clear();
    pictures_.clear();
}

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
    if (!image.loadFromData(bytes) || image.isNull()) return;
    const QSize area = picture_->size();
    // Cover the area: scale so both sides fill it, then keep the middle.
    const QImage scaled = image.scaled(area, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect middle((scaled.width() - area.width()) / 2, (scaled.height() - area.height()) / 2, area.width(), area.height());
    picture_->setPixmap(QPixmap::fromImage(scaled.copy(middle)));
}

void LinkPreviewCard::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = Clock::nowUtc().millis();
    event->accept();
}

void LinkPreviewCard::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const bool held = pressedAt_ >= 0 && Clock::nowUtc().millis() - pressedAt_ >= longPressMs;
    pressedAt_ = -1;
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
    if (line.hidden && !line.fromMe && !line.extras().revealedAt) return nullptr;
    const std::optional<QUrl> link = firstPreviewLink(line.text);
    if (!link) return nullptr;
    return new LinkPreviewCard(*link, parent);
}

}  // namespace velto

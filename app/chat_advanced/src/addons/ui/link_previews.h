#pragma once
// The card under a text line that holds a web link: the linked page's picture, site, title and
// description, read from the page's own web server. One process-wide cache fetches each link at
// most once (a failure is remembered too), reads at most the first half mebibyte of a page and
// only ever reaches public addresses, for the page, its redirects and its picture.
#include "chat_ui/src/extensions/chat_items.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;

namespace velto {

struct LinkInfo {
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QUrl> image;
    std::optional<QString> siteName;

    // The title, description, picture and site a page names in its Open Graph, Twitter-card
    // or plain HTML tags.
    static LinkInfo parse(const QUrl& page, const QString& html);
    bool operator==(const LinkInfo&) const = default;
};

struct LinkPreviewLimits {
    int maxRedirects = 5;
    qint64 maxPageBytes = 524288;
    qint64 maxPictureBytes = 5 * 1024 * 1024;
    std::chrono::milliseconds quietFor{8000};  // for the head, and between pieces of the body
};
inline LinkPreviewLimits linkPreviewLimits;

// Every link of the text in order: "http://", "https://" or "www." up to white space or a
// quote, without trailing punctuation or an unbalanced closing parenthesis.
QList<QUrl> linksIn(const QString& text);
// The first http or https link of the text, or none.
std::optional<QUrl> firstPreviewLink(const QString& text);

class LinkPreviews {
public:
    static LinkPreviews& instance();

    // What the page gives, fetched once for the life of the process; none for a failure or a
    // page without a title, description or picture.
    QCoro::Task<std::optional<LinkInfo>> info(QUrl url);
    // The result when the fetch has ended: none while it runs or was never asked.
    std::optional<std::optional<LinkInfo>> known(const QUrl& url) const;
    // The picture's bytes, fetched once; none when it cannot be had or is over the cap.
    QCoro::Task<std::optional<QByteArray>> picture(QUrl url);
    // Forgets every fetch (tests).
    void clear();
    // Takes a result as if fetched, with its picture's bytes (the gallery's samples).
    void remember(const QUrl& url, std::optional<LinkInfo> info, std::optional<QByteArray> picture = std::nullopt);

private:
    template <typename T>
    struct Fetch;
    template <typename T>
    using Fetches = QHash<QString, std::shared_ptr<Fetch<T>>>;
    // One fetch per address: whoever asks while it runs waits for its result.
    template <typename T>
    static QCoro::Task<std::optional<T>> fetchOnce(Fetches<T>& fetches, QUrl url, QString area,
                                                   QCoro::Task<std::optional<T>> (*fetcher)(QUrl));
    template <typename T>
    static void keep(Fetches<T>& fetches, const QUrl& url, std::optional<T> result);

    Fetches<LinkInfo> fetches_;
    Fetches<QByteArray> pictures_;
};

// The card for one link; takes no room until the page gave something to show.
class LinkPreviewCard : public QWidget {
    Q_OBJECT
public:
    LinkPreviewCard(QUrl url, QWidget* parent = nullptr);
    const QUrl& url() const { return url_; }
    bool hasContent() const { return shown_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showInfo(const LinkInfo& info);
    void showPicture(const QByteArray& bytes);

    QUrl url_;
    bool shown_ = false;
    QLabel* picture_ = nullptr;
    qint64 pressedAt_ = -1;
};

// The bubble decoration: a card for the first link of a text line, or nothing.
QWidget* linkPreviewDecoration(QWidget* parent, const ChatHandle& handle, const ChatLine& line);

}  // namespace velto

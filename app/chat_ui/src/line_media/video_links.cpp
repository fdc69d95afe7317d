/*
 * Keeps the one in-memory set of hidden thumbnails and carries out Save and Share for a video
 * line. Save and Share both ask ChatFiles::videoWithCaptions first and read its answer in three
 * ways: no value ends the work silently, an empty path means the line's own media is used, and any
 * other path is the captioned copy. The context widget can go away during a wait, so it is held
 * through a QPointer and tested again before a notice is shown on it.
 */
#include "chat_ui/src/line_media/video_links.h"

#include "chat_services/src/media/chat_media_store.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "media/src/media_saving.h"
#include "media/src/ui/media_viewer_page.h"
#include "platform/src/preferences.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/friendly_error.h"

#include <QFile>
#include <QPointer>

namespace velto {

namespace {

// The optional tells "not read yet" from "read, and nothing is hidden", so an empty set is not
// read again on every ask.
std::optional<QSet<qint64>>& loaded() {
    static std::optional<QSet<qint64>> set;
    return set;
}

}  // namespace

const QSet<qint64>& HiddenThumbnails::of(Preferences& prefs) {
    std::optional<QSet<qint64>>& set = loaded();
    if (set) return *set;
    // The set exists before the read starts, so a read that throws still counts as done and is not
    // tried again on the next call.
    set.emplace();
    try {
        for (const QString& text : prefs.getTextList(key).value_or(QStringList())) {
            bool whole = false;
            const qint64 id = text.toLongLong(&whole);
            if (whole) set->insert(id);
        }
    } catch (...) {
        set->clear();
    }
    return *set;
}

bool HiddenThumbnails::toggle(Preferences& prefs, qint64 serverId) {
    // Called for its effect: it fills the set, without which the dereference below would have no
    // value to reach.
    of(prefs);
    QSet<qint64>& set = *loaded();
    const bool hide = !set.contains(serverId);
    if (hide) set.insert(serverId);
    else set.remove(serverId);
    QStringList texts;
    for (const qint64 id : set) texts << QString::number(id);
    // A QSet has no fixed order, so the texts are sorted to store equal sets alike. The order is
    // that of text, with "10" before "9", which does no harm because reading ignores order.
    texts.sort();
    try {
        prefs.setTextList(key, texts);
    } catch (...) {
        // The change holds for the rest of the run.
    }
    return hide;
}

// References handed out earlier by of() are no longer valid after this.
void HiddenThumbnails::forget() { loaded().reset(); }

namespace video_links {

QString fileName(const ChatLine& line) {
    const QString name = line.attachment ? line.attachment->name : QString();
    // A dot at the very start does not count as an extension: "trip.day1.mov" gives ".mov", while
    // ".mov", "trip" and a missing attachment all give ".mp4".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 1 ? name.mid(dot) : QStringLiteral(".mp4");
    return QStringLiteral("Velto video ") + QString::number(line.at.millis()) + extension;
}

QCoro::Task<> share(QWidget* context, ChatLine line, ChatMediaStore& store) {
    QPointer<QWidget> shown(context);
    try {
        const std::optional<QString> copy = co_await ChatFiles::videoWithCaptions(context, line, QStringLiteral("share"), store);
        // The widget is tested besides the answer, because a screen closed while the captions are
        // looked up comes back as an empty path, which would otherwise go on to share the plain
        // video.
        if (!copy || !shown) co_return;
        QByteArray bytes;
        if (!copy->isEmpty()) {
            QFile file(*copy);
            if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the captioned copy cannot be read");
            bytes = file.readAll();
        } else {
            bytes = co_await store.bytes(line);
        }
        const QString mime = line.attachment && !line.attachment->mime.isEmpty() ? line.attachment->mime : QStringLiteral("video/mp4");
        const std::optional<QString> said = co_await shareOutside(bytes, mime, fileName(line));
        if (said && shown) NotificationBar::show(shown, *said);
    } catch (const std::exception&) {
        if (shown) NotificationBar::show(shown, QStringLiteral("Not shared. ") + friendlyError(std::current_exception()));
    }
}

QCoro::Task<> save(QWidget* context, ChatLine line, ChatMediaStore& store) {
    QPointer<QWidget> shown(context);
    try {
        std::optional<QString> path = co_await ChatFiles::videoWithCaptions(context, line, QStringLiteral("save"), store);
        if (!path || !shown) co_return;
        // An empty path means no captioned copy was made, so the store's playable file is saved
        // instead.
        if (path->isEmpty()) path = co_await store.playable(line);
        const QString said = co_await saveToGallery(*path, true);
        if (!said.isEmpty() && shown) NotificationBar::show(shown, said);
    } catch (const std::exception&) {
        if (shown) NotificationBar::show(shown, QStringLiteral("Not saved. ") + friendlyError(std::current_exception()));
    }
}

}  // namespace video_links

QCoro::Task<QString> ChatFiles::file(ChatLine line, bool voice) { return ChatMediaStore::instance().file(std::move(line), voice); }

QCoro::Task<std::optional<QString>> ChatFiles::videoWithCaptions(QWidget* context, ChatLine line, QString doing) {
    return videoWithCaptions(context, std::move(line), std::move(doing), ChatMediaStore::instance());
}

QCoro::Task<std::optional<QString>> ChatFiles::videoWithCaptions(QWidget* context, ChatLine line, QString doing,
                                                                 ChatMediaStore& store) {
    QPointer<QWidget> shown(context);
    const bool video = line.attachment && line.attachment->kind == QLatin1String("video");
    // A line without a server id has no captions looked up, and without the burnCaptions hook
    // nothing could write them in. The empty path sends the caller to the plain video.
    if (!MediaViewerPage::hooks.burnCaptions || !video || line.serverId == 0) co_return QString();
    const std::optional<VideoCaptions::Cues> cues = co_await VideoCaptions::instance().cuesFor(line);
    if (!cues || cues->empty() || !shown) co_return QString();
    const QString path = co_await store.playable(line);
    if (!shown) co_return std::nullopt;
    co_return co_await MediaViewerPage::hooks.burnCaptions(shown, path, QList<TimedWords>(cues->begin(), cues->end()), doing);
}

}  // namespace velto

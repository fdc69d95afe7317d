#pragma once
// What a video line offers under its player: Save, Share and hiding its thumbnail. The set of
// lines whose thumbnail the member hid is one for the whole app, read once from the
// preferences and written back whole on every change. ChatFiles gives other features a line's
// media file.
#include "chat_simple/src/models/chat_line.h"

#include <QSet>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class ChatMediaStore;
class Preferences;

class HiddenThumbnails {
public:
    static inline const QString key = QStringLiteral("velto_chat.hidden_thumbnails");

    // The set, read on the first ask (texts that are not whole numbers are skipped; a failed
    // read starts it empty).
    static const QSet<qint64>& of(Preferences& prefs);
    static bool hidden(Preferences& prefs, qint64 serverId) { return of(prefs).contains(serverId); }
    // Hides a shown thumbnail or shows a hidden one; the change holds for the run even when it
    // cannot be stored. Answers whether it is hidden now.
    static bool toggle(Preferences& prefs, qint64 serverId);
    // Forgets the set in memory, as a new run would (tests).
    static void forget();
};

namespace video_links {

// "Velto video <milliseconds of the line>" with the attachment's extension, else ".mp4".
QString fileName(const ChatLine& line);

// Share and Save read the line's media from `store`, the one its player shows.
QCoro::Task<> share(QWidget* context, ChatLine line, ChatMediaStore& store);
QCoro::Task<> save(QWidget* context, ChatLine line, ChatMediaStore& store);

}  // namespace video_links

struct ChatFiles {
    // The path of the line's attachment, or of its voice note; empty when it has none.
    static QCoro::Task<QString> file(ChatLine line, bool voice = false);
    // A copy of the video with its captions written in; empty when no copy is to be made,
    // none when the member turned it down or the screen went away.
    static QCoro::Task<std::optional<QString>> videoWithCaptions(QWidget* context, ChatLine line, QString doing = QStringLiteral("share"));
    static QCoro::Task<std::optional<QString>> videoWithCaptions(QWidget* context, ChatLine line, QString doing, ChatMediaStore& store);
};

}  // namespace velto

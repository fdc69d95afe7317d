#pragma once
// The media of one chat, or of all chats, that the member can reach from this device: kept
// media and the media of the lines the engine still holds, newest first, in the tabs
// "Photos & videos" (a grid; pictures open in the viewer, videos play full page with their
// captions) and "Audio" (a list of inline players). A change in the store reads everything
// afresh; a change in the engine reads again only the chats whose lines changed.
#include "chat_services/src/media/chat_media.h"
#include "chat_ui/src/chat_media/chat_media_listing.h"
#include "chat_ui/src/chat_media/media_tile_pictures.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;

namespace velto {

class ChatMediaStore;
class Conversation;
class KeyedRowList;
class MediaTileGrid;
class VeltoChat;

class ChatMediaPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString allTitle = QStringLiteral("Media on this device");

    // `key`: the chat; none for all chats.
    ChatMediaPage(std::optional<QString> key, QString title, VeltoChat& chat, ChatMediaStore& store,
                  TilePictureSource* pictures = nullptr, QWidget* parent = nullptr);

    // Pushes the page of one chat, or of all chats, over `context`'s page.
    static QCoro::Task<> open(const QWidget* context, QString key, QString title);
    static QCoro::Task<> openAll(const QWidget* context);

    // What the page lists now.
    const std::deque<ChatMedia>& items() const { return listing_.items(); }
    QTabBar* tabs() const { return tabs_; }
    MediaTileGrid* grid() const { return grid_; }
    MediaTilePictures& pictures() { return *pictures_; }
    // "You", the page's title, or the name of the item's chat.
    QString byOf(const ChatMedia& item) const;

private:
    // Everything afresh: the store's items changed.
    void redraw();
    // The chats whose lines changed.
    void redrawChats();
    void showSounds();
    // Whether a listed sound would now be shown under another name.
    bool soundNamesChanged() const;
    std::vector<const Conversation*> chats() const;
    QWidget* makeAudioPage(QWidget* parent);
    QWidget* soundRow(const ChatMedia& item, QWidget* parent);
    // What a player of `item` runs to fetch the file it plays.
    std::function<QCoro::Task<std::optional<QString>>()> loaderOf(const ChatMedia& item);
    QCoro::Task<> viewPicture(ChatMedia item);
    QCoro::Task<> playVideo(ChatMedia item);
    void say(const QString& text);

    std::optional<QString> key_;
    QString title_;
    VeltoChat& chat_;
    ChatMediaStore& store_;
    MediaTilePictures* pictures_;
    ChatMediaListing listing_;
    QTabBar* tabs_;
    QStackedWidget* photosStack_;
    MediaTileGrid* grid_;
    QLabel* noSounds_;
    QScrollArea* soundsScroll_;
    KeyedRowList* sounds_;
    // Each chat with listed sounds that others sent: the name shown under them.
    QHash<QString, QString> soundNames_;
};

}  // namespace velto

#pragma once
// Opening a picture or video of a chat line in the full-screen viewer, with the other pictures
// and videos of its album around it. Video messages, selfie videos, unopened hidden pictures of
// others, direct transfers that never reached the service and media that cannot be had stay out.
#include "chat_simple/src/models/chat_line.h"
#include "media/src/viewable_media.h"

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

namespace album_viewer {

// The album's lines the viewer may show, in album order.
std::vector<ChatLine> viewable(const std::vector<ChatLine>& albumLines);

// The viewer item of a video line: its file loaded on demand, with its captions.
ViewableMedia videoPage(const ChatLine& line);

// Where the other items' media are had and how the viewer opens: the chat media store and the
// full-screen viewer unless replaced (tests).
class AlbumMedia {
public:
    virtual QCoro::Task<QByteArray> bytes(ChatLine line) = 0;  // a hidden picture, kept only in memory
    virtual QCoro::Task<QString> file(ChatLine line) = 0;      // any other picture
    virtual QCoro::Task<> open(const QWidget* context, std::vector<ViewableMedia> items, int start) = 0;
    static AlbumMedia& store();

protected:
    ~AlbumMedia() = default;
};

// The list the viewer opens on and the place of the tapped item in it; `media` stands for the
// tapped line. Items whose media cannot be had are left out; none when the context went away.
struct ViewerList {
    std::vector<ViewableMedia> items;
    int start = 0;
};
QCoro::Task<std::optional<ViewerList>> listFor(const QWidget* context, std::vector<ChatLine> albumLines, ChatLine line,
                                               ViewableMedia media, AlbumMedia& source);

// Opens the viewer on the tapped item, alone when it is the album's only viewable one.
QCoro::Task<> viewInAlbum(const QWidget* context, std::vector<ChatLine> albumLines, ChatLine line, ViewableMedia media,
                          AlbumMedia& source = AlbumMedia::store());

// The viewer's edit action for a picture while a conversation page edits pictures; empty otherwise.
std::function<void()> editOf(const QWidget* context, const ChatLine& line, std::function<QCoro::Task<QByteArray>()> source);
// The same for a picture held in a file, read when the member presses Edit.
std::function<void()> editOfFile(const QWidget* context, const ChatLine& line, QString path);

}  // namespace album_viewer

// The conversation page that edits pictures from the viewer: the newest open one registers
// itself and clears the registration on closing only while it is still its own.
struct LinePictureEditor {
    using Edit = std::function<QCoro::Task<>(QWidget* context, QByteArray bytes, QString name)>;
    static inline const void* owner = nullptr;
    static inline Edit edit;
};

}  // namespace velto

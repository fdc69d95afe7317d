/*
 * Turns an album's lines into the items of the full-screen viewer and opens it on the tapped one.
 * viewInAlbum() has listFor() filter the lines and fetch the other pictures one after another,
 * then hands the list to the same AlbumMedia source to open. Videos are put in without being
 * fetched and load when the viewer asks for them. The context widget can go away during the waits,
 * so it is followed through a QPointer. Edit actions depend on the editor registered in
 * LinePictureEditor.
 */
#include "chat_ui/src/line_media/album_viewer.h"

#include "chat_services/src/media/chat_media_store.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "media/src/ui/media_viewer_page.h"
#include "toolkit_core/src/tasks.h"

#include <QFile>
#include <QPointer>

namespace velto::album_viewer {

namespace {

// Every test must pass, and a line without an attachment fails at once. The kind is compared
// exactly, so files and sounds stay out.
bool joinsViewer(const ChatLine& line) {
    if (!line.attachment) return false;
    const ChatAttachment& file = *line.attachment;
    const bool picture = file.kind == QLatin1String("image");
    const bool video = file.kind == QLatin1String("video") && !file.name.startsWith(QLatin1String("video-message-")) &&
                       !file.name.startsWith(QLatin1String("selfie-video-"));
    if (!picture && !video) return false;
    // A hidden picture or video from someone else joins only once it has been revealed; the
    // member's own hidden ones join at any time.
    if (line.hidden && !line.fromMe && !line.extras().revealedAt) return false;
    if (file.direct && line.serverId == 0) return false;
    // A line the service has not numbered yet can still join if its file is on this device: server
    // id 0 with a path passes, server id 0 with an empty path does not.
    return line.serverId != 0 || !file.path.isEmpty();
}

std::optional<QList<TimedWords>> captionsOf(const ChatLine& line) {
    const std::optional<VideoCaptions::Cues> cues = VideoCaptions::instance().of(line);
    if (!cues) return std::nullopt;
    return QList<TimedWords>(cues->begin(), cues->end());
}

// The path is taken by value so that it lives in the coroutine. A file that cannot be opened gives
// empty bytes and no exception.
QCoro::Task<QByteArray> readFile(QString path) {
    QFile file(path);
    co_return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

std::vector<ChatLine> viewable(const std::vector<ChatLine>& albumLines) {
    std::vector<ChatLine> lines;
    for (const ChatLine& line : albumLines)
        if (joinsViewer(line)) lines.push_back(line);
    return lines;
}

ViewableMedia videoPage(const ChatLine& line) {
    ViewableMedia item;
    item.isVideo = true;
    item.name = line.attachment ? line.attachment->name : QString();
    // An attachment without a mime type is taken to be MP4.
    item.mime = line.attachment && !line.attachment->mime.isEmpty() ? line.attachment->mime : QStringLiteral("video/mp4");
    item.videoFile = [line]() -> QCoro::Task<std::optional<QString>> {
        const QString path = co_await ChatMediaStore::instance().playable(line);
        // The store's empty path is turned into no value, which is how this item says that the
        // video cannot be had.
        if (path.isEmpty()) co_return std::nullopt;
        co_return path;
    };
    // Captions are looked up now, unlike the file, so the item holds those known when it was made.
    item.captions = captionsOf(line);
    return item;
}

AlbumMedia& AlbumMedia::store() {
    // AlbumMedia's destructor is protected and not virtual, so a store cannot be deleted through
    // the base. This one is a static of its own final type and is destroyed as such at exit.
    struct Store final : AlbumMedia {
        QCoro::Task<QByteArray> bytes(ChatLine line) override { return ChatMediaStore::instance().bytes(std::move(line)); }
        QCoro::Task<QString> file(ChatLine line) override { return ChatMediaStore::instance().file(std::move(line)); }
        QCoro::Task<> open(const QWidget* context, std::vector<ViewableMedia> items, int start) override {
            MediaViewerOptions options;
            options.start = start;
            co_await MediaViewerPage::open(context, std::move(items), options);
        }
    };
    static Store store;
    return store;
}

std::function<void()> editOf(const QWidget* context, const ChatLine& line, std::function<QCoro::Task<QByteArray>()> source) {
    // An empty function means no edit action. It is decided when the item is built, so an editor
    // registered later does not add one to it.
    if (!LinePictureEditor::owner || !LinePictureEditor::edit) return {};
    QPointer<QWidget> shown(const_cast<QWidget*>(context));
    const QString name = line.attachment ? line.attachment->name : QString();
    return [shown, name, source] {
        // The inner lambda captures nothing and takes its values as parameters, because parameters
        // are copied into the coroutine's frame, while captures would go with the temporary lambda
        // and be gone after the first wait.
        startTask(QStringLiteral("edit picture"), [](QPointer<QWidget> shown, QString name,
                                                     std::function<QCoro::Task<QByteArray>()> source) -> QCoro::Task<> {
            const QByteArray bytes = co_await source();
            // Checked again after the wait: the context may have closed, or the editor may have
            // been cleared, while the bytes were read.
            if (!shown || !LinePictureEditor::edit) co_return;
            co_await LinePictureEditor::edit(shown, bytes, name);
        }(shown, name, source));
    };
}

std::function<void()> editOfFile(const QWidget* context, const ChatLine& line, QString path) {
    return editOf(context, line, [path] { return readFile(path); });
}

QCoro::Task<std::optional<ViewerList>> listFor(const QWidget* context, std::vector<ChatLine> albumLines, ChatLine line,
                                               ViewableMedia media, AlbumMedia& source) {
    QPointer<QWidget> shown(const_cast<QWidget*>(context));
    const std::vector<ChatLine> lines = viewable(albumLines);
    const auto tapped = std::find_if(lines.begin(), lines.end(), [&](const ChatLine& other) { return other.id == line.id; });
    // With fewer than two viewable lines, or a tapped line that is not among them, the viewer gets
    // the tapped media alone and nothing is fetched.
    if (lines.size() < 2 || tapped == lines.end()) co_return ViewerList{{std::move(media)}, 0};
    ViewerList list;
    for (const ChatLine& item : lines) {
        if (item.id == line.id) {
            // The start is the place in the list built so far, not in the album. If the tapped
            // line is third and the second could not be fetched, the start is 1 and not 2.
            list.start = int(list.items.size());
            // The tapped line uses the media the caller already has, so it is in the list even
            // when its neighbours fail to load.
            list.items.push_back(media);
            continue;
        }
        const ChatAttachment& file = *item.attachment;
        if (file.kind == QLatin1String("video")) {
            list.items.push_back(videoPage(item));
            continue;
        }
        ViewableMedia picture;
        picture.name = file.name;
        if (!file.mime.isEmpty()) picture.mime = file.mime;
        try {
            // A hidden picture is passed on as bytes and gets no path, and its edit action reuses
            // those bytes; any other picture is passed as a file path.
            if (item.hidden) {
                const QByteArray bytes = co_await source.bytes(item);
                if (!shown) co_return std::nullopt;
                picture.bytes = bytes;
                picture.onEdit = editOf(context, item, [bytes]() -> QCoro::Task<QByteArray> { co_return bytes; });
            } else {
                const QString path = co_await source.file(item);
                // An empty path drops the picture just as an exception does.
                if (path.isEmpty()) continue;
                picture.path = path;
                picture.onEdit = editOfFile(context, item, path);
            }
        } catch (const std::exception&) {
            // Its media cannot be had: the others still show.
            continue;
        }
        list.items.push_back(std::move(picture));
    }
    if (!shown) co_return std::nullopt;
    co_return list;
}

QCoro::Task<> viewInAlbum(const QWidget* context, std::vector<ChatLine> albumLines, ChatLine line, ViewableMedia media,
                          AlbumMedia& source) {
    QPointer<QWidget> shown(const_cast<QWidget*>(context));
    const std::optional<ViewerList> list = co_await listFor(context, std::move(albumLines), std::move(line), std::move(media), source);
    // Without a list or a context there is nothing to open the viewer over, so the call ends
    // quietly.
    if (!list || !shown) co_return;
    co_await source.open(shown, list->items, list->start);
}

}  // namespace velto::album_viewer

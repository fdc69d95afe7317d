#pragma once
// The home screen's Camera tab: the camera takes a picture or a video, and the "Share to…"
// sheet sends it to a recent chat, any chat, the member's own devices or this device only, posts
// it to the feed, or saves it. Each neighbour is reached through a slot; the camera place is
// shown only while the capture slot is filled.
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class VeltoChat;

// The two ways a post gets its pictures and videos, shared by the create studio and the post
// composer. The path of a photo or video taken on the camera page; none when nothing was taken.
QCoro::Task<std::optional<QString>> takeWithCamera(QWidget* context);
// The paths of at most ten picked pictures and videos; empty when nothing was picked.
QCoro::Task<QStringList> pickPicturesAndVideos(QWidget* context);

struct CapturedMedia {
    QString path;
    bool isVideo = false;
};

// One row of the share sheet.
struct ShareRow {
    enum class Kind { chat, choose, yourself, thisDevice, feed, save };
    Kind kind;
    QString title;
    QString subtitle;
    QString icon;     // the kit's icon name; none for a chat row (the member's picture)
    QString chatKey;  // the chat a chat row (and the two Yourself rows) sends to
    qint64 memberId = 0;  // the friend of a chat row, whose picture leads it
};

// A chat the sheet can offer: its key, its name and, for a one-to-one chat, the member.
struct ShareChat {
    QString key;
    QString name;
    qint64 memberId = 0;
};

class CameraShare {
public:
    struct Hooks {
        // The camera page with photo and video allowed and a review step; none when nothing was
        // captured.
        std::function<QCoro::Task<std::optional<CapturedMedia>>(QWidget* context)> capture;
        // Sends the capture into a chat.
        std::function<QCoro::Task<>(QWidget* context, QString chatKey, CapturedMedia media)> shareFiles;
        // The chat picker over all chats, Yourself included; none when nothing was chosen.
        std::function<QCoro::Task<std::optional<QString>>(QWidget* context)> pickChat;
        // The post composer with the capture as its media.
        std::function<void(QWidget* context, CapturedMedia media)> composePost;
        // Saves to the photo library and answers a line to show, or the empty text.
        std::function<QCoro::Task<QString>(QString path, bool isVideo)> saveToGallery;
        VELTO_HOOK_FIELDS(capture, shareFiles, pickChat, composePost, saveToGallery)
    };
    static inline Hooks hooks;

    // The sheet's rows, in order: up to three recent one-to-one chats; Choose…, Yourself and
    // Yourself: On This Device only when signed in; Feed only with a feed; Save always.
    static std::vector<ShareRow> rows(const std::vector<ShareChat>& chats, bool signedIn, bool hasFeed);
    // The recent chats of the chat engine that the sheet offers.
    static std::vector<ShareChat> recentChats(VeltoChat& chat);

    // Captures, offers the sheet and carries out the choice; nothing when the capture is empty.
    static QCoro::Task<> run(QWidget* context, VeltoChat& chat);
    // Offers the sheet for one capture; the chosen row, or none when it was closed.
    static QCoro::Task<std::optional<ShareRow>> offer(QWidget* context, std::vector<ShareRow> rows);

private:
    // Saves to the photo library and says what came of it in the banner.
    static QCoro::Task<> save(QWidget* context, CapturedMedia media);
};

}  // namespace velto

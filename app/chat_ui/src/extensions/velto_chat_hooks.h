#pragma once
// The second half of the chat seam: single slots through which the chat pages reach features
// of other subsystems (selfie camera and video notes, photo editor, share-in, maps,
// transcribers, the app's settings) without depending on them, the per-person switches and the
// extra rows of the Yourself page. Install steps fill them at start-up; an empty slot turns
// the entry, button or step that would use it off quietly.
#include "chat_ui/src/extensions/chat_handle.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/timestamp.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

class Listenable;
class SelfieCamera;
struct BannerAction;

struct ChatPersonSwitch {
    Listenable* listenable = nullptr;
    std::function<QWidget*(QWidget* parent)> mark{};
    QString icon;
    QColor colour;
    QString name;  // the menu title, the kind of its timed end, and the start of its question
    QString subtitle;
    std::function<void(qint64 userId)> onEnd{};
    std::function<bool(qint64 userId)> isOn;
    std::function<QCoro::Task<>(QWidget* context, qint64 userId, QString personName)> run;
};

struct YourselfRow {
    QString icon;
    QColor colour;
    QString title;
    std::function<QString()> subtitle;
    std::function<std::optional<Timestamp>()> lastChanged;
    Listenable* listenable = nullptr;
    std::function<QCoro::Task<>(QWidget* context)> open;
};

// One file shared into the app: where this device keeps it, and what it is, which its name need
// not tell (a received picture may be called just "file").
struct ChatSharedFile {
    QString path;
    QString name;
    QString mime;  // empty when not known

    bool operator==(const ChatSharedFile&) const = default;
};

// What was shared into the app for one chat.
struct ChatShared {
    QString key;
    QString text;  // the shared texts joined with new lines
    QList<ChatSharedFile> files;
};

struct SelfieReaction {
    QByteArray bytes;
    QString name;  // "selfie-video-<ms>.mp4"
};

struct ReactionMedia {
    QByteArray bytes;
    bool isVideo = false;
};

class VeltoChatHooks {
public:
    using Context = QWidget*;

    struct Hooks {
        std::vector<ChatPersonSwitch> personSwitches;
        std::vector<YourselfRow> yourselfRows;

        std::function<QCoro::Task<>(Context, ChatHandle)> recordVoiceNote;
        std::function<QCoro::Task<>(Context, ChatHandle, ChatLine call)> callDetails;
        std::function<std::shared_ptr<SelfieCamera>()> selfieCamera;
        std::function<std::shared_ptr<SelfieCamera>()> selfieVideoCamera;
        std::function<QCoro::Task<std::optional<SelfieReaction>>(Context, QByteArray video)> showSelfieVideo;
        std::function<QCoro::Task<std::optional<QByteArray>>(Context)> takeSelfieCountdown;
        std::function<QCoro::Task<>(Context, QByteArray picture, QByteArray second)> showSelfie;
        std::function<QCoro::Task<std::optional<SelfieReaction>>(Context, std::vector<ReactionMedia>)>
            showPictureReaction;
        // The video answered (or none) and its caption cues (or none); the recorded video or none.
        std::function<QCoro::Task<std::optional<QByteArray>>(Context, std::optional<QByteArray> answered,
                                                             std::optional<QString> captions)>
            recordVideoMessage;
        std::function<QCoro::Task<std::optional<double>>(QString path)> secondsOf;
        std::function<bool()> transcribeVoicemails;
        std::function<QCoro::Task<QString>(QString path, double start, double length)> transcribeRange;
        std::function<bool()> dataSaverOn;
        // The settings page where the data saver is changed; completes when it is closed.
        std::function<QCoro::Task<>(Context)> openDataSaverSettings;
        std::optional<ChatShared> sharedWaiting;
        std::function<QCoro::Task<>(Context, ChatHandle, QList<ChatSharedFile> files)> sendShared;
        std::function<void(const ChatHandle&, bool shown)> chatShown;
        std::function<QCoro::Task<std::optional<QByteArray>>(Context, QByteArray picture)> editPicture;
        QString yourselfSubtitle;
        std::function<void()> openAppSettings;
        // Opens the friends map, at a place or none, with a mark or not.
        std::function<void(Context, std::optional<QPointF> at, bool mark)> openZavevidMap;
        std::function<QWidget*(QWidget* parent, QPointF position, std::optional<double> accuracy)> mapPreview;
        std::function<QCoro::Task<>(Context, QString chatKey, ChatLine line)> shareLocationBack;
        std::function<QCoro::Task<>(Context, ChatHandle)> shareMyLocation;
        std::function<QCoro::Task<>(Context)> addFriend;
        // The card in place of a voice note of the member's own in their own chats, or none.
        std::function<QWidget*(QWidget* parent, const ChatHandle& handle, const ChatLine& line)> recordingCard;
        VELTO_HOOK_FIELDS(personSwitches, yourselfRows, recordVoiceNote, callDetails, selfieCamera, selfieVideoCamera,
                          showSelfieVideo, takeSelfieCountdown, showSelfie, showPictureReaction, recordVideoMessage,
                          secondsOf, transcribeVoicemails, transcribeRange, dataSaverOn, openDataSaverSettings,
                          sharedWaiting, sendShared, chatShown, editPicture, yourselfSubtitle, openAppSettings,
                          openZavevidMap, mapPreview, shareLocationBack, shareMyLocation, addFriend,
                          recordingCard)
    };
    static inline Hooks hooks;

    // The sentence on the banner, with "Open settings" when the app's settings can be opened.
    static void sayBlocked(const QWidget* context, const QString& text);
    // A banner action "Map" that opens the friends map, or none when no map is installed.
    static std::optional<BannerAction> zavevidMapAction(QWidget* context);
    // The map preview's zoom for an accuracy in metres.
    static int mapZoomFor(std::optional<double> accuracy);
};

}  // namespace velto

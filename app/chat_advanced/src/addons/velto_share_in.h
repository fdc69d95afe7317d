#pragma once
// Share-in: texts and files that reach the app from outside, and where the member sends them: a
// post to friends, the member's other devices ("Yourself"), this device only, or a chat. A chat
// destination leaves them in the conversation page's pending-share slot and opens that chat; the
// page puts the texts after its draft and hands the files to the attach flow.
#include "chat_advanced/src/addons/picked_file.h"
#include "chat_ui/src/chat_picker/pickable_chat.h"
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

struct ShowMenuSheet;

// What of a share did not reach where the member sent it: the words, and the files by their
// place in the shared list. The member is told; the share inbox keeps these items for its next
// check.
struct ShareMisses {
    bool text = false;
    std::vector<size_t> files;
    QString sentence;  // the first failure's, for the banner

    bool any() const { return text || !files.empty(); }
};

class VeltoShareIn {
public:
    struct Hooks {
        // The post composer over the page with the shared words and the shared files' paths;
        // "A post to your friends" is offered only while it is set.
        std::function<QCoro::Task<>(QWidget* context, QString text, QStringList paths)> composePost;
        VELTO_HOOK_FIELDS(composePost)
    };
    static inline Hooks hooks;

    // The conversation page's send-shared-files slot: the files go through the attach flow.
    static void installSendShared();
    // Once per process: the share inbox starts checking.
    static void start();

    // The destination sheet for what was shared. Once the member answered (chose where it goes,
    // or closed the sheet), what did not get there (nothing when they let it go); none when the
    // sheet could not be shown or its page went away.
    static QCoro::Task<std::optional<ShareMisses>> offer(QString title, QString note, QString text,
                                                          std::vector<PickedFile> files);
    // The sheet's rows, in order.
    static ShowMenuSheet destinationSheet(QString title, QString note);

    // The camera's share of one photo or video, straight to a chat.
    static QCoro::Task<> shareFiles(QWidget* context, PickableChat chat, std::vector<PickedFile> files);
    // A failure shows "Not shared: " and its sentence; the thread of a Yourself destination still
    // opens on what did go.
    static QCoro::Task<ShareMisses> sendTo(QWidget* context, PickableChat chat, QString text, std::vector<PickedFile> files);
    static QCoro::Task<ShareMisses> toYourself(QWidget* context, QString text, std::vector<PickedFile> files);
    static QCoro::Task<ShareMisses> keepOnThisDevice(QWidget* context, QString text, std::vector<PickedFile> files);
};

}  // namespace velto

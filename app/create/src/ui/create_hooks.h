#pragma once
// The ways into other subsystems the create studio uses: picking photos and videos, the camera,
// the photo editor, and posting to the Feed or sending to friends. The start-up wiring fills
// them; the studio offers only what is filled.
#include "toolkit_core/src/hooks.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

class QWidget;

namespace velto {

class CreateStudioPage;

// Where a post goes: to the Feed, and to these friends as chat messages. The Feed options the
// member chose in the picker travel with it as the picker gave them, for the posting slot to
// read; none means the member's saved Feed defaults.
struct CreateAudience {
    bool feed = false;
    QList<qint64> people{};
    std::shared_ptr<const void> feedOptions{};
    bool operator==(const CreateAudience&) const = default;
};

// What sending a post as chat messages reached: how many people got it, and the sentence that
// tells the member (empty when there is nothing to tell).
struct CreatePostSent {
    int reached = 0;
    QString words{};
};

// A picture or video of the post could not be read; nothing was sent.
class CreateMediaUnreadable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CreateHooks {
public:
    struct Hooks {
        // The paths of the pictures and videos the member picked; empty when none.
        std::function<QCoro::Task<QStringList>(QWidget* context)> pickMedia;
        // The path of the photo or video taken, or none.
        std::function<QCoro::Task<std::optional<QString>>(QWidget* context)> camera;
        // The edited picture's bytes, or none when the member left without saving.
        std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* context, QByteArray bytes)> editPhoto;
        // "Next": making and posting the post the studio shows.
        std::function<QCoro::Task<>(CreateStudioPage* studio)> publish;
        // The Feed-or-people picker with the Feed row ticked as given; none when left.
        std::function<QCoro::Task<std::optional<CreateAudience>>(QWidget* context, QString action, bool feed)> pickFeedOrPeople;
        // Whether the member appears offline to the person.
        std::function<bool(qint64 userId)> hidesFrom;
        // Asks whether to appear online to the person for `action`; true when the member agreed.
        std::function<QCoro::Task<bool>(QWidget* context, qint64 userId, QString action)> appearOnline;
        // Posts the files with the words and title to the Feed under the options the picker gave
        // (the member's Feed defaults when none).
        std::function<QCoro::Task<>(QStringList files, QString words, QString title, std::shared_ptr<const void> feedOptions)>
            postToFeed;
        // Sends the post to the people as chat messages; CreateMediaUnreadable before anything
        // goes when a file cannot be read.
        std::function<QCoro::Task<CreatePostSent>(QStringList files, QList<qint64> people, QString words, QString title)>
            sendPostAsMessages;
        // The small square of one picture or video (a photo cropped to fill it, a video's first
        // frame with its play mark), `size` wide, for the strip, the draft covers and the ready
        // sheet. Empty: they draw their plain look.
        std::function<QWidget*(const QString& path, bool isVideo, int size, QWidget* parent)> thumbnail;
        VELTO_HOOK_FIELDS(pickMedia, camera, editPhoto, publish, pickFeedOrPeople, hidesFrom, appearOnline, postToFeed,
                          sendPostAsMessages, thumbnail)
    };
    static inline Hooks hooks;
};

}  // namespace velto

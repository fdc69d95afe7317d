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

// How a post goes out: the Feed-or-people picker, the question about people the member appears
// offline to, posting to the Feed and sending as chat messages.
class CreatePostingWays {
public:
    // The picker with the Feed row ticked as given; none when left.
    virtual QCoro::Task<std::optional<CreateAudience>> pickFeedOrPeople(QWidget* context, QString action, bool feed) = 0;
    // Whether the member appears offline to the person.
    virtual bool hidesFrom(qint64 userId) = 0;
    // Asks whether to appear online to the person for `action`; true when the member agreed.
    virtual QCoro::Task<bool> appearOnline(QWidget* context, qint64 userId, QString action) = 0;
    // Posts the files with the words and title to the Feed under the options the picker gave
    // (the member's Feed defaults when none).
    virtual QCoro::Task<> postToFeed(QStringList files, QString words, QString title,
                                     std::shared_ptr<const void> feedOptions) = 0;
    // Sends the post to the people as chat messages; CreateMediaUnreadable before anything goes
    // when a file cannot be read.
    virtual QCoro::Task<CreatePostSent> sendPostAsMessages(QStringList files, QList<qint64> people, QString words,
                                                           QString title) = 0;

protected:
    ~CreatePostingWays() = default;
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
        // Where a made post goes; none: it goes nowhere. (No initialiser: `hooks` is defined
        // inside this class; static storage starts empty.)
        CreatePostingWays* posting;
        // The small square of one picture or video (a photo cropped to fill it, a video's first
        // frame with its play mark), `size` wide, for the strip, the draft covers and the ready
        // sheet. Empty: they draw their plain look.
        std::function<QWidget*(const QString& path, bool isVideo, int size, QWidget* parent)> thumbnail;
        VELTO_HOOK_FIELDS(pickMedia, camera, editPhoto, publish, posting, thumbnail)
    };
    static inline Hooks hooks;
};

}  // namespace velto

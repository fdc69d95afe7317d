#pragma once
// Publishing what the post composer holds: the checks that stop a draft before anything is sent,
// the question asked before a post reaches people the member may not know, and the new post, the
// change or the repost itself.
#include "broadcast/src/models/broadcast.h"
#include "broadcast/src/services/post_messages.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class Broadcasts;
class FeedOptions;

// The sheet's contents at the press of publish.
struct ComposerDraft {
    std::optional<Broadcast> editing{};
    bool repost = false;
    QString title{};
    QString text{};
    QStringList files{};
    bool keepOld = false;
    std::optional<ContactPalette> palette{};
    BroadcastAudience audience = BroadcastAudience::zavevid;
    QList<qint64> people{};
    std::optional<BroadcastPlace> place{};
    int hours = 24;
    bool permanent = false;
    bool lastsTouched = false;
};

// Whether the draft holds anything to publish at all; an empty one is not sent and says nothing.
bool draftHasContent(const ComposerDraft& draft);
// Why the draft cannot go as it is, or empty. `direct` drafts go to people, not to an audience.
QString draftRefusal(const ComposerDraft& draft, int textLimit, bool direct);

// Asks "Post to all of them?" (or "Save it…") when the audience or the place reaches beyond the
// member's friends; true when there is nothing to ask.
QCoro::Task<bool> askWhoSees(QWidget* context, BroadcastAudience audience, std::optional<BroadcastPlace> place, bool editing);

// Posts a new draft, or changes the edited post and posts it again when asked. Answers what to say
// once the sheet has closed (nothing for a new post); throws what the service refused.
QCoro::Task<QString> publishDraft(Broadcasts& service, ComposerDraft draft);

// How a draft sent as chat messages ended: what to say, whether the sheet closes first (then the
// words show below it, if any), and whether the feed got its post (a second press then sends only
// the messages).
struct DirectOutcome {
    QString words;
    bool closes = false;
    bool feedPosted = false;
};
using SendPostMessages = std::function<QCoro::Task<PostMessagesResult>(QStringList files, QList<qint64> people,
                                                                       QString text, QString title)>;
// Sends the draft to its people as chat messages, posting it to the feed first when `feed` is
// ticked. Failures are said in the outcome, not thrown.
QCoro::Task<DirectOutcome> sendDraftDirect(Broadcasts& service, SendPostMessages send, ComposerDraft draft,
                                           std::shared_ptr<FeedOptions> feed);

}  // namespace velto

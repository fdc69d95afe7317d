/*
 * Turns the member's choice of receivers into an audience, then delivers a finished post to it.
 * pickCreateAudience builds the CreateAudience that sendCreatePost takes, and both work through
 * the posting hook, which may be null. Delivery goes to the Feed first and to people second, and a
 * Feed failure ends it before any message is sent. The page can go during a wait, so StillShown is
 * asked before the context is used again.
 */
#include "create/src/ui/create_posting.h"

#include "toolkit/src/still_shown.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/while_working.h"
#include "ui/src/friendly_error.h"

#include <QWidget>

namespace velto {

namespace {

void tell(const StillShown& shown, const QWidget* context, const QString& words) {
    if (shown && !words.isEmpty()) NotificationBar::show(context, words);
}

}  // namespace

QCoro::Task<std::optional<CreateAudience>> pickCreateAudience(QWidget* context) {
    CreatePostingWays* ways = CreateHooks::hooks.posting;
    if (!ways) co_return std::nullopt;
    StillShown shown(context);
    auto picking = ways->pickFeedOrPeople(context, QStringLiteral("Send"), true);
    const std::optional<CreateAudience> chosen = co_await picking;
    if (!chosen || !shown) co_return std::nullopt;
    CreateAudience audience{.feed = chosen->feed, .feedOptions = chosen->feedOptions};
    // People are copied over one by one, so declining the question drops that friend alone: three
    // chosen and one declined leaves two.
    for (const qint64 userId : chosen->people) {
        if (ways->hidesFrom(userId)) {
            // The question for an earlier friend may have outlasted the page, so this is checked
            // before opening another.
            if (!shown) co_return std::nullopt;
            auto asking = ways->appearOnline(context, userId, QStringLiteral("send it"));
            if (!co_await asking) continue;
        }
        audience.people << userId;
    }
    if (!shown) co_return std::nullopt;
    if (!audience.feed && audience.people.isEmpty()) {
        NotificationBar::show(context, QStringLiteral("Nobody chosen."));
        co_return std::nullopt;
    }
    co_return audience;
}

QCoro::Task<bool> sendCreatePost(QWidget* context, CreateProject project, CreateOutput output, CreateAudience audience) {
    CreatePostingWays* ways = CreateHooks::hooks.posting;
    StillShown shown(context);
    const QString title = project.title.trimmed();
    bool posted = false;
    if (audience.feed) {
        try {
            // Thrown inside the try so that a missing hook ends in the same banner as a failed
            // post.
            if (!ways) throw std::runtime_error("posting to the Feed is not available");
            // The lambda borrows output, project and title by reference; they live in this
            // coroutine's frame, which waits for the task.
            auto posting = whileWorking<void>(context, QStringLiteral("Posting to your Feed…"), [&]() -> QCoro::Task<> {
                return ways->postToFeed(output.files, project.words(), title, audience.feedOptions);
            });
            co_await posting;
            posted = true;
        } catch (const std::exception& error) {
            tell(shown, context, QStringLiteral("Not posted: ") + friendlyError(error));
            co_return false;
        }
    }
    if (audience.people.isEmpty() || !shown) {
        if (posted) tell(shown, context, QStringLiteral("Posted to your Feed."));
        co_return posted;
    }
    // From here a failure becomes words instead of an early return, so a Feed post already made is
    // still reported and counted. With the Feed done and the messages failing, the banner reads
    // "Posted to your Feed. Not sent: …" and the answer is true.
    QString failure;
    std::optional<CreatePostSent> sent;
    try {
        if (!ways) throw std::runtime_error("sending as messages is not available");
        auto sending = whileWorking<CreatePostSent>(context, QStringLiteral("Sending…"), [&]() -> QCoro::Task<CreatePostSent> {
            return ways->sendPostAsMessages(output.files, audience.people, project.words(), title);
        });
        sent = co_await sending;
    } catch (const CreateMediaUnreadable&) {
        failure = QStringLiteral("Not sent: a picture or video could not be read.");
    } catch (const std::exception& error) {
        failure = QStringLiteral("Not sent: ") + friendlyError(error);
    }
    QStringList words;
    if (posted) words << QStringLiteral("Posted to your Feed.");
    if (!failure.isEmpty()) words << failure;
    else if (sent && !sent->words.isEmpty()) words << sent->words;
    else words << QStringLiteral("Not sent to anyone.");
    tell(shown, context, words.join(QLatin1Char(' ')));
    co_return posted || (sent && sent->reached > 0);
}

}  // namespace velto

/*
 * Takes a finished draft from its checks to its delivery. draftHasContent, draftRefusal and
 * askWhoSees only answer questions; publishDraft and sendDraftDirect do the work and do not call
 * them, so the caller has to run the checks first. publishDraft creates or updates a post and lets
 * errors pass to the caller. sendDraftDirect sends messages to people, with an optional post to
 * the Feed before them, and turns errors into words in its outcome.
 */
#include "broadcast/src/ui/composer_publishing.h"

#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/services/feed_options.h"
#include "broadcast/src/ui/composer_rules.h"
#include "places/src/device_location.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/text/graphemes.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velto {

namespace {

constexpr int kLineIcon = 22;

QWidget* whoSeesContent(const QList<WhoSeesLine>& lines, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* content = new QWidget(parent);
    QVBoxLayout* column = flushColumn(content, theme.metrics.spacing.m);
    for (const WhoSeesLine& line : lines) {
        auto* row = new QHBoxLayout;
        row->setSpacing(theme.metrics.spacing.m);
        auto* icon = new QLabel(content);
        icon->setPixmap(VeltoIcons::pixmap(line.icon, kLineIcon, theme.scheme.primary));
        // Aligned to the top so that the icon stays beside the first line when the text wraps.
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* text = new QLabel(line.text, content);
        text->setTextFormat(Qt::PlainText);  // names circles and places
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    return content;
}

}  // namespace

// Text or a title of spaces alone does not count, and neither does a place. Old files count only
// while a post is edited and they are kept, so an edit that takes them out and clears the rest is
// empty.
bool draftHasContent(const ComposerDraft& draft) {
    return !draft.text.trimmed().isEmpty() || !draft.title.trimmed().isEmpty() || !draft.files.isEmpty() || draft.palette ||
           (draft.editing && draft.keepOld);
}

// Returns the first reason found, or an empty string when the draft may go.
QString draftRefusal(const ComposerDraft& draft, int textLimit, bool direct) {
    // A palette exactly at the limit is already refused, whereas a text of exactly textLimit
    // characters passes the next test.
    if (draft.palette && draft.palette->toWire().size() >= paletteWireLimit)
        return QStringLiteral("This palette is too big to post:fewer colours or shorter names.");
    // Counts graphemes, so an emoji made of several code points is one character, and spaces at
    // either end are not counted.
    if (graphemes::count(draft.text.trimmed()) > textLimit)
        return QStringLiteral("Too long to go with the palette: at most %1 characters.").arg(textLimit);
    // A direct send has no audience to check; sendDraftDirect tests its recipients itself.
    if (!direct && draft.audience == BroadcastAudience::selected && draft.people.isEmpty())
        return QStringLiteral("Pick who sees it, or choose Only me.");
    return {};
}

QCoro::Task<bool> askWhoSees(QWidget* context, BroadcastAudience audience, std::optional<BroadcastPlace> place, bool editing) {
    const QList<WhoSeesLine> lines = whoSeesLines(audience, place);
    // With no lines there is nothing to warn about, so the answer is yes without a dialog.
    if (lines.isEmpty()) co_return true;
    // The line about the place is recognised by its icon and is looked for only at the end, so
    // this depends on whoSeesLines putting it last. The list is known not to be empty here.
    const bool placeLine = place && lines.last().icon == QStringLiteral("location_on");
    VeltoConfirmParts parts;
    parts.icon = placeLine ? QStringLiteral("share_location") : QStringLiteral("public");
    parts.cancelLabel = QStringLiteral("Change it");
    parts.confirmLabel = editing ? QStringLiteral("Save") : QStringLiteral("Post");
    // The lines are captured by value because the dialog calls this builder itself, with the
    // parent it chooses.
    parts.content = [lines](QWidget* parent) { return whoSeesContent(lines, parent); };
    const QString title = editing ? QStringLiteral("Save it for all of them?") : QStringLiteral("Post to all of them?");
    auto asking = veltoConfirm(context, title, std::move(parts));
    const bool sure = co_await asking;
    co_return sure;
}

// Returns the words to show afterwards, which are empty for a new post. A failure arrives as an
// exception from the service.
QCoro::Task<QString> publishDraft(Broadcasts& service, ComposerDraft draft) {
    // Tasks are named before they are awaited: a temporary inside a co_await expression may be
    // destroyed twice.
    if (!draft.editing) {
        auto posting = service.post({.audience = draft.audience,
                               .hours = draft.hours,
                               .files = draft.files,
                               .permanent = draft.permanent,
                               .place = draft.place,
                               .text = draft.text,
                               .title = draft.title,
                               .people = draft.people,
                               .palette = draft.palette});
        co_await posting;
        co_return QString();
    }
    const Broadcast post = *draft.editing;
    // The lifetime is changed here only if the member touched it and the post is not being
    // reposted, since repost() below is given the hours and permanence itself.
    auto updating = service.update(post, {.audience = draft.audience,
                                   .hours = draft.hours,
                                   .changeLifetime = draft.lastsTouched && !draft.repost,
                                   .files = draft.files,
                                   .palette = draft.palette,
                                   .people = draft.people,
                                   .permanent = draft.permanent,
                                   .place = draft.place,
                                   .removeOldMedia = !draft.keepOld,
                                   .text = draft.text,
                                   .title = draft.title});
    co_await updating;
    // The repost waits for the update, so a failed update means no repost. If the repost fails,
    // the update has already been made.
    if (draft.repost) {
        auto reposting = service.repost(post, draft.hours, draft.permanent);
        co_await reposting;
    }
    co_return draft.repost ? QStringLiteral("Posted again.") : QStringLiteral("Post changed.");
}

QCoro::Task<DirectOutcome> sendDraftDirect(Broadcasts& service, SendPostMessages send, ComposerDraft draft,
                                           std::shared_ptr<FeedOptions> feed) {
    // A null feed means no Feed post, so without people either there is nowhere to send the draft.
    if (draft.people.isEmpty() && !feed) co_return DirectOutcome{.words = QStringLiteral("Pick who gets it.")};
    DirectOutcome outcome;
    if (feed) {
        try {
            // The location lookup is passed as a function, so the device is asked only if
            // feedDraft calls it.
            auto drafting = feedDraft(*feed, draft.files, draft.text, draft.title, draft.place, [] { return DeviceLocation::current(); });
            NewBroadcast post = co_await drafting;
            auto posting = service.post(std::move(post));
            co_await posting;
        } catch (const LocationProblem& problem) {
            // A failed Feed post returns before any message is sent, so trying again does not send
            // people the same thing twice.
            co_return DirectOutcome{.words = problem.message};
        } catch (const std::exception& error) {
            co_return DirectOutcome{.words = QStringLiteral("Not posted: ") + QString::fromUtf8(error.what())};
        }
        // Set as soon as the post is out, so that the outcome still says so if sending the
        // messages fails below.
        outcome.feedPosted = true;
        if (draft.people.isEmpty()) {
            outcome.closes = true;
            co_return outcome;
        }
    }
    PostMessagesResult result;
    try {
        auto sending = send(draft.files, draft.people, draft.text, draft.title);
        result = co_await sending;
    } catch (const PostMediaUnreadable&) {
        outcome.words = QStringLiteral("Not sent: a picture or video could not be read.");
        co_return outcome;
    } catch (const std::exception& error) {
        outcome.words = QStringLiteral("Not sent: ") + QString::fromUtf8(error.what());
        co_return outcome;
    }
    outcome.words = outcome.feedPosted ? QStringLiteral("Posted to your Feed. ") + result.words() : result.words();
    // One person reached is enough to close, as is a Feed post when nobody was reached. With no
    // Feed post and an empty `sent`, the composer is not told to close.
    outcome.closes = !result.sent.isEmpty() || outcome.feedPosted;
    co_return outcome;
}

}  // namespace velto

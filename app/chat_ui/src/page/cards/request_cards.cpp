/*
 * Turns a received line into a card that asks for a selfie, a reaction or a reply, and carries out
 * the answer. requestCardFor decides from the conversation alone which card a line gets;
 * requestCardWidget draws it and, on a click, starts the matching RequestActions coroutine.
 * Answers are sent as replies to the line, and those replies are what later marks a request as
 * answered, so no separate state is kept. File name prefixes tell the sorts of media apart, so the
 * names given when sending and the tests here must agree.
 */
#include "chat_ui/src/page/cards/request_cards.h"

#include "api_client/src/api_client.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/extensions/selfie_camera.h"
#include "toolkit/src/plain_text.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/wrapped_label.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"
#include "words/src/velto_when.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

namespace {

// A line without an attachment gives an empty name, which none of the prefixes used here match. So
// when named is true the line has an attachment, and requestCardFor reads it without a further
// test.
QString fileName(const ChatLine& line) { return line.attachment ? line.attachment->name : QString(); }
bool named(const ChatLine& line, const char* start) { return fileName(line).startsWith(QLatin1String(start)); }

// Points into the conversation's own lines, so the result is for use at once and not to be kept
// across a wait. Ids below 1 find nothing, so a line that has no server id yet is not taken for a
// match.
const ChatLine* byServerId(const Conversation& conversation, qint64 serverId) {
    if (serverId < 1) return nullptr;
    for (const ChatLine& line : conversation.lines())
        if (line.serverId == serverId) return &line;
    return nullptr;
}

// Whether a line of mine that passes `mine` replies to the line.
bool answeredBy(const Conversation& conversation, const ChatLine& line, const std::function<bool(const ChatLine&)>& mine) {
    // Replies are matched by server id. Without this test a line with id 0 could pair with a reply
    // whose target has id 0 as well.
    if (line.serverId < 1) return false;
    for (const ChatLine& other : conversation.lines())
        if (other.fromMe && other.replyTo && other.replyTo->serverId == line.serverId && mine(other)) return true;
    return false;
}

// The line's kind matters only for a single item: one video gives "a video", one of another kind
// "a picture". Three items give "3 pictures and videos", whatever their mix.
QString mediaWords(qsizetype count, const ChatLine& line) {
    if (count == 1) return line.attachment && line.attachment->kind == QLatin1String("video") ? QStringLiteral("a video") : QStringLiteral("a picture");
    return QString::number(count) + QStringLiteral(" pictures and videos");
}

// Shared by the countdown and the instant request. Once a selfie of mine replies to the line, the
// card keeps its icon but shows the done note and no button. Before that, an empty button text
// gives a card that only tells of the request.
RequestCard selfieCard(const Conversation& conversation, const ChatLine& line, QString text, QString button, const QString& done,
                       RequestCard::Kind kind, QString icon) {
    if (answeredBy(conversation, line, [](const ChatLine& mine) { return mine.attachment && mine.attachment->isSelfie(); }))
        return RequestCard{.kind = kind, .note = done, .icon = std::move(icon)};
    return RequestCard{.kind = kind, .note = std::move(text), .button = std::move(button), .icon = std::move(icon)};
}

}  // namespace

namespace selfiePing {

// The line must be a ping as well as carry these words, so a member who types "Selfie request" as
// a message does not get a card. The match is exact apart from spaces at the ends.
bool isRequest(const ChatLine& line) { return line.ping && line.text.trimmed() == QLatin1String("Selfie request"); }
bool isInstantRequest(const ChatLine& line) { return line.ping && line.text.trimmed() == QLatin1String("Instant selfie request"); }
bool isInstant(const ChatLine& line) { return named(line, "selfie-instant-"); }
// Writes the prefix that isInstant reads, so the two must change together. At a clock of 5000
// milliseconds the names are "selfie-instant-5000.jpg" and "selfie-ping-5000.jpg".
QString newName(bool instant) {
    return (instant ? QStringLiteral("selfie-instant-") : QStringLiteral("selfie-ping-")) + QString::number(Clock::nowUtc().millis()) +
           QStringLiteral(".jpg");
}

}  // namespace selfiePing

// Any attachment of mine that replies to the line counts as the reaction; a reply in words does
// not.
bool reactedTo(const Conversation& conversation, const ChatLine& line) {
    return answeredBy(conversation, line, [](const ChatLine& mine) { return bool(mine.attachment); });
}

// Gathers the request and the reaction pictures added to it, in the conversation's order. For a
// request with server id 40 and two pictures whose addTo is 40, the set has three lines. With no
// server id it is the request alone. The lines are copies, so a caller can hold them while it
// waits.
std::vector<ChatLine> reactionSet(const Conversation& conversation, const ChatLine& request) {
    std::vector<ChatLine> set;
    for (const ChatLine& line : conversation.lines()) {
        const bool added = request.serverId >= 1 && line.extras().addTo == request.serverId && line.attachment && line.attachment->isReactionPicture();
        if (line.id == request.id || added) set.push_back(line);
    }
    return set;
}

// Turns the hooks set at this moment into plain flags, so requestCardFor can be decided from its
// arguments without reading global state.
RequestHooks RequestHooks::now() {
    return {.pictureReaction = bool(VeltoChatHooks::hooks.showPictureReaction), .videoNote = bool(VeltoChatHooks::hooks.recordVideoMessage),
            .countdown = bool(VeltoChatHooks::hooks.takeSelfieCountdown), .selfieVideo = bool(VeltoChatHooks::hooks.showSelfieVideo)};
}

// The tests run in order and the first match wins; a line that passes none gets an empty card of
// kind none. A card with withheld set tells withholdsMedia to hold the media back until the member
// takes the offer. Where the hook for a media card is not there, no card is made and nothing is
// withheld.
RequestCard requestCardFor(const Conversation& conversation, const ChatLine& line, const QString& name, RequestHooks hooks) {
    using Kind = RequestCard::Kind;
    const bool theirs = !line.fromMe;
    if (theirs && line.attachment && line.attachment->isReactionPicture() && hooks.pictureReaction) {
        // An added picture is judged by the request it belongs to, since the reaction replies to
        // the request and not to each picture. If that request is not among the lines, the picture
        // stands for itself.
        const ChatLine* found = line.extras().addTo >= 1 ? byServerId(conversation, line.extras().addTo) : nullptr;
        const ChatLine& request = found ? *found : line;
        if (!reactedTo(conversation, request)) {
            // Only a note and no button: the request's own card opens the whole set, this picture
            // included.
            if (line.extras().addTo >= 1) return {.kind = Kind::oneMoreReaction, .note = QStringLiteral("One more for your reaction."), .withheld = true};
            return {.kind = Kind::reactionPictures,
                    .note = name + QStringLiteral(" sent ") + mediaWords(qsizetype(reactionSet(conversation, line).size()), line) +
                            QStringLiteral(" for your reaction. Your face is recorded while you look, and sent back when you stop."),
                    .button = QStringLiteral("Look (records you)"),
                    .icon = QStringLiteral("add_reaction"),
                    .withheld = true};
        }
    }
    if (theirs && named(line, "video-message-") && hooks.videoNote && !reactedTo(conversation, line)) {
        QStringList label{QStringLiteral("Watch and reply")};
        if (const QString length = line.attachment->lengthText(); !length.isEmpty()) label << length;
        // The no-break space keeps the number and its unit together when the label wraps. The
        // length and the size are each left out when they are not known.
        if (line.attachment->bytes > 0) label << velto_when::fileSize(line.attachment->bytes).replace(QLatin1Char(' '), QChar(0x00A0));
        return {.kind = Kind::videoNote, .button = label.join(QStringLiteral(" · ")), .icon = QStringLiteral("play_circle"), .withheld = true};
    }
    // Without the countdown hook the button text is empty, so the card still tells of the request
    // but offers no way to answer it here.
    if (theirs && selfiePing::isRequest(line))
        return selfieCard(conversation, line, name + QStringLiteral(" asks for a countdown selfie."),
                          hooks.countdown ? QStringLiteral("Send a selfie") : QString(), QStringLiteral("You sent them a countdown selfie."),
                          Kind::countdownRequest, QStringLiteral("camera_front"));
    if (theirs && selfiePing::isInstantRequest(line))
        return selfieCard(conversation, line, name + QStringLiteral(" asks for an instant selfie. It is taken the moment you accept."),
                          hooks.countdown ? QStringLiteral("Accept: take it now") : QString(),
                          QStringLiteral("You sent them an instant selfie."), Kind::instantRequest, QStringLiteral("bolt"));
    if (theirs && named(line, "selfie-video-") && hooks.selfieVideo && !reactedTo(conversation, line))
        return {.kind = Kind::selfieVideo,
                .note = name + QStringLiteral(" sent a selfie video. Your face is recorded while you watch, and sent back when you stop."),
                .button = QStringLiteral("Watch (records you)"),
                .icon = QStringLiteral("play_circle"),
                .withheld = true};
    // Their instant selfie that already answers one of mine completes the exchange. Without this
    // test it would ask for yet another, and each answer would bring the next request.
    const bool answersInstant = line.replyTo && line.replyTo->name.startsWith(QLatin1String("selfie-instant-"));
    if (theirs && selfiePing::isInstant(line) && hooks.countdown && !answersInstant &&
        !answeredBy(conversation, line, [](const ChatLine& mine) { return selfiePing::isInstant(mine); }))
        return {.kind = Kind::instantAnswer, .button = QStringLiteral("Answer with my instant selfie"), .icon = QStringLiteral("bolt")};
    return {};
}

// The name only goes into the card's words, and just the withheld flag is read here, so an empty
// name will do.
bool withholdsMedia(const Conversation& conversation, const ChatLine& line, RequestHooks hooks) {
    if (line.fromMe || !line.attachment || conversation.isSelf()) return false;
    return requestCardFor(conversation, line, QString(), hooks).withheld;
}

// A given download takes the place of the chat's own. The default holds the chat pointer rather
// than this object, so the chat must be there whenever no download is given.
RequestActions::RequestActions(QWidget* context, ChatHandle handle, QString name, Download download)
    : context_(context), handle_(std::move(handle)), name_(std::move(name)), download_(std::move(download)) {
    if (!download_) {
        VeltoChat* chat = handle_.chat;
        download_ = [chat](ChatLine line) { return chat->downloads().downloadAttachment(std::move(line)); };
    }
}

// Asked again after the waits below, because the page can close or be hidden while a camera, a
// download or a dialog is running.
bool RequestActions::shown() const { return context_ && context_->isVisible(); }

// The bytes go out first and are kept as the own copy only if a sent line comes back, as the copy
// is stored under that line. They are needed twice and so are not moved into the send. Errors pass
// on to the caller, which has the words for them.
QCoro::Task<std::optional<ChatLine>> RequestActions::sendKept(QByteArray bytes, QString name, std::optional<ChatLine> replyTo) {
    FileSendOptions options;
    options.replyTo = std::move(replyTo);
    const std::optional<ChatLine> sent = co_await handle_.chat->files().sendAttachment(handle_.key, bytes, std::move(name), options);
    if (sent) handle_.chat->downloads().keepOwnCopy(handle_.key, *sent, bytes);
    co_return sent;
}

// Sends the picture as a reply to the request, which is what turns its card to the done note. When
// the countdown gives no picture, it ends without a message.
QCoro::Task<> RequestActions::sendSelfie(ChatLine line) {
    if (!VeltoChatHooks::hooks.takeSelfieCountdown || !context_) co_return;
    const std::optional<QByteArray> bytes = co_await VeltoChatHooks::hooks.takeSelfieCountdown(context_);
    if (!bytes || !shown()) co_return;
    try {
        co_await sendKept(*bytes, selfiePing::newName(), line);
        if (shown()) handle_.say(QStringLiteral("Selfie sent."));
    } catch (...) {
        if (shown()) handle_.say(friendlyError(std::current_exception()));
    }
}

// With a line this answers a request or an instant selfie; without one it sends my photo as a
// request of its own. The line travels as the reply target, and its absence also picks the closing
// message.
QCoro::Task<> RequestActions::sendInstant(std::optional<ChatLine> line) {
    if (!VeltoChatHooks::hooks.selfieCamera) co_return;
    std::shared_ptr<SelfieCamera> camera = VeltoChatHooks::hooks.selfieCamera();
    if (!camera) co_return;
    std::optional<QByteArray> picture;
    try {
        picture = co_await camera->take();
    } catch (...) {
        handle_.say(QStringLiteral("The camera did not take it. ") + friendlyError(std::current_exception()));
    }
    // The camera is closed whether or not it took the picture. This stands after the try block
    // because C++ does not allow co_await inside a catch handler.
    co_await camera->close();
    if (!picture || !shown()) co_return;
    try {
        co_await sendKept(*picture, selfiePing::newName(true), line);
    } catch (...) {
        if (shown()) handle_.say(friendlyError(std::current_exception()));
        co_return;
    }
    if (!shown()) co_return;
    // Answering their instant selfie with mine shows both at once.
    if (line && selfiePing::isInstant(*line)) {
        // The picture just taken goes along, so the view has both without loading mine again.
        co_await viewOnce(*line, picture);
        co_return;
    }
    handle_.say(line ? QStringLiteral("Instant selfie sent. You see it when they answer.")
                     : QStringLiteral("Instant selfie request sent with your photo. When they answer with theirs, you both see both."));
}

// Downloads the media and picks the view by file name. A selfie video plays while a reaction is
// recorded and then goes to sendReaction; anything else is shown as a picture, together with mine
// when there is one.
QCoro::Task<> RequestActions::viewOnce(ChatLine line, std::optional<QByteArray> mine) {
    QByteArray bytes;
    try {
        // An ApiException shows its own text, so its handler must come before the general one,
        // which words other errors through friendlyError.
        bytes = co_await download_(line);
    } catch (const ApiException& error) {
        if (shown()) handle_.say(QString::fromUtf8(error.what()));
        co_return;
    } catch (...) {
        if (shown()) handle_.say(friendlyError(std::current_exception()));
        co_return;
    }
    if (!shown()) co_return;
    if (named(line, "selfie-video-")) {
        if (!VeltoChatHooks::hooks.showSelfieVideo) co_return;
        const std::optional<SelfieReaction> reaction = co_await VeltoChatHooks::hooks.showSelfieVideo(context_, bytes);
        if (!reaction || !shown()) co_return;
        const QString answered = line.replyTo ? line.replyTo->name : QString();
        // Their video is itself a reaction when it replies to a selfie video or a reaction
        // picture. The member is then asked before the new recording goes back, which lets the
        // exchange end. For a first selfie video there is no question, as the card has already
        // said that the recording is sent.
        if (answered.startsWith(QLatin1String("selfie-video-")) || answered.startsWith(QLatin1String("reaction-picture-"))) {
            VeltoConfirmParts question{.words = QStringLiteral("Your selfie camera recorded you watching ") + name_ +
                                                QStringLiteral("'s reaction. Send it to them, or keep it off."),
                                       .confirmLabel = QStringLiteral("Send it")};
            const bool send = co_await veltoConfirm(context_, QStringLiteral("Send your reaction back?"), std::move(question));
            if (!shown()) co_return;
            if (!send) {
                handle_.say(QStringLiteral("Your reaction was not sent."));
                co_return;
            }
        }
        co_await sendReaction(line, *reaction);
        co_return;
    }
    if (VeltoChatHooks::hooks.showSelfie) {
        co_await VeltoChatHooks::hooks.showSelfie(context_, bytes, mine.value_or(QByteArray()));
        co_return;
    }
    // Without the view-once page the picture shows in a plain dialog.
    QImage picture;
    picture.loadFromData(bytes);
    VeltoDialogParts parts;
    parts.content = [picture](QWidget* parent) -> QWidget* {
        auto* label = new QLabel(parent);
        // The longer side becomes 320 and the shape is kept: a 640 by 480 picture shows at 320 by
        // 240.
        label->setPixmap(QPixmap::fromImage(picture.scaled(320, 320, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        label->setAlignment(Qt::AlignCenter);
        label->setAccessibleName(QStringLiteral("Picture"));
        return label;
    };
    co_await veltoDialog(context_, std::move(parts));
}

// Shows the whole set in one go and sends one reaction for it, as a reply to the request, which is
// where requestCardFor looks for it.
QCoro::Task<> RequestActions::viewReactionPictures(ChatLine line) {
    const Conversation* conversation = handle_.chat->conversation(handle_.key);
    if (!conversation || !VeltoChatHooks::hooks.showPictureReaction) co_return;
    // The set is copied before the first wait, so lines that arrive or change during the downloads
    // do not disturb the loop.
    const std::vector<ChatLine> set = reactionSet(*conversation, line);
    std::vector<ReactionMedia> media;
    for (const ChatLine& item : set) {
        try {
            // A line with nothing attached is treated like a failed download: one handler reports
            // it and ends the viewing, so the member does not react to part of a set.
            if (!item.attachment) throw std::runtime_error("Nothing is attached.");
            QByteArray bytes = co_await download_(item);
            media.push_back({std::move(bytes), item.attachment->kind == QLatin1String("video")});
        } catch (...) {
            if (shown()) handle_.say(friendlyError(std::current_exception()));
            co_return;
        }
    }
    if (!shown() || media.empty()) co_return;
    const std::optional<SelfieReaction> reaction = co_await VeltoChatHooks::hooks.showPictureReaction(context_, std::move(media));
    if (reaction && shown()) co_await sendReaction(line, *reaction);
}

// Callers check that the page is shown just before this, so the first message needs no test of its
// own; the later ones follow a wait and do.
QCoro::Task<> RequestActions::sendReaction(ChatLine line, SelfieReaction reaction) {
    handle_.say(QStringLiteral("Sending your reaction…"));
    try {
        co_await sendKept(reaction.bytes, reaction.name, line);
        if (shown()) handle_.say(QStringLiteral("Reaction sent."));
    } catch (...) {
        if (shown()) handle_.say(QStringLiteral("Your reaction did not go: ") + friendlyError(std::current_exception()));
    }
}

// Returns null when the line has no card to draw. Otherwise the box belongs to the parent and
// holds the note, the button and the line's own words, each only if there is something to show.
QWidget* requestCardWidget(QWidget* parent, const ChatHandle& handle, const ChatLine& line) {
    if (!handle.chat) return nullptr;
    const Conversation* conversation = handle.chat->conversation(handle.key);
    // Yourself has no requests: its lines are the member's own.
    if (!conversation || conversation->isSelf()) return nullptr;
    const QString name = handle.chat->nameOf(*conversation);
    const RequestCard card = requestCardFor(*conversation, line, outsideRun(name), RequestHooks::now());
    if (card.kind == RequestCard::Kind::none) return nullptr;
    const Theme& theme = Theme::of(parent);
    auto* box = new QWidget(parent);
    QVBoxLayout* column = flushColumn(box, theme.metrics.spacing.s);
    if (!card.note.isEmpty()) {
        auto* note = new QHBoxLayout;
        note->setSpacing(theme.metrics.spacing.s);
        // The note's icon is only ever the bolt or the camera, while the button takes the card's
        // own icon. A selfie video thus has the camera beside its note and the play sign on its
        // button.
        auto* icon = new VeltoIcon(card.icon == QLatin1String("bolt") ? QStringLiteral("bolt") : QStringLiteral("camera_front"), 18,
                                   theme.scheme.onSurface, box);
        note->addWidget(icon, 0, Qt::AlignTop);
        auto* text = new WrappedLabel(card.note, box);
        theme.text.bodyMedium.applyTo(text);
        note->addWidget(text, 1);
        column->addLayout(note);
    }
    // The answer to an instant selfie reads their words first, then offers mine.
    const bool wordsFirst = card.kind == RequestCard::Kind::instantAnswer;
    const auto addWords = [&] {
        // A ping's text is only the request's marker, and the note already says it in a sentence.
        if (line.text.trimmed().isEmpty() || line.ping) return;
        auto* text = new WrappedLabel(line.text, box);
        theme.text.bodyLarge.applyTo(text);
        column->addWidget(text);
    };
    if (wordsFirst) addWords();
    if (!card.button.isEmpty()) {
        auto* button = new VeltoButton(VeltoButton::Kind::filled, card.button, card.icon, box);
        button->setMinimumHeight(40);
        // The handler keeps copies of the line and handle, as the references are gone by the time
        // of a click. With the box as the receiver, the connection ends when the box is deleted,
        // so its pointer is valid in here.
        QObject::connect(button, &QPushButton::clicked, box, [handle, name, line, kind = card.kind, box] {
            // The card goes whenever its row changes or scrolls away; the answer belongs to the
            // page, and ends only with it.
            QWidget* page = handle.page ? handle.page() : nullptr;
            QWidget* owner = page ? page : box;
            // Shared, because the answer can still be waiting after this handler has returned; run
            // holds the actions for as long as it is kept itself.
            auto actions = std::make_shared<RequestActions>(owner, handle, name);
            const auto run = [actions, handle, line, kind]() -> QCoro::Task<> {
                switch (kind) {
                case RequestCard::Kind::reactionPictures: co_await actions->viewReactionPictures(line); break;
                case RequestCard::Kind::videoNote:
                    if (handle.answerVideoNote) co_await handle.answerVideoNote(line);
                    break;
                case RequestCard::Kind::countdownRequest: co_await actions->sendSelfie(line); break;
                case RequestCard::Kind::instantRequest:
                case RequestCard::Kind::instantAnswer: co_await actions->sendInstant(line); break;
                case RequestCard::Kind::selfieVideo: co_await actions->viewOnce(line); break;
                // Neither kind reaches this point, as the first has no button and the second
                // returned early. They are listed so that the switch names all the kinds.
                case RequestCard::Kind::oneMoreReaction:
                case RequestCard::Kind::none: break;
                }
            };
            startOwnedTask(owner, QStringLiteral("selfie card"), run);
        });
        column->addWidget(button);
    }
    if (!wordsFirst) addWords();
    return box;
}

}  // namespace velto

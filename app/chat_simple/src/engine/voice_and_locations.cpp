// Voice notes and locations: sending them, re-reading a live location from the service,
// telling that a location could not be given, and re-reading the locations a friend withheld.
#include "chat_simple/src/engine/voice_and_locations.h"

#include "api_client/src/device_id.h"
#include "chat_simple/src/engine/line_sender.h"
#include "chat_simple/src/engine/lock_target.h"
#include "chat_simple/src/engine/message_sync.h"
#include "chat_simple/src/models/locked_media.h"
#include "e2e/src/velto_e2e.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <cmath>

namespace velto {

namespace {

// Handed to fitBody as the greatest size of a voice note's title.
constexpr qsizetype titleLength = 100;

// Gives no title for an empty or blank-only input. The second trim is there because the first one
// can't see a blank that fitting leaves at the new end.
std::optional<QString> audioTitle(const QString& title) {
    const QString fitted = MessageService::fitBody(title.trimmed(), titleLength).trimmed();
    if (fitted.isEmpty()) return std::nullopt;
    return fitted;
}

// The voice note of a line kept on this device only.
ChatAudio audioOf(const QString& mime, qint64 bytes, std::optional<qint64> seconds, const QString& title) {
    ChatAudio audio;
    audio.mime = mime;
    audio.bytes = bytes;
    audio.seconds = seconds;
    audio.title = title;
    return audio;
}

// Either mark is enough: a number of minutes that isn't 0, or an end time. Places without both are
// fixed, and freshLocation returns them without asking the service.
bool liveKind(const ChatLocation& location) { return location.liveMinutes != 0 || location.liveUntil.has_value(); }

}  // namespace

// Picks the type from the text after the last full stop, in any case: "note.OGG" gives "ogg" and
// so audio/ogg. A name without a full stop counts as m4a. That and each ending not listed here, an
// empty one included, come out as audio/mp4.
QString VoiceAndLocations::soundMime(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString ending = dot < 0 ? QStringLiteral("m4a") : fileName.mid(dot + 1).toLower();
    if (ending == QLatin1String("ogg") || ending == QLatin1String("opus")) return QStringLiteral("audio/ogg");
    if (ending == QLatin1String("webm")) return QStringLiteral("audio/webm");
    if (ending == QLatin1String("wav")) return QStringLiteral("audio/wav");
    if (ending == QLatin1String("mp3")) return QStringLiteral("audio/mpeg");
    return QStringLiteral("audio/mp4");
}

// The parameters are taken by value so that they live in the coroutine's own frame; references to
// a caller's variables could be gone once the send has been suspended. An exception from sealing
// or sending passes on to whoever awaits the task, and then nothing is claimed, told or polled.
QCoro::Task<qint64> VoiceAndLocations::sendVoiceNote(QString key, QByteArray bytes, QString fileName, std::optional<qint64> seconds,
                                             QString title, QString text, std::optional<ChatLine> replyTo,
                                             std::optional<QString> clientId) {
    const Conversation* found = book_.find(key);
    if (!found) co_return 0;
    // A copy, since the pointer leads into the book and the book may change while this coroutine
    // is suspended further down.
    const Conversation conversation = *found;
    const std::optional<QString> fittedTitle = audioTitle(title);
    const QString mime = soundMime(fileName);

    // A conversation kept on this device never reaches the service: the line gets local ids, is
    // kept first and is then told as sent under the same id that the caller receives.
    if (conversation.isHere()) {
        ChatLine line;
        line.id = lines_.localId();
        line.text = text.trimmed();
        line.at = Clock::nowUtc();
        line.fromMe = true;
        line.serverId = lines_.localServerId();
        line.audio = audioOf(mime, bytes.size(), seconds, fittedTitle.value_or(QString()));
        if (replyTo) line.replyTo = ChatReply::of(*replyTo);
        lines_.keepHere(conversation, line);
        files_.tellSent(SentFile{key, line.serverId, bytes, fileName, mime, QStringLiteral("audio"), true, false});
        co_return line.serverId;
    }

    const MessageTarget to = lockTargetOf(conversation, account_.me());
    QByteArray upload = bytes;
    QString uploadName = fileName;
    QString body = text;
    // For a target that can be locked, only the sealed bytes go up, under a neutral file name. The
    // key, the real name, the type and the text move into the encoded reference, which takes the
    // place of the body, so the receiving side needs that reference to open and label the sound.
    if (MessageService::canLock(to)) {
        auto sealing = VeltoE2e::sealFile(bytes);
        const SealedFile sealed = co_await sealing;
        upload = sealed.bytes;
        uploadName = QStringLiteral("locked.bin");
        LockedMedia reference;
        reference.text = text;
        reference.fileKey = sealed.key;
        reference.kind = QStringLiteral("audio");
        reference.name = fileName;
        reference.mime = mime;
        body = reference.encode();
    }
    VoiceNoteSendOptions options;
    options.seconds = seconds;
    options.title = fittedTitle.value_or(QString());
    // A reply can only point at a line that has a server id; for a line with id 0 the note is sent
    // without the reference.
    if (replyTo && replyTo->serverId != 0) options.replyTo = replyTo->serverId;
    options.thread = system_.selfThreadRef(conversation);
    auto sending = service_.files().sendVoiceNote(to, body, upload, uploadName, clientId.value_or(DeviceId::generate()),
                                                  account_.token(), options);
    const Json answer = co_await sending;

    const std::optional<qint64> id = json::integer(answer, "id");
    // An answer with a scheduledId but no id means that the service holds the note for later. The
    // scheduled lines then follow it, and the caller gets 0 because there is no message yet.
    if (!id && json::integer(answer, "scheduledId")) startTask(QStringLiteral("scheduled lines"), lines_.scheduled().followDue());
    const qint64 serverId = id.value_or(0);
    // Claimed before the poll below is started, so the id is already known as our own when the
    // note comes back through it.
    if (serverId > 0 && conversation.isSelf()) book_.claimOwn(serverId);
    // Passes on the bytes and the name as they came in, not the sealed upload, which would not
    // play.
    if (serverId > 0) files_.tellSent(SentFile{key, serverId, bytes, fileName, mime, QStringLiteral("audio"), true, false});
    // The note's line comes in through the receiving side.
    startTask(QStringLiteral("chat poll"), sync_.poll());
    co_return serverId;
}

QCoro::Task<std::optional<ChatLine>> VoiceAndLocations::sendLocation(QString key, double latitude, double longitude,
                                                            std::optional<double> accuracy, QString caption,
                                                            qint64 liveMinutes) {
    const Conversation* found = book_.find(key);
    if (!found) co_return std::nullopt;
    const Conversation conversation = *found;

    // Here the place is kept as a fixed one: liveMinutes plays no part, and nothing is sent.
    if (conversation.isHere()) {
        ChatLine line;
        line.id = lines_.localId();
        line.text = caption.trimmed();
        line.at = Clock::nowUtc();
        line.fromMe = true;
        line.serverId = lines_.localServerId();
        ChatLocation place;
        place.latitude = latitude;
        place.longitude = longitude;
        // Rounded to a whole number, halves away from zero: 12.5 becomes 13. Without an accuracy
        // the field stays as it was.
        if (accuracy) place.accuracy = qint64(std::llround(*accuracy));
        place.updatedAt = line.at;
        line.location = place;
        co_return lines_.keepHere(conversation, line);
    }

    LocationSendOptions options;
    options.accuracy = accuracy;
    options.liveMinutes = liveMinutes;
    options.thread = system_.selfThreadRef(conversation);
    auto sending = calls_.sendLocation(lockTargetOf(conversation, account_.me()), caption, latitude, longitude,
                                        DeviceId::generate(), account_.token(), options);
    const SentMessage answer = co_await sending;
    std::optional<ChatLine> line = files_.fileSent(key, answer, caption, 0, false, {}, std::nullopt);
    // Only a live share leads to this step. It is awaited, so the caller gets the new line after
    // the withheld places have been asked for one by one.
    if (liveMinutes != 0) {
        auto rereading = seeWithheld(key);
        co_await rereading;
    }
    co_return line;
}

// Returns the location brought up to date, or the one passed in when there is nothing to ask or
// the service fails; only a line without a location gives none. A failure is logged and handed to
// `failed` if that is set, so callers need no catch for it.
QCoro::Task<std::optional<ChatLocation>> VoiceAndLocations::freshLocation(QString key, ChatLine line,
                                                                  std::function<void(std::exception_ptr)> failed) {
    if (!line.location) co_return std::nullopt;
    const ChatLocation location = *line.location;
    if (line.serverId <= 0 || !liveKind(location) || !account_.signedIn()) co_return location;
    // Capturing by reference works because this frame waits for the attempt to end before its
    // variables go.
    auto reading = attempt([&]() -> QCoro::Task<ChatLocation> {
        auto asking = calls_.location(line.serverId, account_.token());
        const MessageLocation part = co_await asking;
        // Asked after the answer has arrived, so it reflects the moment of the merge and not that
        // of the request. An unset hook counts as false.
        const bool keepPlace = hooks_.freshLocationHook && hooks_.freshLocationHook(line.serverId);
        // Merges into the line the book holds now, not into the caller's copy, so changes made to
        // it during the wait survive. The value returned to the caller is merged separately, from
        // its own copy.
        book_.putLine(key, line.id, [&](const ChatLine& held) -> std::optional<ChatLine> {
            if (!held.location) return held;
            ChatLine merged = held;
            merged.location = held.location->withServer(part, keepPlace);
            return merged;
        });
        events_.notice();
        events_.keep();
        co_return location.withServer(part, keepPlace);
    });
    const Attempt<ChatLocation> fresh = co_await reading;
    if (fresh) co_return *fresh;
    debugLine(QStringLiteral("location: ") + errorText(fresh.failure()));
    if (failed) failed(fresh.failure());
    co_return location;
}

// Unlike freshLocation, this also reports for places that aren't live, and a failed report gives
// none instead of the old location.
QCoro::Task<std::optional<ChatLocation>> VoiceAndLocations::locationUnable(QString key, ChatLine line, qint64 tries) {
    if (!line.location) co_return std::nullopt;
    const ChatLocation location = *line.location;
    if (line.serverId <= 0 || !account_.signedIn()) co_return location;
    auto reporting = attempt([&]() -> QCoro::Task<ChatLocation> {
        auto telling = calls_.locationUnable(line.serverId, tries, account_.token());
        const MessageLocation part = co_await telling;
        book_.putLine(key, line.id, [&](const ChatLine& held) -> std::optional<ChatLine> {
            if (!held.location) return held;
            ChatLine merged = held;
            merged.location = held.location->withServer(part);
            return merged;
        });
        events_.notice();
        events_.keep();
        co_return location.withServer(part);
    });
    const Attempt<ChatLocation> reported = co_await reporting;
    if (reported) co_return *reported;
    debugLine(QStringLiteral("location unable: ") + errorText(reported.failure()));
    co_return std::nullopt;
}

QCoro::Task<> VoiceAndLocations::seeWithheld(QString key) {
    const Conversation* found = book_.find(key);
    if (!found) co_return;
    // A copy of the lines, because each freshLocation below puts a changed line into the book
    // while this loop is still running.
    const ChatLines lines = found->lines();
    for (const ChatLine& line : lines) {
        if (line.fromMe || !line.location || !line.location->withheld) continue;
        // Without a `failed` callback an error is only logged, and the loop goes on to the next
        // line. Withheld places that aren't live come back at once, without a request.
        auto rereading = freshLocation(key, line);
        co_await rereading;
    }
}

}  // namespace velto

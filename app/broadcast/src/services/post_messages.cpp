/*
 * Sends one post to several people as private chat messages and reports how it went for each. The
 * files are read into memory first; then the people are served in turn, with an album when there
 * are files and a plain message otherwise. A person ends up in exactly one of three outcomes:
 * sent, skipped or failed. After the loop the people reached are logged together, and words()
 * turns the outcome into sentences for the member.
 */
#include "broadcast/src/services/post_messages.h"

#include "account/src/services/appear_offline.h"
#include "api_client/src/api_exception.h"
#include "broadcast/src/services/broadcast_uploads.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "zavevid/src/velto_circles.h"
#include "zavevid/src/velto_zavevid.h"

#include <QPair>
#include <exception>
#include <vector>

namespace velto {

namespace {

constexpr int kLogTextLength = 80;

struct ReadFile {
    QString name;
    QByteArray bytes;
};

// Blank parts drop out, so no stray gap is left: title " Hi " with an empty text gives "Hi", title
// and text together are parted by an empty line, and two blank parts give "".
QString messageWords(const QString& title, const QString& text) {
    QStringList parts;
    for (const QString& part : {title.trimmed(), text.trimmed()}) {
        if (!part.isEmpty()) parts.append(part);
    }
    return parts.join(QStringLiteral("\n\n"));
}

// Rethrowing is the way to learn the type behind an exception_ptr. The pointer must not be null;
// the caller tests for that first. Errors other than ApiException count as ordinary failures.
bool appearOfflineRefusal(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& refusal) {
        return AppearOffline::isRefusal(refusal);
    } catch (...) {
        return false;
    }
}

// Sends the files as one album, the words as the first item's caption; throws the first error
// reported for an item.
QCoro::Task<> sendAlbum(VeltoChat& chat, QString key, const std::vector<ReadFile>& files, QString words) {
    // The upload items are built anew on each call because sendAlbum takes them by move, while the
    // read files are needed again for the next person.
    std::vector<AlbumUpload> items;
    items.reserve(files.size());
    for (const ReadFile& file : files) items.push_back(AlbumUpload::of(file.name, file.bytes));
    std::exception_ptr firstError;
    auto sending = chat.files().sendAlbum(
        key, std::move(items), words,
        [&firstError](int, std::exception_ptr error) {
            if (!firstError) firstError = error;
        },
        true);
    const std::vector<std::optional<ChatLine>> lines = co_await sending;
    if (firstError) std::rethrow_exception(firstError);
    // An item can come back without a line and without a reported error; that counts as a failed
    // send too.
    for (const auto& line : lines) {
        if (!line) throw std::runtime_error("not sent");
    }
}

}  // namespace

// The base class is initialised before the member, so the message is built from the parameter
// before it is moved into the field.
PostMediaUnreadable::PostMediaUnreadable(QString cause)
    : std::runtime_error(QStringLiteral("A picture or video could not be read: %1").arg(cause).toStdString()),
      cause(std::move(cause)) {}

// Two people sent to, one skipped and "Ana" failed gives: "Sent to 2 people, each in your own chat
// with them. 1 skipped: you appear offline to that person. Not sent to Ana: try again."
QString PostMessagesResult::words() const {
    QStringList sentences;
    if (sent.isEmpty()) {
        sentences.append(QStringLiteral("Not sent to anyone."));
    } else {
        const qsizetype n = sent.size();
        sentences.append(QStringLiteral("Sent to %1 %2, each in your own chat with them.")
                             .arg(n)
                             .arg(n == 1 ? QStringLiteral("person") : QStringLiteral("people")));
    }
    if (skipped > 0) {
        sentences.append(QStringLiteral("%1 skipped: you appear offline to %2.")
                             .arg(skipped)
                             .arg(skipped == 1 ? QStringLiteral("that person") : QStringLiteral("those people")));
    }
    if (!failed.isEmpty()) sentences.append(QStringLiteral("Not sent to %1: try again.").arg(failed.join(QStringLiteral(", "))));
    return sentences.join(QLatin1Char(' '));
}

namespace {

// The app's appear-offline state, friends list and circles.
class AppPostRecipients final : public PostRecipients {
public:
    bool hidesFrom(qint64 userId) const override { return AppearOffline::instance().hidesFrom(userId); }
    QCoro::Task<> refusedBy(qint64 userId) override { return AppearOffline::instance().refusedBy(userId); }
    QString labelOf(qint64 userId) const override { return VeltoZavevid::instance().labelOf(userId); }
    QCoro::Task<> logFor(QList<qint64> people, QString kind, QString text) override {
        return VeltoCircles::instance().logFor(std::move(people), std::move(kind), std::move(text));
    }
};

}  // namespace

PostMessageServices PostMessageServices::app() {
    // Static because the returned struct holds a bare pointer to it, which is still used after
    // this call has returned.
    static AppPostRecipients recipients;
    return PostMessageServices{VeltoChat::instance(), &recipients};
}

// The file count matters only when there are no words: 1 gives "1 picture or video", 3 gives "3
// pictures and videos".
QString postMessagesLogText(const QString& words, int files) {
    QString description = words.isEmpty()
                              ? QStringLiteral("%1 %2").arg(files).arg(files == 1 ? QStringLiteral("picture or video")
                                                                                 : QStringLiteral("pictures and videos"))
                              : words.section(QLatin1Char('\n'), 0, 0);
    // A first line of 100 characters becomes its first 80 and an ellipsis; one of exactly 80 stays
    // whole.
    if (description.size() > kLogTextLength) description = description.left(kLogTextLength) + QStringLiteral("…");
    return QStringLiteral("Sent as a direct message: ") + description;
}

QCoro::Task<PostMessagesResult> sendPostAsMessages(QStringList files, QList<qint64> people, QString text, QString title) {
    auto sending = sendPostAsMessages(PostMessageServices::app(), std::move(files), std::move(people), std::move(text),
                                      std::move(title));
    co_return co_await sending;
}

QCoro::Task<PostMessagesResult> sendPostAsMessages(PostMessageServices services, QStringList files, QList<qint64> people,
                                                   QString text, QString title) {
    const QString words = messageWords(title, text);
    std::vector<ReadFile> read;
    read.reserve(files.size());
    // Reading finishes for every file before the first person is served. A bad file therefore
    // stops the send while nobody has received anything, and no file is read again per person.
    for (const QString& path : files) {
        try {
            auto reading = BroadcastUploads::readMedia(path);
            QByteArray bytes = co_await reading;
            read.push_back(ReadFile{BroadcastUploads::mediaName(path), std::move(bytes)});
        } catch (const std::exception& failure) {
            throw PostMediaUnreadable(QString::fromUtf8(failure.what()));
        }
    }

    PostMessagesResult result;
    // The people are awaited one by one, so the sent list keeps the given order. An id given twice
    // is served twice.
    for (const qint64 userId : people) {
        if (services.recipients && services.recipients->hidesFrom(userId)) {
            ++result.skipped;
            continue;
        }
        // Fresh for each person: whatever is thrown while serving one is kept here and sorted
        // below, and the loop goes on.
        std::exception_ptr failure;
        try {
            const QString key = services.chat.conversationWith(userId).key();
            if (!read.empty()) {
                auto sending = sendAlbum(services.chat, key, read, words);
                co_await sending;
            } else {
                auto sending = services.chat.send(key, words);
                // A false answer is turned into an exception, so that it takes the same path as a
                // thrown error.
                if (!co_await sending) throw std::runtime_error("not sent");
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            result.sent.append(userId);
        } else if (appearOfflineRefusal(failure)) {
            // A refusal for appearing offline counts as skipped, not failed, so the member is not
            // told to try again. Passing it on runs as a task of its own and does not hold up the
            // next person.
            if (services.recipients)
                startTask(QStringLiteral("post as a direct message"), services.recipients->refusedBy(userId));
            ++result.skipped;
        } else {
            result.failed.append(services.recipients ? services.recipients->labelOf(userId) : QString::number(userId));
            debugLine(QStringLiteral("post as a direct message to %1: %2").arg(userId).arg(errorText(failure)));
        }
    }
    // One log entry covers everyone who was reached, and none is made when nobody was. It is not
    // awaited, so the result does not depend on the logging.
    if (!result.sent.isEmpty() && services.recipients) {
        startTask(QStringLiteral("post as a direct message"),
                  services.recipients->logFor(result.sent, QStringLiteral("sent"), postMessagesLogText(words, int(read.size()))));
    }
    co_return result;
}

}  // namespace velto

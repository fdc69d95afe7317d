// The voice auto-responder's second duty: while the voice service is up, the service's new
// members are greeted by name with three spoken clips uploaded for each of them.
#include "parody_voice/src/parody_voice.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/lane_client.h"
#include "api_client/src/lane_stream.h"
#include "parody_voice/src/seconds_since.h"
#include "platform/src/json.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <stdexcept>

namespace velto {

using namespace std::chrono_literals;

namespace {

// Covers the wait for a connection, the upload of the clips and the wait for the answer's head.
// The answer's body is read after it, outside this limit.
constexpr auto kGreetHead = 120s;

// The stream shared, as the time limit's completion keeps a copy.
QCoro::Task<std::shared_ptr<LaneStream>> sendShared(LaneClient& client, HttpRequest request) {
    auto sending = client.send(std::move(request));
    std::unique_ptr<LaneStream> stream = co_await sending;
    co_return std::shared_ptr<LaneStream>(std::move(stream));
}

// The three clips as one multipart body, each part named after its clip.
QByteArray greetingBody(const QByteArray& boundary, const std::vector<std::pair<QString, QByteArray>>& clips) {
    // With the boundary "b", a clip opens with the line "--b" and the body ends with "--b--"; no
    // clips would leave just that end line. Clip names go between the quotes unescaped, so they
    // must hold no quote or line break, as the fixed names from nameClips() do.
    QByteArray body;
    for (const auto& [name, mp3] : clips) {
        const QByteArray clip = name.toUtf8();
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + clip + "\"; filename=\"" + clip + ".mp3\"\r\n";
        body += "Content-Type: audio/mpeg\r\n";
        // The empty line ends the part's headers; without it the MP3 bytes would be read as more
        // headers.
        body += "\r\n";
        // This line break belongs to the next boundary line, not to the clip's bytes.
        body += mp3 + "\r\n";
    }
    return body + "--" + boundary + "--\r\n";
}

}  // namespace

std::vector<std::pair<QString, QString>> ParodyVoice::nameClips(const QString& name) {
    return {{QStringLiteral("hello"), QStringLiteral("Hello ") + name + QLatin1Char('.')},
            {QStringLiteral("anyway"), QStringLiteral("Anyway, ") + name + QLatin1Char('.')},
            {QStringLiteral("thatsRight"), QStringLiteral("That's right ") + name + QLatin1Char('.')}};
}

// Fetches the pending members and starts one welcomeJob() for each that qualifies, without waiting
// for the greetings. An answer with no "pending" member counts as an empty list, while one of
// another type is logged as a failure and greets nobody.
QCoro::Task<> ParodyVoice::welcomeNew() {
    Json pending = Json::array();
    auto listing = attempt([&]() -> QCoro::Task<> {
        ApiClient::GetOptions options;
        options.token = token();
        auto reading = account_.api().get(QStringLiteral("/api/welcome/pending"), options);
        const Json answer = co_await reading;
        if (const Json* listed = json::member(answer, "pending")) {
            if (!listed->is_array()) throw std::runtime_error("the pending members are not a list");
            pending = *listed;
        }
    });
    if (const Attempt<> listed = co_await listing; !listed) {
        write(QStringLiteral("who to greet not read: ") + errorText(listed.failure()));
        co_return;
    }
    for (const Json& entry : pending) {
        if (!entry.is_object()) continue;
        const Json* userId = json::member(entry, "userId");
        // A malformed entry is passed over alone, so the rest of the list is still greeted.
        if (!userId || !json::isInteger(*userId)) continue;
        const qint64 id = userId->get<qint64>();
        const QString name = json::text(entry, "name").trimmed();
        // value() gives 0 for a member with no failure yet. After the fifth failed try the count
        // is 5 and the member is skipped from then on.
        if (name.isEmpty() || welcoming_.contains(id) || welcomeTries_.value(id) >= greetingTries) continue;
        // Marked before the job starts, so a repeat of the id in this list, or in a later one read
        // while the job still waits, queues no second greeting.
        welcoming_.insert(id);
        write(QStringLiteral("new account %1 (\"%2\"): named greeting queued").arg(id).arg(name));
        startTask(QStringLiteral("parody voice greeting"), welcomeJob(id, name));
    }
}

// Waits for the greeting's turn on the shared queue and turns its failure into a counted try. It
// queues no retry itself: another try needs a later welcomeNew() that still finds the member
// pending.
QCoro::Task<> ParodyVoice::welcomeJob(qint64 id, QString name) {
    auto queued = attempt(queue_.submit<void>(std::function<QCoro::Task<>()>([this, id, name] { return welcome(id, name); })));
    const Attempt<> welcomed = co_await queued;
    if (!welcomed) {
        const int tries = ++welcomeTries_[id];
        write(QStringLiteral("  named greeting FAILED for %1 (try %2): %3")
                  .arg(id)
                  .arg(tries)
                  .arg(errorText(welcomed.failure())));
    }
    // Reached after success and failure alike, since attempt() holds the exception; an id left in
    // the set would never be queued again.
    welcoming_.remove(id);
}

// Makes the clips, uploads them in one request and logs the result. Any failure leaves as an
// exception, which welcomeJob() counts.
QCoro::Task<> ParodyVoice::welcome(qint64 id, QString name) {
    const Timestamp started = Clock::nowUtc();
    // Asked again here because the job may have waited behind others on the queue since the
    // members were listed.
    auto checking = apiUp(false);
    if (!co_await checking) {
        write(QStringLiteral("  voice API not answering; starting ") + scriptPath());
        auto launching = startApi();
        co_await launching;
    }
    std::vector<std::pair<QString, QByteArray>> clips;
    qint64 total = 0;
    const Timestamp speaking = Clock::nowUtc();
    // Clips are spoken one after another and all before the upload, so a failure in say() sends
    // the service nothing rather than part of a greeting.
    for (const auto& [clip, words] : nameClips(name)) {
        auto saying = say(words);
        const Spoken spoken = co_await saying;
        total += spoken.mp3.size();
        clips.emplace_back(clip, spoken.mp3);
    }
    write(QStringLiteral("  name clips made for %1: %2 bytes MP3 in %3 s").arg(id).arg(total).arg(secondsSince(speaking)));

    const QByteArray boundary = "velto-" + QByteArray::number(Clock::nowUtc().micros());
    ApiClient& api = account_.api();
    HttpRequest request;
    request.method = "POST";
    request.url = api.uri(QStringLiteral("/api/welcome/%1/greet").arg(id));
    request.headers = api.headers(token(), false);
    request.headers.insert(QStringLiteral("Content-Type"),
                           QStringLiteral("multipart/form-data; boundary=") + QString::fromLatin1(boundary));
    request.body = greetingBody(boundary, clips);
    // Set once the body is complete, as the length counts the boundary lines and part headers as
    // well as the clips.
    request.headers.insert(QStringLiteral("Content-Length"), QString::number(request.body.size()));
    // The lanes report no connection apart from the head: one limit covers both.
    auto sending = withTimeLimit(sendShared(api.client(), request), kGreetHead);
    std::shared_ptr<LaneStream> stream = co_await sending;
    auto reading = stream->readAnswer();
    const HttpAnswer answer = co_await reading;
    // Gives up this job's share of the stream as soon as the body is read, instead of holding it
    // until the job ends.
    stream.reset();
    const QString body = QString::fromUtf8(answer.body);
    // 409 ends the job like 200, so a greeting refused as a conflict uses up no try. Another
    // status, such as 500, throws "greet 500: " and the body, which ends up in the log.
    if (answer.status != 200 && answer.status != 409) throw std::runtime_error(
        QStringLiteral("greet %1: %2").arg(answer.status).arg(body).toStdString());
    write(QStringLiteral("  named greeting for %1: %2 %3, %4 s after it started")
              .arg(id)
              .arg(answer.status)
              .arg(body)
              .arg(secondsSince(started)));
}

}  // namespace velto

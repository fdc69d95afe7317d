/*
 * Exchanges session codes for short links over HTTP and turns links back into codes. When a code
 * decodes, create strips its session key before posting and appends it to the returned link after
 * a '#'. In the other direction codeFor parses the text, lets resolve fetch the stored code and
 * puts the key back in. Both requests run through ask, which applies the time limit and reports a
 * broken exchange as one ShortLinkException, while the callers translate the status codes of
 * answers that did arrive.
 */
#include "session_share/src/services/session_short_links.h"

#include "api_client/src/service_address.h"
#include "api_client/src/shared_http.h"
#include "session_share/src/models/session_payload.h"
#include "session_share/src/services/session_input.h"
#include "toolkit_core/src/debug_line.h"
#include "platform/src/json.h"
#include "toolkit_core/src/tasks.h"

#include <QUrlQuery>

namespace velto {

namespace {

// The stream stays in this coroutine's frame until the whole answer has been read. Wrapping both
// steps in one task lets a single limit cover connecting and reading.
QCoro::Task<HttpAnswer> answerOf(QCoro::Task<std::unique_ptr<LaneStream>> request) {
    std::unique_ptr<LaneStream> stream = co_await request;
    auto reading = stream->readAnswer();
    co_return co_await reading;
}

// The answer within the limit; unreachable, over time or broken off: the one sentence for all.
QCoro::Task<HttpAnswer> ask(QCoro::Task<std::unique_ptr<LaneStream>> request, std::chrono::milliseconds limit) {
    try {
        auto answering = withTimeLimit(answerOf(std::move(request)), limit);
        co_return co_await answering;
    } catch (...) {
        // The real cause goes only to the debug line, since the exception thrown below carries the
        // same general sentence for every cause.
        debugLine(QStringLiteral("session short link: ") + errorText(std::current_exception()));
    }
    throw ShortLinkException(SessionShortLinks::unreachable);
}

// A non-empty text under the key of a JSON object body, else none.
std::optional<QString> textIn(const QByteArray& body, const char* key) {
    const std::optional<Json> parsed = json::parse(body);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const Json* value = json::member(*parsed, key);
    if (!value || !value->is_string()) return std::nullopt;
    const QString text = json::toText(*value);
    if (text.isEmpty()) return std::nullopt;
    return text;
}

}  // namespace

// The path is appended as it is, so webBase should come without a trailing slash.
SessionShortLinks::SessionShortLinks(QString webBase, std::chrono::milliseconds limit)
    : endpoint_(std::move(webBase) + QStringLiteral("/JoinSession")), limit_(limit) {}

SessionShortLinks& SessionShortLinks::instance() {
    static SessionShortLinks* links = new SessionShortLinks(webBaseUrl());
    return *links;
}

QCoro::Task<QString> SessionShortLinks::create(QString code) {
    // Looked up by the full code, session key included, so the same session under another key gets
    // a link of its own.
    if (const auto made = made_.constFind(code); made != made_.constEnd()) co_return *made;
    QString posted = code;
    QString key;
    // A text that does not decode is posted unchanged and left to the service to judge; a 422 then
    // becomes notACode.
    if (std::optional<SessionPayload> payload = SessionPayload::tryDecode(code)) {
        key = payload->sessionKey;
        payload->sessionKey.clear();
        posted = payload->encode();
    }
    const HttpHeaders headers{{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                              {QStringLiteral("Accept"), QStringLiteral("application/json")}};
    const QByteArray body = json::dump(Json{{"link", json::fromText(posted)}});
    auto asking = ask(SharedHttp::client().post(QUrl(endpoint_), headers, body), limit_);
    const HttpAnswer answer = co_await asking;
    if (answer.status == 200 || answer.status == 201) {
        const std::optional<QString> url = textIn(answer.body, "url");
        if (!url) throw ShortLinkException(unexpected);
        // With url "U" and key "K" the link is "U#K"; without a key it stays "U".
        const QString link = key.isEmpty() ? *url : *url + u'#' + key;
        // Only a finished link is kept, so after any failure the next call asks the service again.
        made_.insert(code, link);
        co_return link;
    }
    if (answer.status == 422) throw ShortLinkException(notACode);
    if (answer.status == 429) throw ShortLinkException(tooManyLinks);
    throw ShortLinkException(QStringLiteral("The service could not save the link (") + QString::number(answer.status) +
                             QStringLiteral(")."));
}

QCoro::Task<QString> SessionShortLinks::resolve(QString id) {
    QUrl url(endpoint_);
    QUrlQuery query;
    // Upper-cased here too, because resolve can be called directly with an id that did not pass
    // through parseSessionInput.
    query.addQueryItem(QStringLiteral("id"), id.toUpper());
    url.setQuery(query);
    const HttpHeaders headers{{QStringLiteral("Accept"), QStringLiteral("application/json")}};
    auto asking = ask(SharedHttp::client().get(url, headers), limit_);
    const HttpAnswer answer = co_await asking;
    if (answer.status == 200) {
        const std::optional<QString> link = textIn(answer.body, "link");
        if (!link) throw ShortLinkException(unexpected);
        co_return *link;
    }
    if (answer.status == 404) throw ShortLinkException(expired);
    if (answer.status == 429) throw ShortLinkException(tooManyRequests);
    throw ShortLinkException(QStringLiteral("The service could not open that link (") + QString::number(answer.status) +
                             QStringLiteral(")."));
}

QCoro::Task<std::optional<QString>> SessionShortLinks::codeFor(QString text) {
    const std::optional<SessionInput> input = parseSessionInput(text);
    if (!input) co_return std::nullopt;
    // A whole code needs no request and is returned without being decoded, so the caller still has
    // to check it.
    if (const auto* whole = std::get_if<Mc1Input>(&*input)) co_return whole->code;
    const auto& shortId = std::get<ShortIdInput>(*input);
    auto resolving = resolve(shortId.id);
    const QString code = co_await resolving;
    std::optional<SessionPayload> payload = SessionPayload::tryDecode(code);
    // Without a decodable payload there is nowhere to put the key, so the service's text is passed
    // on as it came.
    if (!payload) co_return code;
    // The key from the link's fragment wins over one in the stored code. If neither has one, the
    // code could not open the session and the call fails with missingKey.
    if (!shortId.key.isEmpty()) payload->sessionKey = shortId.key;
    if (payload->sessionKey.isEmpty()) throw ShortLinkException(missingKey);
    co_return payload->encode();
}

}  // namespace velto

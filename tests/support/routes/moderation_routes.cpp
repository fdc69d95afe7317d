// The test service's moderation calls for staff members. Reports are the ones members sent to
// "/api/reports" (each numbered when first listed) and those a test seeds whole, with the
// content as it is now. Closes, suspensions, lifted suspensions and take-downs are kept in the
// "moderation" store and show in later answers. Callers whose profile is not a moderator's are
// refused with 403; "/test/moderation/moderator" makes a member one, which "/api/user" answers.
#include "routes/account_book.h"
#include "routes/feature_routes.h"
#include "test_service.h"

#include <QDateTime>
#include <QSet>

namespace velto {

namespace {

// The state behind the moderation answers, shared by the route handlers through one pointer.
// Reports shown to staff take suspensions and take-downs from here, while the "moderation" store
// only logs the request bodies, so an action has to write both. Ids come from nextId as reports
// are appended, which keeps the list in rising id order; paging depends on that.
struct ModerationBook {
    Json reports = Json::array();  // every report, oldest first
    size_t fromMembers = 0;        // how many of the members' reports are numbered
    qint64 nextId = 1;
    QMap<qint64, Json> suspensions;  // by member: {"until" (text or null), "reason"}
    QSet<QString> takenDown;         // subjects
};
using Book = std::shared_ptr<ModerationBook>;

QString now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// Creates the log and the list of this kind on first use, so callers can append straight away.
Json& actions(TestService& service, const char* kind) {
    Json& kept = service.store("moderation");
    if (!kept.is_object()) kept = Json::object();
    if (!kept[kind].is_array()) kept[kind] = Json::array();
    return kept[kind];
}

// An unknown account still gives a person with its userId, and the nickname is added only when the
// profile holds one as text.
Json personOf(TestService& service, qint64 userId) {
    Json person{{"userId", userId}};
    if (BookAccount* account = AccountBook::of(service)->byId(userId)) {
        const Json* nickname = json::member(account->profile, "public_nickname");
        if (nickname && nickname->is_string()) person["nickname"] = *nickname;
    }
    return person;
}

// What a member's report names, as the staff list shows it.
Json fromMemberReport(TestService& service, const Json& sent, qint64 id) {
    // The time is when the report is numbered, not when the member sent it.
    Json report{{"id", id}, {"reason", sent.value("reason", Json(""))}, {"status", "open"}, {"reportedAt", now().toStdString()}};
    QString kind = QStringLiteral("member"), subject;
    // The first key present wins, in this order. A statusId of "12" gives kind "status" and
    // subject "status:12", the form a take-down must name to match. With none of the three, the
    // report is about the member and has no subject.
    for (const auto& [key, name] : {std::pair{"statusId", "status"}, {"replyId", "reply"}, {"messageId", "message"}}) {
        if (const auto id = json::optionalText(sent, key)) {
            kind = QString::fromLatin1(name);
            subject = kind + QLatin1Char(':') + *id;
            break;
        }
    }
    report["kind"] = kind.toStdString();
    if (!subject.isEmpty()) report["subject"] = subject.toStdString();
    if (const auto details = json::optionalText(sent, "details")) report["details"] = details->toStdString();
    if (const auto content = json::optionalText(sent, "content")) report["content"] = content->toStdString();
    report["reporter"] = personOf(service, json::integerOr(sent, "from"));
    report["reported"] = personOf(service, json::integerOr(sent, "userId"));
    Json current{{"exists", true}};
    if (const auto content = json::optionalText(sent, "content")) current["text"] = content->toStdString();
    report["current"] = current;
    return report;
}

// Numbers the reports members sent since the last look.
void takeUpMemberReports(TestService& service, ModerationBook& book) {
    const Json& sent = service.store("reports");
    if (!sent.is_array()) return;
    // The counter is also the index of the next report to number. With three sent and two already
    // taken up, only sent[2] is added. This relies on the members' list growing at its end and
    // never being reordered.
    for (; book.fromMembers < sent.size(); ++book.fromMembers)
        book.reports.push_back(fromMemberReport(service, sent[book.fromMembers], book.nextId++));
}

// The report as the service answers it now: the reported member's suspension and count, and
// whether its content was taken down.
Json shown(const ModerationBook& book, const Json& report) {
    // The stored report stays as it was; suspension and take-down are laid over a copy for each
    // answer, so one action shows in every report it touches.
    Json answer = report;
    Json& reported = answer["reported"];
    if (!reported.is_object()) reported = Json::object();
    const qint64 userId = json::integerOr(reported, "userId");
    if (book.suspensions.contains(userId)) {
        const Json& suspension = book.suspensions.value(userId);
        reported["suspended"] = true;
        reported["suspendedUntil"] = suspension["until"];
        reported["suspendedReason"] = suspension["reason"];
    } else {
        // The book alone decides who is suspended. Fields that came with a seeded report are
        // removed here, or they would still show after the suspension was lifted.
        reported.erase("suspended");
        reported.erase("suspendedUntil");
        reported.erase("suspendedReason");
    }
    qint64 count = 0;
    // Counts the reports about the same member, this one included: three about member 7 give 3 on
    // each. A count seeded with the report is kept instead.
    for (const Json& other : book.reports) count += json::integerOr(other["reported"], "userId") == userId ? 1 : 0;
    if (!reported.contains("reports")) reported["reports"] = count;
    // The take-down route refuses an empty subject, so the set never holds one for a report
    // without a subject to match.
    if (book.takenDown.contains(json::text(report, "subject"))) {
        if (!answer["current"].is_object()) answer["current"] = Json::object();
        answer["current"]["takenDown"] = true;
        answer["current"]["exists"] = false;
    }
    return answer;
}

// The pointer leads into the book's list, so it must not be used after another report is appended.
Json* reportOf(ModerationBook& book, qint64 id) {
    for (Json& report : book.reports)
        if (json::integerOr(report, "id") == id) return &report;
    return nullptr;
}

// Answers 403 for a caller whose profile does not make them a moderator; else runs `handle`.
RouteHandler forModerators(TestService& service, Book book, std::function<ServiceResponse(ServiceRequest&)> handle) {
    // The profile is read on each call, so a changed flag counts from the next request. Only a
    // boolean true passes; a missing account, a missing flag or the text "true" gives 403.
    // Members' reports are taken up before the handler runs, so it can find ones just sent. The
    // device is read unchecked, so a wrapped route needs requests that carry one.
    return [&service, book, handle = std::move(handle)](ServiceRequest& request) {
        BookAccount* account = AccountBook::of(service)->byId(request.device->userId);
        const Json* flag = account ? json::member(account->profile, "isModerator") : nullptr;
        if (!flag || !flag->is_boolean() || !flag->get<bool>()) return ServiceResponse::error(403, "Moderators only.");
        takeUpMemberReports(service, *book);
        return handle(request);
    };
}

ServiceResponse listReports(const ModerationBook& book, const ServiceRequest& request) {
    const QString status = request.query.queryItemValue("status");
    bool limited = false;
    const int asked = request.query.queryItemValue("limit").toInt(&limited);
    // A limit that is missing, not a number, zero or negative becomes 50. This also means a page
    // is empty only when nothing matched.
    const int limit = limited && asked > 0 ? asked : 50;
    bool bounded = false;
    const qint64 before = request.query.queryItemValue("before").toLongLong(&bounded);
    Json matching = Json::array();
    // Walks backwards to give the newest first. "before" is exclusive and ignored when it does not
    // parse; a status other than "open" or "closed" filters nothing.
    for (auto it = book.reports.rbegin(); it != book.reports.rend(); ++it) {
        const qint64 id = json::integerOr(*it, "id");
        const bool open = json::text(*it, "status", "open") == QLatin1String("open");
        if (bounded && id >= before) continue;
        if ((status == QLatin1String("open") && !open) || (status == QLatin1String("closed") && open)) continue;
        matching.push_back(shown(book, *it));
    }
    Json page = Json::array();
    for (size_t i = 0; i < matching.size() && i < size_t(limit); ++i) page.push_back(matching[i]);
    Json answer{{"reports", page}};
    // "next" is the last id on the page, to be sent back as "before". With ids 5, 4, 3 and a limit
    // of 2, the page is 5 and 4 and next is 4; asking before 4 then gives 3. It is left out when
    // the page holds all matches.
    if (matching.size() > page.size()) answer["next"] = json::integerOr(page.back(), "id");
    return ServiceResponse::json(answer);
}

}  // namespace

void addModerationRoutes(TestService& service) {
    // The handlers share ownership of the book, so it lives as long as they do. The service is
    // held by reference and must outlive them.
    auto book = std::make_shared<ModerationBook>();
    service.addRoute("GET", "/api/moderation/reports", forModerators(service, book, [book](ServiceRequest& request) {
        return listReports(*book, request);
    }));
    service.addRoute("POST", "/api/moderation/reports/:id/close",
                     forModerators(service, book, [&service, book](ServiceRequest& request) {
        Json* report = reportOf(*book, request.params.value("id").toLongLong());
        if (!report) return ServiceResponse::error(404, "No such report.");
        const QString outcome = json::text(request.json, "outcome");
        if (outcome.isEmpty()) return ServiceResponse::error(422, "A close needs an outcome.");
        (*report)["status"] = "closed";
        (*report)["outcome"] = outcome.toStdString();
        (*report)["handledNote"] = json::text(request.json, "note").toStdString();
        (*report)["handledAt"] = now().toStdString();
        // The log takes the body as sent, and it is a separate list, so the report pointer is
        // still good for the answer.
        actions(service, "closes").push_back(request.json);
        return ServiceResponse::json(shown(*book, *report));
    }));
    service.addRoute("POST", "/api/moderation/users/:id/suspend",
                     forModerators(service, book, [&service, book](ServiceRequest& request) {
        const Json* hours = json::member(request.json, "hours");
        const QString reason = json::text(request.json, "reason").trimmed();
        // Hours must be given even when there is no end: null means open-ended, while leaving the
        // key out is refused. A reason of spaces alone is trimmed to nothing and refused too.
        if (!hours || !(hours->is_null() || json::isInteger(*hours)) || reason.isEmpty())
            return ServiceResponse::error(422, "A suspension needs its hours (or null) and a reason.");
        // 24 hours become 86400 seconds from now, in UTC; null is kept as null.
        const Json until = hours->is_null()
                               ? Json(nullptr)
                               : Json(QDateTime::currentDateTimeUtc().addSecs(hours->get<qint64>() * 3600)
                                          .toString(Qt::ISODateWithMs).toStdString());
        // A second suspension replaces the first rather than adding to it.
        book->suspensions.insert(request.params.value("id").toLongLong(), Json{{"until", until}, {"reason", reason.toStdString()}});
        Json kept = request.json;
        kept["userId"] = request.params.value("id").toLongLong();
        actions(service, "suspensions").push_back(kept);
        return ServiceResponse::json(Json{{"ok", true}});
    }));
    service.addRoute("POST", "/api/moderation/users/:id/unsuspend",
                     forModerators(service, book, [&service, book](ServiceRequest& request) {
        book->suspensions.remove(request.params.value("id").toLongLong());
        // This call needs no body. Anything but an object is replaced by an empty one, because
        // setting a key on a list or text would throw.
        Json kept = request.json.is_object() ? request.json : Json::object();
        kept["userId"] = request.params.value("id").toLongLong();
        actions(service, "unsuspensions").push_back(kept);
        return ServiceResponse::json(Json{{"ok", true}});
    }));
    service.addRoute("POST", "/api/moderation/takedown", forModerators(service, book, [&service, book](ServiceRequest& request) {
        const QString subject = json::text(request.json, "subject");
        if (subject.isEmpty() || json::text(request.json, "reason").trimmed().isEmpty())
            return ServiceResponse::error(422, "A take-down names its subject and a reason.");
        book->takenDown.insert(subject);
        actions(service, "takedowns").push_back(request.json);
        return ServiceResponse::json(Json{{"ok", true}});
    }));

    // Test controls. {"userId", "isModerator"}: what the member's profile says from now on.
    service.addRoute("POST", "/test/moderation/moderator", [&service](ServiceRequest& request) {
        BookAccount* account = AccountBook::of(service)->byId(json::integerOr(request.json, "userId"));
        if (!account) return ServiceResponse::error(404, "no such account");
        // A body with only a userId makes the member a moderator; taking it away needs an explicit
        // false.
        account->profile["isModerator"] = json::flag(request.json, "isModerator", true);
        return ServiceResponse::json(Json{{"ok", true}});
    }, RouteAuth::Open);
    // What moderators did: {"closes", "suspensions", "unsuspensions", "takedowns"}, each a list of bodies.
    service.addRoute("GET", "/test/moderation/actions", [&service](ServiceRequest&) {
        const Json& kept = service.store("moderation");
        return ServiceResponse::json(kept.is_object() ? kept : Json::object());
    }, RouteAuth::Open);
    // A whole report as the service would answer it (its persons and "current" included); it is
    // given the next id, which the answer says.
    service.addRoute("POST", "/test/moderation/reports", [&service, book](ServiceRequest& request) {
        if (!request.json.is_object()) return ServiceResponse::error(422, "a report is an object");
        // Members' reports waiting to be numbered get their ids first, so the seeded one comes
        // after them as the newest.
        takeUpMemberReports(service, *book);
        Json report = request.json;
        report["id"] = book->nextId++;
        // A reported member seeded as suspended stays so until a moderator lifts it.
        const Json& reported = report["reported"];
        // The suspension is moved into the book because answers take it only from there.
        if (reported.is_object() && json::flag(reported, "suspended"))
            book->suspensions.insert(json::integerOr(reported, "userId"),
                                     Json{{"until", reported.value("suspendedUntil", Json(nullptr))},
                                          {"reason", reported.value("suspendedReason", Json(nullptr))}});
        book->reports.push_back(report);
        return ServiceResponse::json(Json{{"id", report["id"]}});
    }, RouteAuth::Open);
}

}  // namespace velto

// The test service's routes of the member's own account: profile and user changes, the
// account key, passwords, pictures (multipart uploads), visibility lists, deletion, practice
// log-ins, security settings, recovery questions and handle checks.
#include "routes/account_book.h"
#include "test_service.h"

namespace velto {

namespace {

using Book = std::shared_ptr<AccountBook>;

// The one file part named `name` of a multipart/form-data body.
std::optional<QByteArray> multipartFile(const ServiceRequest& request, const QByteArray& name) {
    // Gives nullopt, which the picture route turns into a 422, when the header names no boundary,
    // a part has no blank line after its headers, or no boundary follows its content.
    const QByteArray type = request.header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0) return std::nullopt;
    // The delimiter in the body is the header's value with two dashes in front; the 9 is the
    // length of "boundary=". Everything after it is taken, so the boundary has to be the last
    // parameter of the header.
    QByteArray boundary = "--" + type.mid(at + 9).trimmed();
    // The header may quote the value while the body does not: --"abc" loses its first three
    // characters and its last one, then gets the dashes back as --abc.
    if (boundary.startsWith("--\"")) boundary = "--" + boundary.mid(3).chopped(1);
    qsizetype from = 0;
    while ((from = request.body.indexOf(boundary, from)) >= 0) {
        from += boundary.size();
        const qsizetype headEnd = request.body.indexOf("\r\n\r\n", from);
        if (headEnd < 0) return std::nullopt;
        const QByteArray head = request.body.mid(from, headEnd - from);
        // The search includes the line break before the boundary, because that break belongs to
        // the delimiter and would otherwise end up in the file's bytes.
        const qsizetype next = request.body.indexOf("\r\n" + boundary, headEnd + 4);
        if (next < 0) return std::nullopt;
        // The content starts four bytes after headEnd, past the blank line: with headEnd at 100
        // and next at 154 it is the 50 bytes from 104 on.
        if (head.contains("name=\"" + name + "\"")) return request.body.mid(headEnd + 4, next - headEnd - 4);
        // next points at the line break, so the loop's search finds that same boundary two bytes
        // later, now as the opening of the following part.
        from = next;
    }
    return std::nullopt;
}

// Builds the answer of both GET and PATCH /api/user. It copies the stored profile and lays the
// account's own fields over it, so a profile entry under one of these keys is replaced in the
// answer. Empty texts go out as null, not as "".
Json profileOf(const BookAccount& account) {
    Json profile = account.profile;
    profile["public_handle"] = account.handle.isEmpty() ? Json() : Json(account.handle.toStdString());
    profile["email_1"] = account.email.isEmpty() ? Json() : Json(account.email.toStdString());
    profile["phone_1"] = account.phone.isEmpty() ? Json() : Json(account.phone.toStdString());
    Json passwords = Json::array();
    for (const BookPassword& password : account.passwords) passwords.push_back(AccountBook::passwordJson(password));
    profile["passwords"] = passwords;
    profile["pictureSet"] = account.currentPicture.has_value();
    // Only the first question's text goes out; the answer, the second half of the pair, stays in
    // the account.
    profile["question_1"] = account.recovery.isEmpty() ? Json() : Json(account.recovery.first().first.toStdString());
    return profile;
}

// PATCH /api/user: profile fields as given; "newDevicePasswords" and "recovery"
// ([{"question", "answer"}]) set the account's own settings.
ServiceResponse patchUser(BookAccount& account, const Json& fields) {
    // items() also walks arrays, giving the indexes as keys, so without this check a body of [5]
    // would be stored as a profile field named "0".
    if (!fields.is_object()) return ServiceResponse::error(422, "fields must be an object");
    for (const auto& [key, value] : fields.items()) {
        if (key == "newDevicePasswords") {
            // Anything but an integer, such as true or "2", sets the count to 1.
            account.newDevicePasswords = int(value.is_number_integer() ? value.get<qint64>() : 1);
        } else if (key == "recovery") {
            // The given list replaces the old one, and an empty list leaves the account without
            // recovery. Its order matters: the reset route expects answer_1 for the first entry,
            // answer_2 for the second.
            account.recovery.clear();
            for (const Json& entry : value)
                account.recovery.append({json::text(entry, "question"), json::text(entry, "answer")});
        } else if (key == "public_handle") {
            // The handle goes to the account's own field, since profileOf overwrites whatever the
            // profile holds under this key.
            account.handle = json::toText(value);
        } else {
            account.profile[key] = value;
        }
    }
    // Answers the whole profile, not just the changed fields; fields the request left out keep
    // their values.
    return ServiceResponse::json(profileOf(account));
}

// The pointer leads into the account's own list, so callers can edit through it, but it must not
// be used after a password has been added or removed. It is null for an unknown id.
BookPassword* passwordOf(BookAccount& account, qint64 id) {
    for (BookPassword& password : account.passwords) {
        if (password.id == id) return &password;
    }
    return nullptr;
}

// Compares exactly, so case counts. An account without passwords gets false for every text, which
// is why the delete route tests for an empty list before it asks here.
bool knowsPassword(const BookAccount& account, const QString& password) {
    for (const BookPassword& known : account.passwords) {
        if (known.password == password) return true;
    }
    return false;
}

// The handlers outlive this call, and the caller's lambda is converted to a temporary
// std::function for it, so each handler must capture owner by value; a captured reference would
// dangle. owner looks the account up afresh on each request instead of keeping a pointer between
// requests.
void addPasswordRoutes(TestService& service, Book book, const std::function<BookAccount*(ServiceRequest&)>& owner) {
    service.addRoute("GET", "/api/user/passwords", [owner](ServiceRequest& request) {
        Json list = Json::array();
        for (const BookPassword& password : owner(request)->passwords) list.push_back(AccountBook::passwordJson(password));
        return ServiceResponse::json(Json{{"passwords", list}});
    });
    service.addRoute("POST", "/api/user/passwords", [owner](ServiceRequest& request) {
        BookAccount* account = owner(request);
        qint64 id = 1;
        // The new id is one above the highest in use: with ids 1 and 3 it is 4, and the first
        // password gets 1. Taking the list's size plus one would give 3 a second time.
        for (const BookPassword& known : account->passwords) id = std::max(id, known.id + 1);
        account->passwords.append(BookPassword{id, json::text(request.json, "password"),
                                               json::text(request.json, "hint"), AccountBook::nowText()});
        return ServiceResponse::json(AccountBook::passwordJson(account->passwords.last()));
    });
    service.addRoute("DELETE", "/api/user/passwords/:id", [owner](ServiceRequest& request) {
        BookAccount* account = owner(request);
        const qint64 id = request.params.value("id").toLongLong();
        // Looked up first because removeIf does nothing on an unknown id, and the route would then
        // report success.
        if (!passwordOf(*account, id)) return ServiceResponse::error(404, "no such password");
        account->passwords.removeIf([id](const BookPassword& password) { return password.id == id; });
        return ServiceResponse::json(Json::object());
    });
    service.addRoute("PATCH", "/api/user/passwords/:id", [owner](ServiceRequest& request) {
        BookPassword* password = passwordOf(*owner(request), request.params.value("id").toLongLong());
        if (!password) return ServiceResponse::error(404, "no such password");
        // The hint is assigned on every call, the password only when the request carries one, so a
        // hint can be changed without sending the password again.
        password->hint = json::text(request.json, "hint");
        if (const auto changed = json::optionalText(request.json, "password")) password->password = *changed;
        return ServiceResponse::json(AccountBook::passwordJson(*password));
    });
    service.addRoute("POST", "/api/user/passwords/check", [owner](ServiceRequest& request) {
        const QString given = json::text(request.json, "password");
        // The first entry with this text wins, and its JSON goes back with "match" added. No match
        // is a normal answer with "match" false, not an error status.
        for (const BookPassword& known : owner(request)->passwords) {
            if (known.password != given) continue;
            Json answer = AccountBook::passwordJson(known);
            answer["match"] = true;
            return ServiceResponse::json(answer);
        }
        return ServiceResponse::json(Json{{"match", false}});
    });
    service.addRoute("POST", "/api/user/practice-login", [&service, book, owner](ServiceRequest& request) {
        BookAccount* account = owner(request);
        BookAccount* named = book->byLogin(json::text(request.json, "loginHandle").trimmed(),
                                           json::text(request.json, "loginNumber").trimmed());
        // A login that belongs to nobody gives null, which also differs from the owner's account,
        // so unknown logins and other members' logins get the same reason.
        if (named != account) return ServiceResponse::json(Json{{"ok", false}, {"reason", "not_your_account"}});
        if (!knowsPassword(*account, json::text(request.json, "password")))
            return ServiceResponse::json(Json{{"ok", false}, {"reason", "wrong_password"}});
        // A good practice is what GET /api/user/login-practice reports (member_routes.cpp).
        service.store("login_practice")[std::to_string(account->userId)] =
            Json{{"practised", true}, {"lastSignInAt", AccountBook::nowText().toStdString()}};
        return ServiceResponse::json(Json{{"ok", true}});
    });
    service.addRoute("GET", "/api/user/security", [owner](ServiceRequest& request) {
        return ServiceResponse::json(
            Json{{"newDevicePasswords", owner(request)->newDevicePasswords}, {"rulesAvailable", true}});
    });
    service.addRoute("PUT", "/api/user/security", [owner](ServiceRequest& request) {
        BookAccount* account = owner(request);
        // The password is checked before the count, so a request with both wrong gets 403 and not
        // 422.
        if (!knowsPassword(*account, json::text(request.json, "password")))
            return ServiceResponse::error(403, "wrong password");
        // A missing count reads as 0 and so fails the next check; this route therefore stores no
        // count below 1.
        const qint64 count = json::integerOr(request.json, "newDevicePasswords", 0);
        if (count < 1) return ServiceResponse::error(422, "newDevicePasswords must be 1 or more");
        account->newDevicePasswords = int(count);
        return ServiceResponse::json(Json{{"newDevicePasswords", account->newDevicePasswords}, {"rulesAvailable", true}});
    });
}

// An account keeps its uploaded pictures as a list and marks the one on show by id in
// currentPicture. Uploading appends and marks, choosing an older picture only moves the mark, and
// taking the picture down clears the mark but leaves the history.
void addPictureRoutes(TestService& service, Book book, const std::function<BookAccount*(ServiceRequest&)>& owner) {
    service.addRoute("POST", "/api/user/picture", [owner](ServiceRequest& request) {
        const auto bytes = multipartFile(request, "picture");
        if (!bytes) return ServiceResponse::error(422, "no picture part");
        BookAccount* account = owner(request);
        // Pictures are appended with rising ids, so the last entry holds the highest: after 1, 2
        // and 5 the next is 6, and an empty history starts at 1.
        const qint64 id = account->pictures.isEmpty() ? 1 : account->pictures.last().id + 1;
        account->pictures.append(BookPicture{id, *bytes, AccountBook::nowText()});
        account->currentPicture = id;
        return ServiceResponse::json(Json{{"ok", true}, {"id", id}});
    });
    service.addRoute("DELETE", "/api/user/picture", [owner](ServiceRequest& request) {
        owner(request)->currentPicture.reset();
        return ServiceResponse::json(Json::object());
    });
    service.addRoute("GET", "/api/users/:id/picture", [book](ServiceRequest& request) {
        BookAccount* account = book->byId(request.params.value("id").toLongLong());
        // An unknown user and a user without a current picture get the same 404.
        if (!account || !account->currentPicture) return ServiceResponse::error(404, "no picture");
        for (const BookPicture& picture : account->pictures) {
            if (picture.id != *account->currentPicture) continue;
            ServiceResponse response;
            response.raw = picture.bytes;
            response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/jpeg")));
            return response;
        }
        // Reached when currentPicture names an id the list does not hold, for example after that
        // picture was removed from the history, which leaves the mark as it was.
        return ServiceResponse::error(404, "no picture");
    });
    service.addRoute("GET", "/api/user/picture/history", [owner](ServiceRequest& request) {
        Json list = Json::array();
        for (const BookPicture& picture : owner(request)->pictures)
            list.push_back(Json{{"id", picture.id}, {"savedAt", picture.savedAt.toStdString()}});
        return ServiceResponse::json(Json{{"pictures", list}});
    });
    service.addRoute("GET", "/api/user/picture/history/:id", [owner](ServiceRequest& request) {
        for (const BookPicture& picture : owner(request)->pictures) {
            if (picture.id != request.params.value("id").toLongLong()) continue;
            ServiceResponse response;
            response.raw = picture.bytes;
            return response;
        }
        return ServiceResponse::error(404, "no such picture");
    });
    service.addRoute("POST", "/api/user/picture/history/:id/use", [owner](ServiceRequest& request) {
        // Stores only the id; the bytes stay where they are and the history keeps its order.
        owner(request)->currentPicture = request.params.value("id").toLongLong();
        return ServiceResponse::json(Json::object());
    });
    service.addRoute("DELETE", "/api/user/picture/history/:id", [owner](ServiceRequest& request) {
        const qint64 id = request.params.value("id").toLongLong();
        // An id that is not in the history removes nothing and still gets the empty success
        // answer.
        owner(request)->pictures.removeIf([id](const BookPicture& picture) { return picture.id == id; });
        return ServiceResponse::json(Json::object());
    });
}

void addVisibilityRoutes(TestService& service, const std::function<BookAccount*(ServiceRequest&)>& owner) {
    service.addRoute("GET", "/api/user/visibility", [owner](ServiceRequest& request) {
        Json answer = Json::object();
        // All three kinds are in the answer even if the member never set them; an unset kind reads
        // as open to everyone with both lists empty.
        for (const char* kind : {"picture", "lastOnline", "deviceOnline"})
            answer[kind] = owner(request)->visibility.value(kind, Json{{"mode", "everyone"}, {"only", Json::array()}, {"except", Json::array()}});
        return ServiceResponse::json(answer);
    });
    service.addRoute("PUT", "/api/user/visibility/:kind", [owner](ServiceRequest& request) {
        const QString mode = json::text(request.json, "mode");
        const Json ids = json::list(request.json, "userIds").value_or(Json::array());
        // Just the list that fits the mode is filled from userIds: mode "only" with [4, 9] stores
        // only [4, 9] and except [], and any other mode than "only" and "except" stores both
        // empty.
        Json list{{"mode", mode.toStdString()},
                  {"only", mode == "only" ? ids : Json::array()},
                  {"except", mode == "except" ? ids : Json::array()}};
        owner(request)->visibility.insert(request.params.value("kind"), list);
        return ServiceResponse::json(list);
    });
}

// These routes are open because a member who has lost the password has no session to show. They
// find the account by the login in the request, or need none, and never touch request.device.
void addRecoveryRoutes(TestService& service, Book book) {
    service.addRoute("POST", "/api/recovery/questions", [book](ServiceRequest& request) {
        BookAccount* account = book->byLogin(json::text(request.json, "loginHandle"), json::text(request.json, "loginNumber"));
        if (!account) return ServiceResponse::error(404, "no account with that login");
        if (account->recovery.isEmpty()) return ServiceResponse::error(404, "no recovery questions");
        Json questions = Json::array();
        // The answers are left out; the reset route compares them on this side.
        for (const auto& [question, answer] : account->recovery) questions.push_back(question.toStdString());
        return ServiceResponse::json(Json{{"questions", questions}});
    }, RouteAuth::Open);
    service.addRoute("POST", "/api/recovery/reset", [book](ServiceRequest& request) {
        BookAccount* account = book->byLogin(json::text(request.json, "loginHandle"), json::text(request.json, "loginNumber"));
        if (!account) return ServiceResponse::error(404, "no account with that login");
        // This check has to come before the loop: with no questions the loop would compare
        // nothing, and a reset would go through without a single answer.
        if (account->recovery.isEmpty()) return ServiceResponse::error(404, "no recovery questions");
        for (qsizetype i = 0; i < account->recovery.size(); ++i) {
            // Keys count from 1 while the list counts from 0, so the entry at index 0 is compared
            // with answer_1.
            const std::string key = "answer_" + std::to_string(i + 1);
            // Blanks around the given answer and differences of case are ignored. Every question
            // has to be answered; the first mismatch ends the request before anything in the
            // account has changed.
            if (json::text(request.json, key).trimmed().compare(account->recovery[i].second, Qt::CaseInsensitive) != 0)
                return ServiceResponse::error(401, "wrong answers");
        }
        // The new password replaces the whole list, so none of the old ones works afterwards, and
        // ids start again at 1.
        account->passwords = {BookPassword{1, json::text(request.json, "password"), {}, AccountBook::nowText()}};
        account->wrongTries = 0;
        return ServiceResponse::json(Json{{"ok", true}, {"loginNumber", account->loginNumber.toStdString()}});
    }, RouteAuth::Open);
    service.addRoute("GET", "/api/handle/available", [book](ServiceRequest& request) {
        // FullyDecoded turns percent escapes into characters before the trim, so a handle sent as
        // %20anna is checked as anna.
        const QString handle = request.query.queryItemValue("handle", QUrl::FullyDecoded).trimmed();
        // A handle such as "ab" is refused on length alone and is not looked up.
        if (handle.size() < 3) return ServiceResponse::json(Json{{"available", false}, {"error", "too short"}});
        return ServiceResponse::json(Json{{"available", book->byHandle(handle) == nullptr}});
    }, RouteAuth::Open);
}

}  // namespace

// Registers the account routes and hands the same owner lookup to the helpers. The handlers hold
// the book through a shared pointer, so it lives at least as long as they do.
void addAccountUserRoutes(TestService& service, Book book) {
    // Every route here has a registered device, so its account exists.
    const auto owner = [book](ServiceRequest& request) { return book->byId(request.device->userId); };
    service.addRoute("GET", "/api/user", [owner](ServiceRequest& request) {
        return ServiceResponse::json(profileOf(*owner(request)));
    });
    service.addRoute("PATCH", "/api/user",
                     [owner](ServiceRequest& request) { return patchUser(*owner(request), request.json); });
    service.addRoute("GET", "/api/user/key", [owner](ServiceRequest& request) {
        return ServiceResponse::json(Json{{"userKey", owner(request)->userKey.toStdString()}});
    });
    service.addRoute("POST", "/api/user/delete", [book, owner](ServiceRequest& request) {
        BookAccount* account = owner(request);
        // An account without any password is deleted without one, since there is nothing to
        // compare with.
        if (!account->passwords.isEmpty() && !knowsPassword(*account, json::text(request.json, "password")))
            return ServiceResponse::error(403, "wrong password");
        book->remove(account->userId);
        return ServiceResponse::json(Json::object());
    });
    service.addRoute("GET", "/api/user/social",
                     [](ServiceRequest&) { return ServiceResponse::json(Json{{"logins", Json::array()}}); });
    // Linking is refused every time, which agrees with the empty login list that the GET route
    // above returns.
    service.addRoute("POST", "/api/user/social", [](ServiceRequest&) {
        return ServiceResponse::error(503, "social sign-in is not switched on");
    });
    addPasswordRoutes(service, book, owner);
    addPictureRoutes(service, book, owner);
    addVisibilityRoutes(service, owner);
    // Gets no owner lookup, because owner reads request.device and the recovery routes are open.
    addRecoveryRoutes(service, book);
}

}  // namespace velto

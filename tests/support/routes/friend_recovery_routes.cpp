// Friend-assisted recovery, in the store "friend_recovery" ({"next": id, "resets": {id: reset}}).
// A reset asks every trusted friend of the account (the trusted-friends setup of
// routes/trusted_friend_routes.cpp); it waits once enough of them confirm, and is done at the
// first status read after its wait ends, when the new password replaces the old ones. One
// friend's no declines it; the owner's devices may cancel it. Only the friends a reset names
// may read its video or answer it. Tests may move a reset's times in the store.
#include "routes/account_book.h"
#include "routes/feature_routes.h"
#include "test_service.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace velto {

namespace {

using Book = std::shared_ptr<AccountBook>;

// Hours. It sets both how long friends may answer and how long a declined or cancelled reset locks
// asking: 24 * 3600 = 86400 seconds in each case.
constexpr qint64 kAskHours = 24;

// UTC text with milliseconds. passed() reads the same format back, so the two must change
// together.
QString isoIn(qint64 seconds) {
    return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODateWithMs);
}

// A moment equal to now counts as passed. Text that is no valid date counts as not passed, so a
// change that waits for it does not happen.
bool passed(const Json& reset, const char* key) {
    const QDateTime at = QDateTime::fromString(json::text(reset, key), Qt::ISODateWithMs);
    return at.isValid() && at <= QDateTime::currentDateTimeUtc();
}

QString nameOf(const BookAccount& account) {
    const QString nickname = json::text(account.profile, "public_nickname");
    return nickname.isEmpty() ? account.handle : nickname;
}

// The same text goes under both "error" and "detail", so a client that reads either key finds it.
ServiceResponse refusal(int status, const QString& detail) {
    return ServiceResponse::json(Json{{"error", detail.toStdString()}, {"detail", detail.toStdString()}}, status);
}

// Holds no reset itself: each method goes back to the store, so changes a test makes there show at
// the next call. The service is held by reference and must outlive this object.
class Resets {
public:
    Resets(TestService& service, Book book) : service_(service), book_(std::move(book)) {}

    Json& all() {
        Json& store = service_.store("friend_recovery");
        // Only a store that is not yet an object is set up, so one that a test has filled
        // beforehand is kept.
        if (!store.is_object()) store = Json{{"next", 1}, {"resets", Json::object()}};
        return store["resets"];
    }
    // Returns a pointer into the store, so writes through it last. The contains() check comes
    // first because operator[] would add an empty entry for an unknown id.
    Json* byId(const QString& id) {
        Json& resets = all();
        return resets.contains(id.toStdString()) ? &resets[id.toStdString()] : nullptr;
    }
    // Returns a copy. An account without a setup gets an empty helper list, which makes start()
    // refuse with 409.
    Json setupOf(qint64 userId) {
        const Json& setups = service_.store("locate_setup");
        const Json* mine = json::member(setups, std::to_string(userId));
        return mine ? *mine : Json{{"helpers", Json::array()}, {"required", 2}, {"waitMinutes", 10}};
    }
    // A declined or cancelled reset of the account in the last 24 hours locks asking.
    bool locked(qint64 userId) {
        for (const auto& [id, reset] : all().items()) {
            const QString status = json::text(reset, "status");
            // All three must hold. A reset declined on Monday at 10:00 still locks on Tuesday at
            // 09:59 and no longer at 10:00. Expired and done resets do not lock.
            if (json::integerOr(reset, "userId") == userId && (status == "declined" || status == "cancelled") &&
                !passed(reset, "lockEndsAt"))
                return true;
        }
        return false;
    }
    // The service's clock moves a reset on when it is read.
    void settle(Json& reset) {
        // The status is read once, before either check, so one call makes at most one move.
        // status(), asksOf(), answer() and cancel() call this before they look at the status.
        const QString status = json::text(reset, "status");
        if (status == "pending" && passed(reset, "askExpiresAt")) reset["status"] = "expired";
        if (status == "waiting" && passed(reset, "waitEndsAt")) {
            if (BookAccount* account = book_->byId(json::integerOr(reset, "userId"))) {
                // The whole list is replaced, so one entry, numbered 1, is left and the earlier
                // passwords are gone.
                account->passwords = {BookPassword{1, json::text(reset, "password"), json::text(reset, "hint"),
                                                   AccountBook::nowText()}};
                // Wrong tries made with the old passwords do not count against the new one.
                account->wrongTries = 0;
            }
            // Set even when the account is no longer in the book, so such a reset ends too and is
            // not tried again at the next read.
            reset["status"] = "done";
        }
    }
    // Entries that are not whole numbers are skipped and match nobody.
    bool asks(const Json& reset, qint64 userId) const {
        for (const Json& helper : reset.value("helpers", Json::array())) {
            if (helper.is_number_integer() && helper.get<qint64>() == userId) return true;
        }
        return false;
    }
    // A helper without an account in the book is left out, so this list can be shorter than
    // "helpers".
    QStringList helperNames(const Json& reset) {
        QStringList names;
        for (const Json& helper : reset.value("helpers", Json::array())) {
            if (const BookAccount* friendAccount = book_->byId(helper.get<qint64>())) names.append(nameOf(*friendAccount));
        }
        return names;
    }

    // The checks run in order and the first that fails gives the answer. No id is used up and no
    // reset is stored until all of them have passed.
    ServiceResponse start(const Json& body) {
        BookAccount* account = book_->byLogin(json::text(body, "loginHandle"), json::text(body, "loginNumber"));
        if (!account) return refusal(404, "No account has that login number and handle.");
        // The length counts QString characters: 5 are refused, 6 are enough.
        if (json::text(body, "password").size() < 6) return refusal(422, "The new password is too short.");
        if (json::text(body, "video").isEmpty()) return refusal(422, "The video is missing.");
        if (locked(account->userId)) return refusal(429, "Asking your friends is locked for 24 hours.");
        const Json setup = setupOf(account->userId);
        // This list is copied into the reset below, so a later change to the setup does not alter
        // who was asked.
        const Json helpers = setup.value("helpers", Json::array());
        if (helpers.size() < 2) return refusal(409, "This account has fewer than 2 trusted friends.");
        // Capped at the number of helpers, as a higher number could never be reached: 3 required
        // with 2 helpers becomes 2.
        const qint64 required = std::min<qint64>(json::integerOr(setup, "required", 2), qint64(helpers.size()));
        Json& store = service_.store("friend_recovery");
        // Called for its effect on the store: an empty one becomes an object with "next" and
        // "resets" before "next" is read.
        all();
        // The counter moves on with each reset and is not derived from the stored ones: with
        // "next" at 4 this reset gets id 4 and the store keeps 5.
        const qint64 id = json::integerOr(store, "next", 1);
        store["next"] = id + 1;
        // 64 random bits written in base 36, at most 13 characters. It ties later status reads to
        // the device that started the reset, which has no login to show.
        const QString secret = QString::number(QRandomGenerator::global()->generate64(), 36);
        // The key is the id as text, while "id" inside is the number. "waitEndsAt" stays null
        // until enough friends have confirmed.
        all()[std::to_string(id)] = Json{{"id", id},
                                         {"userId", account->userId},
                                         {"secret", secret.toStdString()},
                                         {"status", "pending"},
                                         {"helpers", helpers},
                                         {"answers", Json::object()},
                                         {"required", required},
                                         {"approved", 0},
                                         {"waitMinutes", json::integerOr(setup, "waitMinutes", 10)},
                                         {"askExpiresAt", isoIn(kAskHours * 3600).toStdString()},
                                         {"waitEndsAt", nullptr},
                                         {"password", json::text(body, "password").toStdString()},
                                         {"hint", json::text(body, "hint").toStdString()},
                                         {"video", json::text(body, "video").toStdString()},
                                         {"videoType", json::text(body, "videoType", "video/mp4").toStdString()},
                                         {"deviceName", "a new device"}};
        // The one answer that carries the secret. The caller must keep it, as status() asks for it
        // and no other method returns it.
        return ServiceResponse::json(
            Json{{"id", id}, {"secret", secret.toStdString()}, {"required", required}, {"asked", helpers.size()}});
    }

    ServiceResponse status(const QString& id, const Json& body) {
        Json* reset = byId(id);
        // An unknown id and a wrong secret get the same answer, so the caller can't tell which of
        // the two it was.
        if (!reset || json::text(body, "secret") != json::text(*reset, "secret")) return refusal(404, "No such reset.");
        // Settling comes before the answer is built, so the read that finds the wait over already
        // reports "done".
        settle(*reset);
        return ServiceResponse::json(Json{{"status", (*reset)["status"]},
                                          {"required", (*reset)["required"]},
                                          {"approved", (*reset)["approved"]},
                                          {"askExpiresAt", (*reset)["askExpiresAt"]},
                                          {"waitEndsAt", (*reset)["waitEndsAt"]}});
    }

    ServiceResponse asksOf(qint64 userId) {
        Json asked = Json::array();
        Json aboutMe = Json::array();
        // The entries are taken by reference, so what settle() changes is kept in the store. Each
        // reset is settled here, also those that don't concern the caller.
        for (auto& [id, reset] : all().items()) {
            settle(reset);
            if (asks(reset, userId)) {
                const BookAccount* owner = book_->byId(json::integerOr(reset, "userId"));
                // Null while the caller has not answered. "myAnswer" then goes out as null, which
                // differs from false, a no.
                const Json* mine = json::member(reset["answers"], std::to_string(userId));
                asked.push_back(Json{{"id", reset["id"]},
                                     {"userId", reset["userId"]},
                                     {"name", owner ? nameOf(*owner).toStdString() : std::string("A friend")},
                                     {"status", reset["status"]},
                                     {"myAnswer", mine ? *mine : Json()},
                                     {"askExpiresAt", reset["askExpiresAt"]}});
            }
            // A separate check, not an else: an account that is named among its own helpers gets
            // the reset in both lists.
            if (json::integerOr(reset, "userId") == userId) {
                Json names = Json::array();
                for (const QString& name : helperNames(reset)) names.push_back(name.toStdString());
                aboutMe.push_back(Json{{"id", reset["id"]},
                                       {"status", reset["status"]},
                                       {"deviceName", reset["deviceName"]},
                                       {"zavevid", names},
                                       {"required", reset["required"]},
                                       {"approved", reset["approved"]},
                                       {"waitEndsAt", reset["waitEndsAt"]}});
            }
        }
        return ServiceResponse::json(Json{{"asked", asked}, {"aboutMe", aboutMe}});
    }

    ServiceResponse video(const QString& id, qint64 userId) {
        Json* reset = byId(id);
        if (!reset) return refusal(404, "No such reset.");
        if (!asks(*reset, userId)) return refusal(403, "Only the friends asked may see this video.");
        ServiceResponse response;
        // The video is stored as the base64 text it came in and is decoded at each read. It goes
        // out as raw bytes with the stored type, not as JSON.
        response.raw = QByteArray::fromBase64(json::text(*reset, "video").toLatin1());
        response.headers.append(qMakePair(QByteArray("Content-Type"), json::text(*reset, "videoType").toLatin1()));
        return response;
    }

    ServiceResponse answer(const QString& id, qint64 userId, const Json& body) {
        Json* reset = byId(id);
        if (!reset) return refusal(404, "No such reset.");
        if (!asks(*reset, userId)) return refusal(403, "You were not asked about this reset.");
        // Settled first, so an answer that comes after "askExpiresAt" finds the reset expired and
        // gets 409.
        settle(*reset);
        Json& answers = (*reset)["answers"];
        const std::string me = std::to_string(userId);
        // Each friend answers once. A second answer is refused, so one friend can't be counted
        // twice in "approved".
        if (json::text(*reset, "status") != "pending" || answers.contains(me))
            return refusal(409, "This reset is no longer waiting for your answer.");
        const bool approve = json::flag(body, "approve");
        answers[me] = approve;
        // A no ends the reset whatever the earlier answers were, and starts the lock that locked()
        // looks for.
        if (!approve) {
            (*reset)["status"] = "declined";
            (*reset)["lockEndsAt"] = isoIn(kAskHours * 3600).toStdString();
        } else {
            const qint64 approved = json::integerOr(*reset, "approved") + 1;
            (*reset)["approved"] = approved;
            // With 2 required, the first yes makes "approved" 1 and the reset stays pending. The
            // second makes it 2 and starts the wait, 10 * 60 = 600 seconds for a wait of 10
            // minutes. Friends who answer after that get 409.
            if (approved >= json::integerOr(*reset, "required")) {
                (*reset)["status"] = "waiting";
                (*reset)["waitEndsAt"] = isoIn(json::integerOr(*reset, "waitMinutes") * 60).toStdString();
            }
        }
        return ServiceResponse::json(Json{{"ok", true}});
    }

    ServiceResponse cancel(const QString& id, qint64 userId) {
        Json* reset = byId(id);
        // Another account's reset is answered like an unknown one.
        if (!reset || json::integerOr(*reset, "userId") != userId) return refusal(404, "No such reset.");
        // If the wait has already ended, this call sets the new password and the check below then
        // refuses the cancel with 409.
        settle(*reset);
        const QString status = json::text(*reset, "status");
        if (status != "pending" && status != "waiting") return refusal(409, "This reset is already over.");
        (*reset)["status"] = "cancelled";
        (*reset)["lockEndsAt"] = isoIn(kAskHours * 3600).toStdString();
        return ServiceResponse::json(Json{{"ok", true}});
    }

private:
    TestService& service_;
    Book book_;
};

}  // namespace

void addFriendRecoveryRoutes(TestService& service) {
    // The routes share one object. Each handler holds its own shared_ptr, which keeps the object
    // alive after this function returns.
    auto resets = std::make_shared<Resets>(service, AccountBook::of(service));
    // Open, because the caller has lost access to the account: start() finds it by login number
    // and handle, and the status route relies on the secret. The routes below need a device, whose
    // user id decides what it may do.
    service.addRoute("POST", "/api/recovery/zavevid", [resets](ServiceRequest& request) {
        return resets->start(request.json);
    }, RouteAuth::Open);
    service.addRoute("POST", "/api/recovery/zavevid/:id/status", [resets](ServiceRequest& request) {
        return resets->status(request.params.value("id"), request.json);
    }, RouteAuth::Open);
    service.addRoute("GET", "/api/recovery/zavevid/asks", [resets](ServiceRequest& request) {
        return resets->asksOf(request.device->userId);
    });
    service.addRoute("GET", "/api/recovery/zavevid/:id/video", [resets](ServiceRequest& request) {
        return resets->video(request.params.value("id"), request.device->userId);
    });
    service.addRoute("POST", "/api/recovery/zavevid/:id/answer", [resets](ServiceRequest& request) {
        return resets->answer(request.params.value("id"), request.device->userId, request.json);
    });
    service.addRoute("POST", "/api/recovery/zavevid/:id/cancel", [resets](ServiceRequest& request) {
        return resets->cancel(request.params.value("id"), request.device->userId);
    });
}

}  // namespace velto

#pragma once
// The service side of a friendship made in a session: confirming it on the friends list, with
// a few tries when the service does not answer, and ending it there. What the service says is
// mirrored in the people met in sessions (TrustedContacts).
#include "device/src/trusted_contacts.h"

#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velto {

class Zavevidhips {
public:
    // The pauses after the first and the second failed try; the third failure is the last.
    static constexpr std::chrono::milliseconds retryDelays[] = {std::chrono::seconds(5), std::chrono::seconds(30)};

    struct Services {
        // The signed-in member's user id, or 0.
        std::function<qint64()> ownUserId{};
        // True when the service answers that both asked for each other.
        std::function<QCoro::Task<bool>(qint64 userId)> confirmMutual{};
        // Ends the friendship on the service; a failure is thrown.
        std::function<QCoro::Task<>(qint64 userId)> remove{};
        QPointer<TrustedContacts> contacts{};
    };

    explicit Zavevidhips(Services services) : services_(std::move(services)) {}
    // Through the app's friends list, for the account the ids come from.
    static std::shared_ptr<Zavevidhips> forApp(std::function<qint64()> ownUserId, QPointer<TrustedContacts> contacts);

    // False when it was not asked (signed out, no user id), the service refused it (404, 403),
    // or the third try failed; true once the service took it, mutual yet or not.
    QCoro::Task<bool> confirm(qint64 userId);
    // Ends it on the service, then here; a service failure leaves the records as they were.
    QCoro::Task<> remove(qint64 userId);

private:
    qint64 ownUserId() const { return services_.ownUserId ? services_.ownUserId() : 0; }

    Services services_;
};

}  // namespace velto

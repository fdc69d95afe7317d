#include "account/src/ui/sign_in_taking_over.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_exception.h"
#include "ui/src/dialogs/velto_dialog.h"

#include <QPointer>
#include <QWidget>

namespace velto {

QCoro::Task<DeviceAccount> signInTakingOver(const QWidget* context, SignInAttempt attempt) {
    QPointer<const QWidget> page(context);
    std::exception_ptr refused;
    try {
        auto first = attempt(false);
        co_return co_await first;
    } catch (const std::exception& error) {
        if (!VeltoAccount::isDeviceTaken(error)) throw;
        refused = std::current_exception();
    }
    if (!page) std::rethrow_exception(refused);
    auto asking = veltoConfirm(page, takeOver::title,
                               {.words = QStringLiteral("Continue logging in and register this phone to the account you "
                                                        "are logging in to? The other account is logged out on this "
                                                        "phone; it can log in again on another one."),
                                .icon = QStringLiteral("phonelink_lock"),
                                .confirmLabel = takeOver::confirmLabel});
    const bool confirmed = co_await asking;
    if (!confirmed) throw ApiException(ApiError::refused, takeOver::declined, 409);
    auto second = attempt(true);
    co_return co_await second;
}

}  // namespace velto

#pragma once
// A sign-in that may move this device over from another account: the service refuses a
// sign-in to a second account with a 409, and then the member is asked, once, whether to
// register this device to the account they are logging in to. The sign-in, sign-up and
// recover pages run their sign-ins through it.
#include "account/src/services/device_account.h"

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

// A sign-in for the take-over flag (VeltoAccount::signIn or socialSignIn).
using SignInAttempt = std::function<QCoro::Task<DeviceAccount>(bool takeOver)>;

namespace takeOver {
inline const QString title = QStringLiteral("This phone is registered to another account");
inline const QString confirmLabel = QStringLiteral("Continue logging in");
inline const QString declined = QStringLiteral("Not logged in: this phone is still registered to the other account.");
}  // namespace takeOver

// Gives what the last attempt gave. A declined take-over fails as a 409 refusal with the
// `takeOver::declined` sentence; every other failure passes on unchanged, and so does a
// device-taken refusal once the context is gone.
QCoro::Task<DeviceAccount> signInTakingOver(const QWidget* context, SignInAttempt attempt);

}  // namespace velto

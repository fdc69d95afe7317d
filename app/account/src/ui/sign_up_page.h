#pragma once
// The page that makes a new account and signs this device in to it: the member's name, a
// private login handle (checked for being free 400 ms after the last keystroke), a password
// and, if they like, an e-mail address and a phone number. Once the account is made the page
// leads the new member through the login-ID drill, a practice log-in and the after-sign-up
// page, one after the other, and then closes with true.
#include "account/src/services/social_provider.h"
#include "account/src/ui/sign_up_checks.h"
#include "ui/src/page_frame.h"

#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;

namespace velto {

class AccountField;
class ApiException;
class LoginPractice;
class PageTask;
class VeltoAccount;
class VeltoButton;
class VeltoPins;
class WidgetTimer;

// A sign-up with a provider's account, once the service said no account belongs to it.
struct SocialSignUp {
    QString email;  // possibly empty
    SocialProvider provider;
    QString token;
};

class SignUpPage : public PageFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kHandleCheckAfter{400};

    SignUpPage(VeltoAccount& account, VeltoPins& pins, LoginPractice& practice, QWidget* parent = nullptr);
    // With `social`, the provider's row replaces the provider buttons and the account is made
    // with the provider's token.
    SignUpPage(VeltoAccount& account, VeltoPins& pins, LoginPractice& practice, std::optional<SocialSignUp> social,
               QWidget* parent = nullptr);

    AccountField* nameField() const { return name_; }
    AccountField* handleField() const { return handle_; }
    AccountField* passwordField() const { return password_; }
    AccountField* emailField() const { return email_; }
    AccountField* phoneField() const { return phone_; }
    QLabel* formErrorLabel() const { return formError_; }
    VeltoButton* signUpButton() const { return signUpButton_; }

private:
    QWidget* buildForm(QWidget* parent);
    void handleEdited();
    QCoro::Task<> checkHandle(QString handle);
    QCoro::Task<> signUp();
    // False when the drill was taken away rather than finished.
    QCoro::Task<bool> followUp(QString handle, QString password);
    void showErrors(const SignUpErrors& errors);
    void showRefusal(const ApiException& error);
    void setFormError(const QString& text);
    void setBusy(bool busy);

    VeltoAccount& account_;
    VeltoPins& pins_;
    LoginPractice& practice_;
    AccountField* name_ = nullptr;
    AccountField* handle_ = nullptr;
    AccountField* password_ = nullptr;
    AccountField* email_ = nullptr;
    AccountField* phone_ = nullptr;
    QLabel* formError_ = nullptr;
    VeltoButton* signUpButton_ = nullptr;
    PageTask* signingUp_ = nullptr;
    WidgetTimer* handleTimer_ = nullptr;
    bool handleAvailable_ = false;
    std::optional<SocialSignUp> social_;
};

}  // namespace velto

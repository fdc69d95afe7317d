#pragma once
// The page a signed-out member meets: the app's icon, name and line, why this phone was
// refused when it was, and "Sign up" and "Log in", which open the pages registered under those
// names. "Sign up" is not offered while the account's owner has logged this phone out.
#include "ui/src/page_frame.h"

class QLabel;
class QVariant;

namespace velto {

class BusyBinding;
class PageTask;
class VeltoAccount;
class VeltoButton;

class AccountWelcomePage : public PageFrame {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString icon;
        QString line;
    };

    AccountWelcomePage(VeltoAccount& account, Texts texts, QWidget* parent = nullptr);

    // Shows the account's refusal and enables "Sign up" as the account now says.
    void showAccount();

    VeltoButton* signUpButton() const { return signUp_; }
    VeltoButton* logInButton() const { return logIn_; }
    QLabel* refusalLabel() const { return refusal_; }

private:
    // Opens the registered page and waits until it closes; its result is not read, the account's
    // notice turns the gate. Without a page, the kit's sentence says so.
    PageTask* opener(const QString& area, const QString& page, QVariant arguments);

    VeltoAccount& account_;
    QLabel* refusal_;
    VeltoButton* signUp_;
    VeltoButton* logIn_;
    BusyBinding* signUpBinding_;
};

}  // namespace velto

#pragma once
// A forgotten password reset through the account's three recovery questions, in two steps on
// one card: the login number and handle bring the questions, then the three answers and a new
// password, which replaces every password the account had; this device then signs in with it.
// Closes with true when signed in, with false when the password was set but the sign-in failed.
#include "toolkit_core/src/timestamp.h"
#include "account/src/ui/lockout_countdown.h"
#include "ui/src/page_frame.h"

#include <QStringList>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QLabel;

namespace velto {

class BusyBinding;
class PageTask;
class TextController;
class TextField;
class VeltoAccount;
class VeltoButton;

namespace recoverTexts {
inline const QString noQuestions = QStringLiteral(
    "That account has no recovery questions, so it can't be recovered this way. Check the login number and handle.");
inline const QString answerAll = QStringLiteral("Answer all three questions.");
inline const QString tooShort = QStringLiteral("The new password needs at least 6 characters.");
inline const QString notSame = QStringLiteral("The two new passwords are not the same.");
inline const QString wrongAnswers = QStringLiteral("Not every answer is right. Try again.");
inline const QString setAndLoggedIn = QStringLiteral("New password set. Logged in.");
inline const QString setNotLoggedIn = QStringLiteral("New password set. Log in with it: ");
}  // namespace recoverTexts

class RecoverPage : public PageFrame {
    Q_OBJECT
public:
    static constexpr int kAnswers = 3;
    static constexpr int kMinPasswordLength = 6;

    RecoverPage(VeltoAccount& account, QString number, QString handle, QWidget* parent = nullptr);
    ~RecoverPage() override;

    bool hasQuestions() const { return questions_.has_value(); }
    VeltoButton* mainButton() const { return main_; }
    TextField* handleField() const { return handleField_; }

private:
    QWidget* buildForm(QWidget* parent);
    void showQuestions();
    void refresh();
    QCoro::Task<> run();
    QCoro::Task<> ask();
    QCoro::Task<> reset();
    void failed(std::exception_ptr error);
    std::optional<QString> localProblem() const;

    VeltoAccount& account_;
    TextController* login_;
    TextController* handle_;
    std::vector<TextController*> answers_;
    TextController* newPassword_;
    TextController* repeat_;
    std::optional<QStringList> questions_;
    std::optional<QString> detail_;
    std::optional<Timestamp> lockedUntil_;

    QLabel* intro_ = nullptr;
    TextField* loginField_ = nullptr;
    TextField* handleField_ = nullptr;
    QWidget* questionsBox_ = nullptr;
    LockoutSlot* lockoutSlot_ = nullptr;
    QLabel* detailLabel_ = nullptr;
    VeltoButton* main_ = nullptr;
    QWidget* busyDot_ = nullptr;
    PageTask* task_ = nullptr;
    BusyBinding* binding_ = nullptr;
};

}  // namespace velto

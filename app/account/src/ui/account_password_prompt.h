#pragma once
// The small dialog that asks a signed-in member for one of the account's passwords again,
// has the service check it, and gives it back only once the service said it is right.
//
//     auto password = co_await askAccountPassword(this, account, {.confirmLabel = "Change", ...});
//     if (password) ...   // as typed; none when cancelled or dismissed
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class AccountField;
class VeltoAccount;
class VeltoDialogFrame;

struct AccountPasswordQuestion {
    QString confirmLabel;
    QString title;
    QString words;
    // When given, a wrong password is reported to the failed-log-in hook with this text.
    std::optional<QString> failed{};
};

class AccountPasswordDialog : public QWidget {
    Q_OBJECT
public:
    AccountPasswordDialog(VeltoAccount& account, AccountPasswordQuestion question, QWidget* parent = nullptr);

    AccountField* field() const { return field_; }
    VeltoDialogFrame* frame() const { return frame_; }

private:
    QCoro::Task<> check();
    void setBusy(bool busy);

    VeltoAccount& account_;
    AccountPasswordQuestion question_;
    AccountField* field_ = nullptr;
    VeltoDialogFrame* frame_ = nullptr;
    bool busy_ = false;
};

QCoro::Task<std::optional<QString>> askAccountPassword(const QWidget* context, VeltoAccount& account,
                                                       AccountPasswordQuestion question);

}  // namespace velto

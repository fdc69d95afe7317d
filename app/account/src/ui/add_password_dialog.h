#pragma once
// The dialog that adds one more password to the account: the new password twice (or a strong
// one from the generator), an optional hint, and "Add". It closes with true once the service
// has the password, with false on "Cancel".
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace velto {

class AccountField;
class VeltoAccount;
class VeltoDialogFrame;

class AddPasswordDialog : public QWidget {
    Q_OBJECT
public:
    AddPasswordDialog(VeltoAccount& account, QWidget* parent = nullptr);

    AccountField* passwordField() const { return password_; }
    AccountField* againField() const { return again_; }
    AccountField* hintField() const { return hint_; }
    QPushButton* generateButton() const { return generate_; }
    QString errorText() const;

private:
    QCoro::Task<> save();
    QCoro::Task<> generate();
    void setError(const QString& text);
    void setBusy(bool busy);

    VeltoAccount& account_;
    AccountField* password_ = nullptr;
    AccountField* again_ = nullptr;
    AccountField* hint_ = nullptr;
    QPushButton* generate_ = nullptr;
    QLabel* error_ = nullptr;
    VeltoDialogFrame* frame_ = nullptr;
    bool busy_ = false;
};

}  // namespace velto

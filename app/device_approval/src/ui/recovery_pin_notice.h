#pragma once
// How the account's key backup is protected: the notice that offers the default PIN or one of
// the member's own (asked once by the gate, again from the encryption card), the set-PIN dialog
// and the question for a PIN when restoring.
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace velto {

class ApprovalKeys;
class TextController;
class TextField;

QCoro::Task<> showRecoveryPinNotice(const QWidget* context, ApprovalKeys& keys);

// With `confirm` the set-PIN dialog (the PIN as typed); without it one masked question (trimmed).
// None when the member gave nothing.
QCoro::Task<std::optional<QString>> askForPin(const QWidget* context, bool confirm = false);

class SetPinDialog : public QWidget {
    Q_OBJECT
public:
    explicit SetPinDialog(QWidget* parent = nullptr);
    TextField* pinField() const { return pinField_; }
    TextField* againField() const { return againField_; }
    QString shownError() const;
    // OK: the error, or the dialog closes with the PIN.
    void confirm();

private:
    QWidget* pinRow(TextController* text, const QString& label, TextField*& field, QWidget* parent);

    TextController* pin_;
    TextController* again_;
    TextField* pinField_ = nullptr;
    TextField* againField_ = nullptr;
    QLabel* error_ = nullptr;
};

}  // namespace velto

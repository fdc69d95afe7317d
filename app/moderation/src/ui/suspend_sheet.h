#pragma once
// The sheet that suspends a member: how long (a week unless chosen otherwise, or until lifted)
// and why, which the member is told. "Suspend" closes it with the length and the trimmed
// reason; it is enabled only once there is a reason.
#include <QMetaType>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velto {

class ChoiceChips;

struct SuspendAnswer {
    std::optional<qint64> hours;  // none: until lifted
    QString reason;
};

class SuspendSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMostReason = 500;
    static constexpr qint64 kChosenAtFirst = 168;

    explicit SuspendSheet(const QString& name, QWidget* parent = nullptr);
    // Opens the sheet for the named member; none when it is dismissed.
    static QCoro::Task<std::optional<SuspendAnswer>> ask(const QWidget* context, QString name);

    std::optional<qint64> hours() const { return hours_; }
    QPlainTextEdit* reasonField() const { return reason_; }
    QPushButton* suspendButton() const { return suspend_; }
    ChoiceChips* lengths() const { return lengths_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void follow();

    std::optional<qint64> hours_ = kChosenAtFirst;
    ChoiceChips* lengths_ = nullptr;
    QPlainTextEdit* reason_ = nullptr;
    QLabel* counter_ = nullptr;
    QPushButton* suspend_ = nullptr;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::SuspendAnswer)

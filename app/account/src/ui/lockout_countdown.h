#pragma once
// The log-in lockout that the sign-in, sign-up and recover pages share: after too many wrong
// tries the service refuses log-ins for a while and says until when. lockedOutUntil reads that
// end from the refusal; LockoutCountdown shows the time left in one row and calls back once it
// is over.
#include "toolkit_core/src/timestamp.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

class QLabel;

namespace velto {

class WidgetTimer;

// The end of the lockout a refusal announces (a 429 with "lockedOut" true), else none.
std::optional<Timestamp> lockedOutUntil(const std::exception& error);
std::optional<Timestamp> lockedOutUntil(std::exception_ptr error);

// The row's words for the time left until `until` ("Too many wrong tries. Try again in
// 2 minutes.").
QString lockoutText(Timestamp until, Timestamp now);

class LockoutCountdown : public QWidget {
    Q_OBJECT
public:
    LockoutCountdown(Timestamp until, std::function<void()> onDone, QWidget* parent = nullptr);
    QString text() const;
    Timestamp until() const { return until_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tick();

    Timestamp until_;
    std::function<void()> onDone_;
    QLabel* label_;
    WidgetTimer* timer_;
};

// Where a form shows its lockout: the countdown row while a lockout lasts, nothing otherwise.
class LockoutSlot : public QWidget {
    Q_OBJECT
public:
    explicit LockoutSlot(QWidget* parent = nullptr);
    // Shows the row for `until` (a new row when the end changed), or hides it for none.
    void showUntil(std::optional<Timestamp> until, std::function<void()> onDone);
    LockoutCountdown* row() const { return row_; }

private:
    QPointer<LockoutCountdown> row_;
};

}  // namespace velto

#pragma once
// The page of a device that cannot read or make its own key, so it cannot lock anything: what
// went wrong, "Try again" and "Start over with a new key", and once one of them has failed, the
// last way out.
#include "ui/src/page_frame.h"

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApprovalKeys;

class NoKeyPage : public PageFrame {
    Q_OBJECT
public:
    NoKeyPage(ApprovalKeys& keys, QString problem, QWidget* parent = nullptr);
    bool isBusy() const { return busy_; }
    bool failedOnce() const { return failedOnce_; }

private:
    // Shows the spinner or the ways out for the state the page is in.
    void showState();
    QWidget* actions(QWidget* parent);
    QWidget* lastResort(QWidget* parent);
    QCoro::Task<> run(std::function<QCoro::Task<>()> action, QString label);

    ApprovalKeys& keys_;
    QString problem_;
    bool busy_ = false;
    bool failedOnce_ = false;
    QWidget* spinner_ = nullptr;
    QWidget* actions_ = nullptr;
    QWidget* lastResort_ = nullptr;
};

}  // namespace velto

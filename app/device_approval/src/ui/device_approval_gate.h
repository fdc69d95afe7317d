#pragma once
// Between sign-in and the home screen: a device that cannot read its own key sees the no-key
// page, one that still waits for the account keys the new-device page, and a settled device the
// home screen, made once and kept. On its first showing it also asks whether to stop sealing
// large files on a slow computer and, once the device holds the keys, how to protect the backup.
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApprovalKeys;

class DeviceApprovalGate : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds backupQuestionAfter{3};

    DeviceApprovalGate(ApprovalKeys& keys, std::function<QWidget*(QWidget* parent)> child, QWidget* parent = nullptr);

    QWidget* shown() const { return shown_; }
    QWidget* child() const { return child_; }

private:
    void choose();
    void show(QWidget* page);
    QCoro::Task<> askAtStart();
    QCoro::Task<> askAboutSpeed();

    ApprovalKeys& keys_;
    std::function<QWidget*(QWidget* parent)> makeChild_;
    bool asked_ = false;
    QPointer<QWidget> shown_;
    QPointer<QWidget> child_;
    // What the shown page was made for: a notice that changes nothing keeps the page as it is.
    enum class Showing { nothing, noKey, newDevice, child };
    Showing showing_ = Showing::nothing;
};

}  // namespace velto

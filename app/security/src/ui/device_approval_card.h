#pragma once
// The settings page's "Encryption" card: whether this device is approved, how the key backup
// stands, the large-file switch, and the ways to the new-device page, the approving page and the
// recovery-PIN notice. It follows the keys' approval state live and reads the backup state when
// made and after each page or notice it opened.
#include "e2e/src/device_keys.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApprovalKeys;
class VeltoFolds;

class DeviceApprovalCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString foldKey = QStringLiteral("zavevid.settings.locked_messages");

    DeviceApprovalCard(ApprovalKeys& keys, VeltoFolds& folds, QWidget* parent = nullptr);

private:
    void redraw();
    QWidget* rows(bool approved, QWidget* parent);
    QCoro::Task<> readBackup();
    QCoro::Task<> readLargeFiles();
    // Opens the page, then reads the backup state again.
    QCoro::Task<> open(std::function<QWidget*()> page);
    QCoro::Task<> protectBackup();
    void run(const QString& area, std::function<QCoro::Task<>()> work);

    ApprovalKeys& keys_;
    VeltoFolds& folds_;
    std::optional<KeyBackupState> backup_;
    std::optional<bool> encryptLargeFiles_;
    bool approvedShown_ = false;
    QWidget* card_ = nullptr;
};

}  // namespace velto

#pragma once
// Approving a new device of the account from this one: the new device's code is read with the
// camera or from a screenshot, and the keys go to it through the service.
#include "toolkit_core/src/hooks.h"
#include "ui/src/page_frame.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApprovalKeys;

class ApproveDevicePage : public PageFrame {
    Q_OBJECT
public:
    // The picture file to read a code from; none when the member cancels.
    using PictureChooser = std::function<QCoro::Task<std::optional<QString>>(QWidget* context)>;
    // Tests replace the platform's open dialog here.
    struct Hooks {
        PictureChooser pictureChooser;
        VELTO_HOOK_FIELDS(pictureChooser)
    };
    static inline Hooks hooks;

    explicit ApproveDevicePage(ApprovalKeys& keys, QWidget* parent = nullptr);
    bool isApproved() const { return approved_; }

private:
    void redraw();
    QCoro::Task<> scan();
    QCoro::Task<> upload();
    QCoro::Task<> approve(QString text);
    void start(const QString& area, std::function<QCoro::Task<>()> work);

    ApprovalKeys& keys_;
    bool busy_ = false;
    bool approved_ = false;
    QWidget* content_ = nullptr;
};

}  // namespace velto

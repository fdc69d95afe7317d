#pragma once
// A full page around the camera scanner that gives back the first text its caller accepts:
// the approve-a-device page scans a new device's code with it.
#include "ui/src/page_frame.h"

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class QrScanPage : public PageFrame {
    Q_OBJECT
public:
    // `accept` gives the text to return, or none to keep scanning.
    using Accept = std::function<std::optional<QString>(const QString& text)>;
    QrScanPage(const QString& title, const QString& hint, Accept accept, QWidget* parent = nullptr);

private:
    void found(const QString& text);

    Accept accept_;
    bool done_ = false;
};

// Pushes the scan page for a new device's code; the accepted text, or none when the member
// leaves the page.
QCoro::Task<std::optional<QString>> scanQrCode(QWidget* context, QrScanPage::Accept accept);

}  // namespace velto

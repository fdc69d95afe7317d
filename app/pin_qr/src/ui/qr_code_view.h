#pragma once
// A QR code drawn on a white rounded square, as phones' cameras read it best.
#include "qr_scan/src/qr_code.h"

#include <QWidget>

namespace velto {

class QrCodeView : public QWidget {
    Q_OBJECT
public:
    // `side` and `margin` in points; the code fills the square inside the margin.
    QrCodeView(const QString& data, int side, int margin, QWidget* parent = nullptr);
    void setSide(int side);
    int side() const { return side_; }
    const QString& data() const { return data_; }
    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString data_;
    QrCode code_;
    int side_;
    int margin_;
};

}  // namespace velto

#pragma once
// A small QR code that enlarges in a dialog when tapped, with a line saying so.
#include "ui/src/controls/pressable.h"

namespace velto {

class QrThumb : public Pressable {
    Q_OBJECT
public:
    static constexpr int kSide = 120;
    static inline const QString kHint = QStringLiteral("Click QR code to enlarge");

    explicit QrThumb(const QString& data, int side = kSide, QWidget* parent = nullptr);
    // The enlarged code's side: 0.8 of the screen's shortest side, from 200 to 520 points.
    static int enlargedSide(QSize screen);

private:
    void enlarge();

    QString data_;
};

}  // namespace velto

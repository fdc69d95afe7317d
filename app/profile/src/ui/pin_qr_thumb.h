#pragma once
// A public pin's QR code as a small tappable square that opens the pin's QR page, for the own
// profile page's header.
#include "ui/src/controls/pressable.h"

#include <QString>
#include <optional>

namespace velto {

class PinQrThumb : public Pressable {
    Q_OBJECT
public:
    static constexpr int kSide = 112;

    // `inviteLink` is what the code holds; no name: the member's own pin.
    PinQrThumb(QString publicPin, std::optional<QString> name, const QString& inviteLink, QWidget* parent = nullptr);

private:
    void open();

    QString pin_;
    std::optional<QString> name_;
};

}  // namespace velto

/*
 * Draws a contact as a circle, filled with its photo or with initials on a colour. The constructor
 * decodes the photo once, and whether that image is null then decides between the two at each
 * paint. Colours and font are looked up in the theme while painting, so they follow the theme in
 * effect.
 */
#include "device_contacts/src/ui/contact_avatar.h"

#include "device/src/contact_entry.h"
#include "toolkit/src/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace velto {

QString initialsOf(const QString& name) {
    ContactEntry entry;
    entry.name = name;
    return entry.initials();
}

ContactAvatar::ContactAvatar(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
    // Missing, empty and undecodable bytes all leave photo_ null, which means initials.
    if (look_.photo && !look_.photo->isEmpty()) photo_ = QImage::fromData(*look_.photo);
    setFixedSize(2 * look_.radius, 2 * look_.radius);
    // Clicks pass through to the widget beneath, such as a row holding the avatar.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor ContactAvatar::background() const {
    const ColorScheme& s = Theme::of(this).scheme;
    return look_.background.value_or(s.primaryContainer.value_or(s.primary));
}

QColor ContactAvatar::initialsColour() const {
    const ColorScheme& s = Theme::of(this).scheme;
    return look_.ink.value_or(s.onPrimaryContainer.value_or(s.onPrimary));
}

QFont ContactAvatar::initialsFont() const {
    QFont font = Theme::of(this).text.bodyLarge.fontFor(this);
    // A radius of 20 gives 16 pixels; the floor of 1 is there because Qt takes no pixel size of 0.
    font.setPixelSize(qMax(1, qRound(0.8 * look_.radius)));
    if (look_.ink) font.setWeight(QFont::Bold);
    return font;
}

void ContactAvatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    if (!photo_.isNull()) {
        painter.setClipPath(circle);
        // Fills the circle and lets the excess fall outside: 400 by 200 in a 40 pixel avatar
        // becomes 80 by 40, drawn from x = -20 so that its middle shows.
        const QImage shown = photo_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown);
        return;
    }
    painter.fillPath(circle, background());
    painter.setPen(initialsColour());
    painter.setFont(initialsFont());
    painter.drawText(rect(), Qt::AlignCenter, initials());
}

ContactAvatar* contactAvatar(const QString& name, const std::optional<QByteArray>& photo,
                             const std::optional<QColor>& background, std::optional<QColor> ink, int radius,
                             QWidget* parent) {
    return new ContactAvatar({.name = name, .photo = photo, .background = background, .ink = ink, .radius = radius},
                             parent);
}

}  // namespace velto

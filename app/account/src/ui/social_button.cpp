#include "account/src/ui/social_button.h"

#include "toolkit/src/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velto {

namespace {
constexpr int kMinHeight = 48;
constexpr int kSidePadding = 16;
constexpr int kMarkGap = 12;
constexpr int kGoogleMark = 20;
constexpr int kIconSize = 22;

QFont labelFont() {
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(15);
    font.setWeight(QFont::Medium);
    return font;
}

// One arc of the G's ring between two angles (degrees, counter-clockwise from three o'clock).
QPainterPath ringPart(double from, double to) {
    const QRectF outer(0, 0, 48, 48);
    const QRectF inner(9.5, 9.5, 29, 29);
    QPainterPath path;
    path.arcMoveTo(outer, from);
    path.arcTo(outer, from, to - from);
    path.arcTo(inner, to, from - to);
    path.closeSubpath();
    return path;
}
}  // namespace

SocialButtonColours socialButtonColours(const QString& providerId, bool dark) {
    if (providerId == QLatin1String("google")) {
        return dark ? SocialButtonColours{QColor(0x131314), QColor(0xE3E3E3), QColor(0x8E918F)}
                    : SocialButtonColours{Qt::white, QColor(0x1F1F1F), QColor(0x747775)};
    }
    if (providerId == QLatin1String("facebook")) return {QColor(0x1877F2), Qt::white, QColor(0x1877F2)};
    return dark ? SocialButtonColours{Qt::white, Qt::black, Qt::white} : SocialButtonColours{Qt::black, Qt::white, Qt::black};
}

void paintGoogleG(QPainter& painter, const QRectF& box) {
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width() / 48.0, box.height() / 48.0);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ringPart(40, 145), QColor(0xEA4335));
    QPainterPath blue = ringPart(-25, 0);
    blue.addRect(QRectF(24, 19.5, 24, 9));  // the bar of the G
    painter.fillPath(blue.simplified(), QColor(0x4285F4));
    painter.fillPath(ringPart(145, 215), QColor(0xFBBC05));
    painter.fillPath(ringPart(215, 335), QColor(0x34A853));
    painter.restore();
}

SocialButton::SocialButton(SocialProvider provider, QString label, std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent), provider_(std::move(provider)),
      colours_(socialButtonColours(provider_.id, Theme::of(parent).isDark())) {
    setText(label);
    setAccessibleName(label);
    setFont(labelFont());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setEnabled(bool(onPressed));
    if (onPressed) connect(this, &QAbstractButton::clicked, this, [run = std::move(onPressed)] { run(); });
}

QSize SocialButton::sizeHint() const {
    const int mark = provider_.id == QLatin1String("google") ? kGoogleMark : kIconSize;
    return {2 * kSidePadding + mark + kMarkGap + fontMetrics().horizontalAdvance(text()), kMinHeight};
}

QSize SocialButton::minimumSizeHint() const { return {2 * kSidePadding + kIconSize, kMinHeight}; }

void SocialButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor background = colours_.background;
    QColor ink = colours_.text;
    if (!isEnabled()) {
        background.setAlphaF(0.6f);
        ink.setAlphaF(0.5f);
    }
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = frame.height() / 2;
    painter.setPen(QPen(hasFocus() ? Theme::of(this).scheme.secondary : colours_.border, hasFocus() ? 2 : 1));
    painter.setBrush(background);
    painter.drawRoundedRect(frame, radius, radius);

    const bool google = provider_.id == QLatin1String("google");
    const int mark = google ? kGoogleMark : kIconSize;
    const QRectF markBox(kSidePadding, (height() - mark) / 2.0, mark, mark);
    if (google) {
        paintGoogleG(painter, markBox);
    } else {
        // The provider's icon in the text colour: its shape, filled with the ink.
        QPixmap tinted = provider_.icon.pixmap(QSize(mark, mark), devicePixelRatioF());
        if (!tinted.isNull()) {
            QPainter tint(&tinted);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(tinted.rect(), ink);
            tint.end();
            painter.drawPixmap(markBox.topLeft(), tinted);
        }
    }
    const int textLeft = kSidePadding + mark + kMarkGap;
    const QRect textBox(textLeft, 0, width() - textLeft - kSidePadding, height());
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
}

}  // namespace velto

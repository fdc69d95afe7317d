#pragma once
// The kit's tints: the colours of a chat, the channel colour, the brand and warm gradients, the
// loader's colours, a colour laid softly over the page surface, drop shadows and highlights, and
// the 17 colours members choose. All read the theme in effect at the given widget and keep no state.
#include "toolkit/src/theme.h"
#include <QColor>
#include <QLinearGradient>
#include <optional>

class QWidget;

namespace velto {

class VeltoBrand {
public:
    static std::optional<QColor> of(const QString& channelKey);
    static QColor fallback() { return QColor(0xFFD81B60); }
};

class VeltoColors {
public:
    static inline const QRgb gradient[3] = {0xFF9585F2, 0xFFD67FE6, 0xFFEDBB86};
    // The warm gradient of the composer's plus and send faces, from magenta to orange.
    static inline const QRgb warm[3] = {0xFFE0129F, 0xFFFF4F7A, 0xFFFF9A3D};
    // The loading page's spinner and the track it turns on.
    static inline const QRgb spinner = 0xFF8E44AD;
    static inline const QRgb spinnerTrack = 0xFFE8DEF8;
    // The brand gradient at that opacity, corner to corner over the box.
    static QLinearGradient soft(double opacity, const QRectF& box);
};

QColor veltoTint(const QWidget* context, const QColor& colour, double strength = 1.0);
QColor veltoTint(const Theme& theme, const QColor& colour, double strength = 1.0);

class VeltoTint {
public:
    static QColor fillOn(const Theme& theme, const QColor& colour);
    static QColor inkOn(const Theme& theme, const QColor& colour);
};

class VeltoFriendPalette {
public:
    static QColor of(std::optional<int> index, bool dark);
    static QColor inContext(const QWidget* context, std::optional<int> index);
};

struct VeltoChatLook {
    QString channelKey = "trusted";
    std::optional<QColor> theirColour;
    std::optional<QColor> theirSecond;
    QColor ownColour;

    QColor channelColour() const { return VeltoBrand::of(channelKey).value_or(VeltoBrand::fallback()); }
    QColor edge() const { return channelColour(); }
    QColor bar(const Theme& theme) const { return veltoTint(theme, channelColour(), 0.8); }
    QColor mine(const Theme& theme) const { return veltoTint(theme, ownColour, 1.0); }
    static QColor theirsPlain(const Theme& theme);
};

TextStyle veltoNameStyle(const TextStyle& style, std::optional<QColor> colour = std::nullopt);

class VeltoText {
public:
    static TextStyle title(const QWidget* context);
    static TextStyle body(const QWidget* context);
    static TextStyle label(const QWidget* context);
    static TextStyle captionOf(const QWidget* context);
};

// A drop shadow's colour at that opacity: the scheme's shadow, black where it has none.
QColor veltoShadow(const Theme& theme, double opacity);
// The light that falls on a raised surface's upper edge, at that opacity.
QColor veltoHighlight(double opacity);

// Blends a translucent colour over an opaque one.
QColor blendOver(const QColor& top, const QColor& bottom);

}  // namespace velto

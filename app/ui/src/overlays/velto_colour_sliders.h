#pragma once
// Two colour controls of the kit. VeltoColourSliders picks any colour with painted strips for
// hue, strength and lightness and a field for its six-digit code; it keeps no colour of its own
// but shows what its owner gives it and reports every change. VeltoColourSwatch is one round,
// labelled colour choice. Their code format (hex, parseHex) is also how contact colours are stored.
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QSlider;

namespace velto {

class WidgetTimer;

struct HslColour {
    double hue = 0;  // degrees
    double saturation = 0;
    double lightness = 0;
    double alpha = 1;
    QColor toColor() const;
    static HslColour of(const QColor& colour);
    bool operator==(const HslColour&) const = default;
};

class VeltoColourSliders : public QWidget {
    Q_OBJECT
public:
    // RRGGBB in upper case, without "#"; alpha is dropped.
    static QString hex(const QColor& colour);
    // "#abc", "aabbcc", " #AABBCC " and the like; none for anything else.
    static std::optional<QColor> parseHex(const QString& text);

    static constexpr double maxHue = 359.9;

    VeltoColourSliders(HslColour colour, std::function<void(HslColour)> onChanged, QWidget* parent = nullptr);

    // The owner's new colour. The code field keeps what the member typed while it still reads as
    // the same code.
    void setColour(HslColour colour);
    HslColour colour() const { return colour_; }
    QLineEdit* codeField() const { return code_; }

private:
    QSlider* strip(const QString& name, std::function<QVector<QColor>()> stops, int steps);
    void showColour();

    HslColour colour_;
    std::function<void(HslColour)> onChanged_;
    QSlider* hue_;
    QSlider* saturation_;
    QSlider* lightness_;
    QLineEdit* code_;
};

class VeltoColourSwatch : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString label;
        std::optional<QColor> colour{};  // none: the icon on the highest surface colour
        bool chosen = false;
        std::function<void()> onTap{};
        QString icon = "auto_awesome";
        std::optional<QColor> ring{};
        double size = 44;
    };
    explicit VeltoColourSwatch(Look look, QWidget* parent = nullptr);
    const Look& look() const { return look_; }
    // A new look or chosen state; size, fill and rings move to it over 150 ms.
    void setLook(Look look);
    void setChosen(bool chosen);
    // How far the drawn swatch is chosen, from 0 to 1, while it moves between its looks.
    double shownChosen() const { return drawn_.chosen; }
    double shownSize() const { return drawn_.size; }
    QColor shownFill() const { return drawn_.fill; }
    QSize sizeHint() const override;
    // Whether a colour counts as light, so the check mark on it is dark.
    static bool isLight(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Drawn {
        double size = 0;
        QColor fill;
        double chosen = 0;
    };
    Drawn target() const;

    Look look_;
    Drawn from_;
    Drawn drawn_;
    int elapsedMs_ = 0;
    WidgetTimer* timer_;
};

// WCAG 2 relative luminance of an sRGB colour.
double relativeLuminance(const QColor& colour);

}  // namespace velto

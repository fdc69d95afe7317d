#pragma once
// The overlay-text sheet: the member types a text to lay over a picture or a video, picks its
// colour and size, and chooses whether it sits on a box of that colour. The photo editor and
// the simple video editor open it to add a text and to change one; they draw the text themselves.
#include <QColor>
#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QString>
#include <QWidget>
#include <optional>

class QPlainTextEdit;
class QSlider;
class QVBoxLayout;

namespace velto {

class TextController;
class ToggleSwitch;

struct TextChoice {
    QString text;  // trimmed
    QColor colour;
    bool boxed = false;
    double size = 1.0;  // a factor of the base text size

    // Black on colours brighter than half (WCAG 2 luminance), white on the rest.
    static QColor onColor(const QColor& colour);
    // The colour of the letters.
    QColor ink() const { return boxed ? onColor(colour) : colour; }
    bool operator==(const TextChoice&) const = default;
};

class TextEntrySheet : public QWidget {
    Q_OBJECT
public:
    static const std::vector<QRgb>& colours();
    // The preview holds the size between these; the answer keeps the slider's own value.
    static constexpr double previewMin = 0.7, previewMax = 1.6;

    explicit TextEntrySheet(std::optional<TextChoice> start, QWidget* parent = nullptr);
    TextChoice current() const;
    QPlainTextEdit* field() const { return field_; }
    // The font size the preview draws its letters at.
    double previewSize() const;

private:
    QWidget* colourRow();
    void addControls(QVBoxLayout* column);
    void redraw();
    void finish(std::optional<TextChoice> answer);

    bool changing_;
    TextController* text_;
    QColor colour_;
    bool boxed_;
    double size_;
    double baseSize_;
    QPlainTextEdit* field_;
    QWidget* panel_;
    ToggleSwitch* boxedSwitch_;
    QSlider* sizeSlider_;
    std::vector<QWidget*> dots_;
};

// The new or changed text, or none when cancelled (or OK on an empty new text). Changing a text
// and clearing it answers a choice with empty text; "Remove" answers one with empty text, boxed
// off and size 1.
QCoro::Task<std::optional<TextChoice>> askForText(QWidget* context, std::optional<TextChoice> start = std::nullopt);

}  // namespace velto

Q_DECLARE_METATYPE(velto::TextChoice)

#pragma once
// The coloured boxes of the find-device page (the ringing, listening and session panels): a
// rounded fill with an optional border around the page's content, and the parts they and the
// page's other sections are built of.
#include <QColor>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace velto {

struct TextStyle;

// The icon beside a panel's heading, and the height of a panel's buttons.
inline constexpr int kPanelIcon = 24;
inline constexpr int kPanelButtonHeight = 44;

class FindPanel : public QWidget {
    Q_OBJECT
public:
    FindPanel(QColor fill, std::optional<QColor> border, double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    std::optional<QColor> border_;
    double radius_;
};

// Gives a flat text button (or a chip, with `fill`) the theme's ink, so it reads in light and dark.
void inkButton(QPushButton* button, QColor ink, std::optional<QColor> fill = std::nullopt);

// Words in the style that wrap at the width they are given.
QLabel* wrappedWords(const QString& text, const TextStyle& style, QWidget* parent);

}  // namespace velto

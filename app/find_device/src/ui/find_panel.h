#pragma once
// The coloured boxes of the find-device page (the ringing, listening and session panels): a
// rounded fill with an optional border around the page's content.
#include <QColor>
#include <QWidget>
#include <optional>

class QPushButton;

namespace velto {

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

}  // namespace velto

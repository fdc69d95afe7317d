#pragma once
// A list row: an optional leading element, a title, an optional subtitle below it and an optional
// trailing element, padded by the theme's row inset. Tapping anywhere on the row runs its action.
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

namespace velto {

struct ListRowParts {
    QWidget* leading = nullptr;
    QString title{};
    QString subtitle{};
    QWidget* subtitleWidget = nullptr;  // a subtitle of several parts, in place of the text
    QWidget* trailing = nullptr;
    std::function<void()> onTap{};
    int subtitleLines = 1;  // the subtitle is cut with an ellipsis after these lines
};

class ListRow : public QWidget {
    Q_OBJECT
public:
    explicit ListRow(ListRowParts parts, QWidget* parent = nullptr);
    QString title() const;
    QString subtitle() const;
    QLabel* titleLabel() const { return title_; }
    QWidget* subtitleWidget() const { return subtitle_; }
    void setOnTap(std::function<void()> onTap);
    bool takesTaps() const { return bool(onTap_); }
    // What a tap does: runs the row's action, while it is enabled.
    void tap();
    // Insets on the left and right, replacing the theme's.
    void setHorizontalPadding(int padding);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Enter or Space on a row that takes taps is a tap.
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> onTap_;
    QLabel* title_;
    QWidget* subtitle_ = nullptr;
};

}  // namespace velto

#pragma once
// A small badge on the top-end corner of a child: a dot, or a short label ("3", "99+") in the
// error colour. The bottom bar's counts and unread marks use it.
#include <QString>
#include <QWidget>
#include <optional>

namespace velto {

class Badge : public QWidget {
    Q_OBJECT
public:
    // No label: a plain dot. The badge shows while visible is set.
    Badge(QWidget* child, std::optional<QString> label = std::nullopt, QWidget* parent = nullptr);
    void setLabel(std::optional<QString> label);
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    std::optional<QString> label() const { return label_; }
    // A count as a badge text: "99+" above 99.
    static QString countText(int count);
    // The badge's own box, in this widget's coordinates.
    QRectF badgeRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* child_;
    std::optional<QString> label_;
    bool shown_ = true;
};

}  // namespace velto

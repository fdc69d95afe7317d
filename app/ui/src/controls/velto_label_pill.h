#pragma once
// A fully rounded text label in a colour, with an optional icon before the text, and its "On"
// form (VeltoOnOffPill), which takes no space at all when off.
#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

namespace velto {

class VeltoLabelPill : public QWidget {
    Q_OBJECT
public:
    VeltoLabelPill(QString label, QColor colour, std::optional<QColor> ink = std::nullopt,
                   std::optional<QString> icon = std::nullopt, QWidget* parent = nullptr);
    QString label() const { return label_; }
    QColor ink() const { return ink_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QColor colour_;
    QColor ink_;
    std::optional<QString> icon_;
};

class VeltoOnOffPill : public QWidget {
    Q_OBJECT
public:
    explicit VeltoOnOffPill(bool on, QWidget* parent = nullptr);
    VeltoLabelPill* pill() const { return pill_; }

private:
    VeltoLabelPill* pill_ = nullptr;
};

}  // namespace velto

#pragma once
// The member picks colours here: FriendColourCard gives one friend a colour (on their member
// page and the chat settings page), YourColourCard picks the member's own (on the settings
// page), which is published so that friends see it. Both are fold cards of 17 swatches and
// redraw whenever the colours change.
#include <QAbstractButton>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace velto {

class VeltoFolds;

// One round colour button of the cards: a 40-pixel disc with a ring while chosen, a check mark or
// a short label, dimmed when it takes no taps and is not chosen. The widget leaves room around
// the disc for the hover and press highlight, which reaches beyond it.
class ColourSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ColourSwatch(int slot, QString tooltip, bool selected, bool tappable, QString label, QWidget* parent = nullptr);
    int slot() const { return slot_; }
    bool selected() const { return selected_; }
    QSize sizeHint() const override { return {2 * highlightRadius, 2 * highlightRadius}; }
    // The colour of the check mark and the label over a fill: white over a dark fill, black
    // otherwise, a fill being dark when (L + 0.05)^2 <= 0.15 for its relative luminance L.
    static QColor markColour(const QColor& fill);
    // Drawn at full strength when it takes taps or is chosen, else dimmed.
    double opacity() const;

    static constexpr int diameter = 40;
    static constexpr int highlightRadius = 24;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF disc() const;
    int slot_;
    bool selected_;
    bool tappable_;
    bool hovered_ = false;
    QString label_;
};

class FriendColourCard : public QWidget {
    Q_OBJECT
public:
    // `open` wins over the remembered fold state when given.
    FriendColourCard(qint64 userId, VeltoFolds& folds, std::optional<bool> open = std::nullopt, QWidget* parent = nullptr);
    QCoro::Task<> pick(int slot);

private:
    void redraw();
    qint64 userId_;
    VeltoFolds& folds_;
    std::optional<bool> open_;
    QVBoxLayout* layout_;
};

class YourColourCard : public QWidget {
    Q_OBJECT
public:
    explicit YourColourCard(VeltoFolds& folds, std::optional<bool> open = std::nullopt, QWidget* parent = nullptr);
    QCoro::Task<> pick(int slot);

private:
    void redraw();
    VeltoFolds& folds_;
    std::optional<bool> open_;
    QVBoxLayout* layout_;
};

}  // namespace velto

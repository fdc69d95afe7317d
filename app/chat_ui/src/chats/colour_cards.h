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

// One round colour button of the cards.
class ColourSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ColourSwatch(int slot, QString tooltip, bool selected, bool tappable, QString label, QWidget* parent = nullptr);
    int slot() const { return slot_; }
    bool selected() const { return selected_; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int slot_;
    bool selected_;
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

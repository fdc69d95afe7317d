#pragma once
// The console's small controls: a row of choice chips (one chosen; Tab reaches each, Space
// chooses, and a screen reader hears it as checked) and the action buttons of the report page
// in their three looks.
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <vector>

class QButtonGroup;

namespace velto {

struct ChoiceChip {
    QString label;
    QString key;
};

class ChoiceChips : public QWidget {
    Q_OBJECT
public:
    ChoiceChips(std::vector<ChoiceChip> chips, QString chosen, QWidget* parent = nullptr);
    QString chosen() const { return chosen_; }
    void setChosen(const QString& key);
    QPushButton* chip(const QString& key) const;

signals:
    // The member chose another chip.
    void chosenChanged(const QString& key);

private:
    std::vector<ChoiceChip> chips_;
    std::vector<QPushButton*> buttons_;
    QString chosen_;
};

// A flat button that holds a row of its own (a picture and lines of words) and is as tall as
// that row needs at the width it is given, wrapped lines included.
class CardButton : public QPushButton {
    Q_OBJECT
public:
    explicit CardButton(QWidget* parent = nullptr);
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

enum class ActionLook { danger, tonal, outlined };

// A pill button with a leading icon: filled in the error colours (danger), on the secondary
// container (tonal), or outlined.
class ActionButton : public QPushButton {
    Q_OBJECT
public:
    ActionButton(ActionLook look, const QString& label, const QString& icon, QWidget* parent = nullptr);
};

}  // namespace velto

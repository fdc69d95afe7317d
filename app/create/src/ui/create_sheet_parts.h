#pragma once
// What the studio's sheets share: the row at the top of a sheet with its OK, the body that
// keeps that row in place over the scrolling rest, the labelled slider with its value text, the
// row of palette colours and the words field. Each shows what its sheet gives it and reports
// the member's changes; none keeps a value of its own.
#include "create/src/ui/create_palette.h"
#include "toolkit/src/text_controller.h"

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QColor;
class QLabel;
class QPlainTextEdit;
class QSlider;
class QToolButton;

namespace velto {

class VeltoColourSwatch;

// The size of the icons on the sheets and pages, and the gap between the chips of a sheet's row.
inline constexpr int createIconSize = 20;
inline constexpr int createChipGap = 4;

// Announces that the project a studio edits has changed, so open sheets show it or close when
// their clip or overlay went with it. The studio page owns one as its child.
class CreateProjectChanges : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed();
};

// Runs `follow` on `sheet` at every change the studio under `context` announces; nothing when
// the context is not a studio.
void followProjectChanges(const QWidget* context, QWidget* sheet, std::function<void()> follow);

class CreateSheetTop : public QWidget {
    Q_OBJECT
public:
    // The title, the sheet's own button when it has one, and OK, which closes the sheet.
    explicit CreateSheetTop(const QString& title, QWidget* trailing = nullptr, QWidget* parent = nullptr);
};

// The top pinned above a scrolling column of the other children, stretched to the full width.
QWidget* createSheetBody(QWidget* parent, QWidget* top, std::vector<QWidget*> children);

struct CreateSliderParts {
    QString label;
    double value = 0;
    double minimum = 0;
    double maximum = 1;
    QString valueText{};
    std::function<void(double)> onChanged{};  // called with each new value while dragging
    std::optional<int> steps{};  // none: continuous
};

// A label, a slider and the value text in one row. The slider shows the value clamped into its
// range; only the member's moves are reported, so the clamp never reaches the model.
class CreateSlider : public QWidget {
    Q_OBJECT
public:
    // A continuous slider moves by this share of its range at one arrow press.
    static constexpr int continuousTicks = 1000;

    explicit CreateSlider(CreateSliderParts parts, QWidget* parent = nullptr);
    // The model's value as it stands now, and its words.
    void present(double value, const QString& valueText);

    QSlider* slider() const { return slider_; }
    QString valueText() const;
    // The value the slider stands at (after the clamp and its steps).
    double shownValue() const;

private:
    int tickOf(double value) const;
    double valueOf(int tick) const;

    CreateSliderParts parts_;
    QSlider* slider_;
    QLabel* valueText_;
    bool presenting_ = false;
};

// The palette as round swatches with their names under them, in a row that scrolls sideways.
// A swatch is chosen only when its colour equals the current one exactly.
class CreateColourRow : public QWidget {
    Q_OBJECT
public:
    CreateColourRow(quint32 colour, std::function<void(quint32)> onChanged, QWidget* parent = nullptr);
    void present(quint32 colour);
    const std::vector<VeltoColourSwatch*>& swatches() const { return swatches_; }

private:
    std::vector<VeltoColourSwatch*> swatches_;
};

struct CreateWordsFieldParts {
    QString label;
    QString text;
    int minLines = 1;
    int maxLines = 1;
    std::optional<int> maxLength{};  // also shows the counter
    bool focusWhenEmpty = true;
    std::function<void(const QString&)> onChanged{};
};

// A labelled field of the member's words, a few lines high, with emoji presentation on what is
// typed. An empty field takes the keyboard focus as soon as its sheet is shown, unless its
// sheet chooses the field itself.
class CreateWordsField : public QWidget {
    Q_OBJECT
public:
    explicit CreateWordsField(CreateWordsFieldParts parts, QWidget* parent = nullptr);
    QPlainTextEdit* field() const { return field_; }
    TextController* controller() const { return controller_; }
    QString counterText() const;

private:
    void showCounter();

    CreateWordsFieldParts parts_;
    TextController* controller_;
    QPlainTextEdit* field_;
    QLabel* counter_ = nullptr;
};

// A line of small body text under a sheet's controls.
QLabel* createFootnote(const QString& text, QWidget* parent);
// A label over a row of controls.
QLabel* createRowLabel(const QString& text, QWidget* parent);
// A flat button showing only its icon, named for the screen reader and in its tooltip.
QToolButton* createIconButton(const QString& icon, const QString& name, const QColor& colour, QWidget* parent);

}  // namespace velto

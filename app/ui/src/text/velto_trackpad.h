#pragma once
// The on-screen trackpad that stands in for the keyboard and the mouse of a text field on a
// touch screen: a drag pad moves the caret by characters and lines, a selection mode turns the
// moves into a selection, arrow cells step and repeat while held, Undo and Redo work on a text
// history, and a row of buttons cuts, copies, pastes, selects all, types a space or a new line
// and deletes. It edits only through the field's controller, and hides the on-screen keyboard
// whenever it focuses the field. The reply editor, the notes editor's "Touch pad" switch and the
// select-text dialog use it.
#include "ui/src/text/trackpad_editor.h"
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QToolButton;

namespace velto {

class RoundIconButton;
class SelectionButton;
class TextController;
class TrackpadPad;
class VeltoTextHistory;
class WidgetTimer;

struct TrackpadOptions {
    VeltoTextHistory* history = nullptr;
    // Offers only what does not change the text (and no Undo or Redo).
    bool readOnly = false;
    std::function<void(const QString& text)> onChanged{};
    std::function<void()> onCopied{};
    // When given, a "Keyboard" button calls it.
    std::function<void()> onKeyboard{};
    std::function<bool()> acceptsOutsideSelection{};
    // Shown above Undo and Redo in the corner cells of the arrow block.
    QWidget* leading = nullptr;
    QWidget* trailing = nullptr;
    int padSize = 210;
};

class VeltoTrackpad : public QWidget {
    Q_OBJECT
public:
    // `field` is the text field (its focus) that the controller belongs to.
    VeltoTrackpad(TextController* controller, QWidget* field, TrackpadOptions options = {}, QWidget* parent = nullptr);
    ~VeltoTrackpad() override;

    TrackpadEditor& editor() { return editor_; }
    bool clipboardHasText() const { return clipboardHasText_; }

    // The pad's gestures, as the pad widget reports them.
    void padTapped();
    void padDragStarted() { editor_.startDrag(); }
    void padDragged(double dx, double dy) { editor_.drag(dx, dy); }
    // An arrow cell: a finger down steps once and repeats after a wait; lifting it stops.
    void pressArrow(TrackpadEditor::Arrow arrow);
    void releaseArrow();
    void selectionButtonTapped();
    void selectionButtonHeld();

    QCoro::Task<> copy(bool cut);
    QCoro::Task<> paste();
    void checkClipboard();

    // The repeat of a held arrow: its first step after this wait, then one every interval.
    static constexpr int repeatWaitMs = 400;
    static constexpr int repeatEveryMs = 80;

private:
    void buildPadColumn(QWidget* column);
    QWidget* buildArrowBlock();
    QWidget* buildCorner(QWidget* top, bool undo);
    void buildEditButtons(QWidget* row);
    QToolButton* editButton(const QString& label, const QPixmap& icon, bool highlighted, std::function<void()> action);
    void focusField();
    void refresh();
    void told();
    void typeText(const std::optional<QString>& text);
    QString copiedWords(bool cut, const QString& copied, bool nothingSelected) const;

    TextController* controller_;
    QPointer<QWidget> field_;
    TrackpadOptions options_;
    TrackpadEditor editor_;
    bool clipboardHasText_ = false;
    WidgetTimer* repeat_;
    TrackpadPad* pad_ = nullptr;
    SelectionButton* selectionButton_ = nullptr;
    QToolButton* cancel_ = nullptr;
    QToolButton* pasteButton_ = nullptr;
    RoundIconButton* undo_ = nullptr;
    RoundIconButton* redo_ = nullptr;
};

}  // namespace velto

#pragma once
// The editing rules of the cursor trackpad, apart from its buttons: moving the caret by
// characters and lines, selection mode with its anchor, typing and deleting whole user-perceived
// characters, and guarding the field's selection against moves that did not come from the
// trackpad. It writes only through the field's text controller; the field widget is asked for
// its layout when a line move needs it.
#include "toolkit/src/text_controller.h"
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace velto {

class TrackpadEditor : public QObject {
    Q_OBJECT
public:
    // Pad travel per character and per line, in logical pixels.
    static constexpr double pixelsPerCharacter = 9;
    static constexpr double pixelsPerLine = 105;

    TrackpadEditor(TextController* controller, QWidget* field, QObject* parent = nullptr);

    // Asked when something other than the trackpad moves the selection; without it such moves
    // are put back.
    std::function<bool()> acceptsOutsideSelection;
    // Focuses the field (and hides the on-screen keyboard) when it lacks the focus.
    std::function<void()> focusIfNeeded;

    TextController* controller() const { return controller_; }
    int caret() const;
    QString selected() const;
    bool isSelecting() const { return anchor_.has_value(); }

    void moveTo(int position);
    void startDrag() { restX_ = restY_ = 0; }
    void drag(double dx, double dy);
    enum class Arrow { left, right, up, down };
    void step(Arrow arrow);
    // Up (negative) or down by lines from a position; 0 or the end when there is no such line.
    int lineFrom(int position, int lines);

    void toggleSelect();
    void cancelSelect();
    void selectAll();
    void clearAnchor() { anchor_.reset(); }
    // Types the text over the selection, or deletes one user-perceived character (none); false
    // when nothing changed (a delete at the start).
    bool type(const std::optional<QString>& text);
    // Takes the selected range out of the text, leaving the caret at its start.
    void cutSelection();

    // Runs a write of the trackpad's own, which the guard does not take for an outside change.
    void mine(const std::function<void()>& write);
    // While set (a whole paste), every change counts as the trackpad's own.
    void setOwnChange(bool own) { own_ = own; }
    // After a write the trackpad did not make itself through mine(): take its value as seen.
    void takeCurrent() { last_ = controller_->value(); }

signals:
    void redraw();

private:
    void guard();
    int textLineFrom(int position, int lines) const;

    TextController* controller_;
    QPointer<QWidget> field_;
    std::optional<int> anchor_;
    std::optional<double> goalX_;
    std::optional<TextValue> last_;
    double restX_ = 0, restY_ = 0;
    bool own_ = false;
};

}  // namespace velto

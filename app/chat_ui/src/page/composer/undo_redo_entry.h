#pragma once
// The first row of the composer box's "Edit tools" menu: "Undo" and "Redo" side by side, each
// enabled while the text history can go that way. Tapping one leaves the menu open.
#include <QWidget>

namespace velto {

class UndoRedoHalf;
class VeltoTextHistory;

class UndoRedoEntry : public QWidget {
    Q_OBJECT
public:
    explicit UndoRedoEntry(VeltoTextHistory* history, QWidget* parent = nullptr);

    QWidget* undoButton() const;
    QWidget* redoButton() const;

private:
    void follow();

    VeltoTextHistory* history_;
    UndoRedoHalf* undo_;
    UndoRedoHalf* redo_;
};

}  // namespace velto

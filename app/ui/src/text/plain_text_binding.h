#pragma once
// Keeps a multi-line field (QPlainTextEdit) and a TextController in step both ways, as
// TextController::bind does for one-line fields: the member's edits run the controller's
// formatters, and whatever the controller holds (text and selection) shows in the field.
#include <QObject>

class QPlainTextEdit;

namespace velto {

class TextController;

class PlainTextBinding : public QObject {
    Q_OBJECT
public:
    // Owned by the field.
    static PlainTextBinding* bind(TextController* controller, QPlainTextEdit* field);

private:
    PlainTextBinding(TextController* controller, QPlainTextEdit* field);
    void show();
    void fieldEdited();
    void fieldMoved();

    TextController* controller_;
    QPlainTextEdit* field_;
    bool writing_ = false;
};

}  // namespace velto

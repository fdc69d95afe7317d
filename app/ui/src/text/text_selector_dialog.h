#pragma once
// The select-text dialog: a text shown read-only with a trackpad below it, so that a member on
// a touch screen can pick out part of it and copy it. The message menu's "Select text" opens it.
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace velto {

class TextController;
class VeltoTrackpad;

class TextSelectorDialog : public QWidget {
    Q_OBJECT
public:
    explicit TextSelectorDialog(const QString& text, QWidget* parent = nullptr);

    QPlainTextEdit* field() const { return field_; }
    VeltoTrackpad* trackpad() const { return trackpad_; }

private:
    void close();

    TextController* controller_;
    QPlainTextEdit* field_;
    VeltoTrackpad* trackpad_;
};

// Shows the dialog over the page of `context`; ends when it closes.
QCoro::Task<> showTextSelector(QWidget* context, QString text);

}  // namespace velto

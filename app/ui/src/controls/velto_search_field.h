#pragma once
// The kit's search field: the brand-gradient search icon, the text, and a "Clear" button while
// there is text, on a filled rounded field. Escape empties the text, and a second Escape takes
// the focus away from the field. VeltoEscape is the wrapper that gives Escape to a callback.
#include <QColor>
#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

namespace velto {

class TextController;
struct Theme;

// Runs the callback when Escape is pressed inside the child (not on key repeat); the wrapper
// itself never takes the focus.
class VeltoEscape : public QWidget {
    Q_OBJECT
public:
    VeltoEscape(std::function<void()> onEscape, QWidget* child, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> onEscape_;
};

class VeltoSearchField : public QWidget {
    Q_OBJECT
public:
    VeltoSearchField(TextController* controller, QString hint, QWidget* parent = nullptr);
    // The colour of the hint while the field is empty.
    static QColor placeholderInk(const Theme& theme);
    QLineEdit* input() const { return input_; }
    QToolButton* clearButton() const { return clear_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void escape();
    TextController* controller_;
    QWidget* box_;
    QLineEdit* input_;
    QToolButton* clear_;
};

}  // namespace velto

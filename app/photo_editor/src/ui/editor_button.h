#pragma once
// A button of the editor's dark bars: a white icon over its label, lit when it is the chosen
// one; announced as a button named by its label.
#include <QToolButton>
#include <functional>

namespace velto {

class EditorButton : public QToolButton {
    Q_OBJECT
public:
    EditorButton(const QString& icon, const QString& label, std::function<void()> onTap, QWidget* parent = nullptr,
                 int iconSize = 22);
    // A button that stays lit while chosen (a paint mode, a tune adjustment).
    void setChosen(bool chosen);
};

}  // namespace velto

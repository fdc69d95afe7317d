#pragma once
// The kit's gradient stadium button (PopButton) and its surface (PopSurface). The banner uses a
// small one for its action; pages use them for their main actions.
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

namespace velto {

class PopSurface : public QWidget {
    Q_OBJECT
public:
    PopSurface(QWidget* child, std::function<void()> onTap, double elevation, QWidget* parent = nullptr);
    bool isTappable() const { return bool(onTap_); }
    void setOnTap(std::function<void()> onTap);
    void tap() const {
        if (onTap_) onTap_();
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
    double elevation_;
};

struct PopButtonOptions {
    bool small = false;
    QString icon{};  // a glyph name of the icon font
    bool expand = false;
    bool busy = false;
};

class PopButton : public QWidget {
    Q_OBJECT
public:
    PopButton(QString label, std::function<void()> onTap, PopButtonOptions options = {}, QWidget* parent = nullptr);
    bool isActive() const { return active_; }
    QString label() const { return label_; }
    // Taps the button as a member would: nothing happens while it is not active.
    PopSurface* surface() const { return surface_; }

protected:
    // An active button is reached by Tab and pressed with Enter or Space.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString label_;
    bool active_;
    PopSurface* surface_;
};

}  // namespace velto

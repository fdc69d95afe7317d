#pragma once
// The black bar over the media viewer and the full-screen video: a white back button and a
// title of up to two lines (a bold line above a small dimmed one). Its spoken label is the
// title text. Back, Alt+Left and Escape close the page's route.
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

namespace velto {

class ElidedText;

class MediaTopBar : public QWidget {
    Q_OBJECT
public:
    explicit MediaTopBar(QWidget* page, QWidget* parent = nullptr);

    // `spoken` is what a screen reader says; `top` and `bottom` are shown, each left out when empty.
    void setTitle(const QString& spoken, const QString& top, const QString& bottom);
    QString spokenTitle() const { return accessibleName(); }
    QToolButton* backButton() const { return back_; }

private:
    QToolButton* back_;
    ElidedText* top_;
    QLabel* bottom_;
};

}  // namespace velto

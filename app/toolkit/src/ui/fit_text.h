#pragma once
// One line of text that shrinks its font until it fits its width (never grows beyond the font
// it was given). Counters and big numbers in narrow tiles use it.
#include <QString>
#include <QWidget>

namespace velto {

class FitText : public QWidget {
    Q_OBJECT
public:
    explicit FitText(QString text, QWidget* parent = nullptr);
    QString text() const { return text_; }
    void setText(QString text);
    void setColour(QColor colour);
    void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; update(); }
    // The font the text is drawn with at the current width.
    QFont fittedFont() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, fontMetrics().height()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

}  // namespace velto

#pragma once
// The chip under a bubble that shows one reaction: the emoji, the count over it once it was
// given twice or more, the member's own reactions marked in the primary colours. A tap gives
// one more; when the chip is shown again with a higher count, that count floats up over it
// and fades.
#include <QString>
#include <QWidget>
#include <functional>

namespace velto {

class WidgetTimer;

class ReactionChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int floatMs = 700;

    struct Parts {
        QString emoji;
        int count = 1;
        bool mine = false;
        std::function<void()> onTap{};
        std::function<void()> onLongPress{};
    };
    explicit ReactionChip(Parts parts, QWidget* parent = nullptr);

    // The chip shown again for the same reaction, maybe with another count.
    void showAgain(Parts parts);

    // The count floating over the chip now, or 0 while nothing floats.
    int floating() const;
    // The float's progress, 0 to 1, while it runs.
    double floatProgress() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void describe();
    QRectF chipRect() const;

    Parts parts_;
    int floatNumber_ = 0;
    qint64 floatStartedMs_ = 0;
    bool floatRunning_ = false;
    WidgetTimer* ticker_;
    WidgetTimer* hold_;
    bool held_ = false;
};

}  // namespace velto

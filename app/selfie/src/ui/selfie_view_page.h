#pragma once
// A received view-once selfie, shown while screen capture is held off; for an instant selfie
// swap the member's own picture stands beside it. The pictures live only in memory, and are
// gone from the device when the page closes.
#include <QByteArray>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QBoxLayout;

namespace velto {

class SelfieViewPage : public QWidget {
    Q_OBJECT
public:
    // How many times a selfie may be zoomed at most.
    static constexpr double mostZoom = 6;

    SelfieViewPage(QByteArray theirs, std::optional<QByteArray> yours, QWidget* parent = nullptr);
    ~SelfieViewPage() override;

    using QWidget::show;
    // Opens the page over `context`; completes when it is closed.
    static QCoro::Task<> show(QWidget* context, QByteArray theirs, std::optional<QByteArray> yours = std::nullopt);

    // Side by side on a screen wider than it is tall, else one above the other.
    static bool sideBySide(QSize screen) { return screen.width() > screen.height(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QBoxLayout* pictures_;
};

}  // namespace velto

#pragma once
// The media editor's busy layer: the page dimmed under a card with what is happening, its
// progress and, while an export runs, Stop. The page lays it over its body and shows it while
// it is busy.
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace velto {

class LinearProgress;

class EditBusyLayer : public QWidget {
    Q_OBJECT
public:
    explicit EditBusyLayer(QWidget* parent);

    // Shows the text over the page with its progress (none: running without a share), and Stop
    // when the work can be stopped; none hides the layer.
    void showBusy(const std::optional<QString>& text, std::optional<double> progress, bool stoppable);
    QPushButton* stopButton() const { return stop_; }

signals:
    void stopPressed();

private:
    QLabel* text_ = nullptr;
    LinearProgress* progress_ = nullptr;
    QPushButton* stop_ = nullptr;
};

}  // namespace velto

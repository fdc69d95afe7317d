#pragma once
// Buttons that stand side by side while their whole labels fit the row's width, and one under
// the other once they do not, so a narrow window cuts no label. Watches the row's resizes and
// turns the row's box layout; owned by the row.
//
//     auto* box = new QHBoxLayout(row);
//     ... add the buttons ...
//     new SideBySideWhileTheyFit(box, gap.m, gap.s, row);
#include <QObject>

class QBoxLayout;
class QWidget;

namespace velto {

class SideBySideWhileTheyFit : public QObject {
public:
    SideBySideWhileTheyFit(QBoxLayout* box, int sideGap, int stackedGap, QWidget* row);

    // Whether the whole labels of the row's widgets fit side by side in that width.
    static bool fitsSideBySide(const QBoxLayout* box, int sideGap, int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    QBoxLayout* box_;
    QWidget* row_;
    int sideGap_;
    int stackedGap_;
};

}  // namespace velto

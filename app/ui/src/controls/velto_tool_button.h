#pragma once
// The labelled tool button of the editors: an icon over a one-line small label, both in the
// secondary-text colour, at least 56 wide. Accessibility sees one button named by the label.
#include <QString>
#include <QWidget>
#include <functional>

namespace velto {

class VeltoToolButton : public QWidget {
    Q_OBJECT
public:
    VeltoToolButton(QString icon, QString label, std::function<void()> onTap, QWidget* parent = nullptr);
    QString label() const { return label_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString label_;
    std::function<void()> onTap_;
};

}  // namespace velto

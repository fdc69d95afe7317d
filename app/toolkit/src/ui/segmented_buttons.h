#pragma once
// A row of joined buttons of which one is chosen (a choice of two to five options). Tapping a
// segment chooses it and says selectedChanged(index).
#include <QStringList>
#include <QWidget>

class QPushButton;

namespace velto {

class SegmentedButtons : public QWidget {
    Q_OBJECT
public:
    SegmentedButtons(QStringList labels, int selected = 0, QWidget* parent = nullptr);
    int selected() const { return selected_; }
    void setSelected(int index);
    // Whether the chosen segment carries a check mark before its label (at first it does).
    void setShowsCheck(bool shows);
    QPushButton* segment(int index) const { return segments_.value(index); }
    QString label(int index) const { return labels_.value(index); }
    int count() const { return int(segments_.size()); }

signals:
    void selectedChanged(int index);

private:
    void restyle();
    QStringList labels_;
    QList<QPushButton*> segments_;
    int selected_;
    bool showsCheck_ = true;
};

}  // namespace velto

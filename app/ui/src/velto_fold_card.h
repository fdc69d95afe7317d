#pragma once
// A foldable card that remembers whether it was left open, per fold key, across app starts:
// a header (title, status line, round arrow) that toggles the body below it.
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace velto {

class VeltoFolds;

class VeltoFoldCard : public QWidget {
    Q_OBJECT
public:
    VeltoFoldCard(VeltoFolds& folds, QString foldKey, QString title, QString subtitle, QWidget* body,
                  std::optional<bool> open = std::nullopt, bool initiallyOpen = false, QWidget* parent = nullptr);

    bool isOpen() const { return open_; }
    QWidget* header() const { return header_; }
    void toggle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void redraw();

    VeltoFolds& folds_;
    QString foldKey_;
    bool open_;
    QWidget* header_;
    QLabel* subtitle_;
    QLabel* arrow_;
    QWidget* body_;
};

}  // namespace velto

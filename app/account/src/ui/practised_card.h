#pragma once
// The answer of a practice log-in on the sign-in page: whether the three typed things would log
// in, with "Try again".
#include <QWidget>
#include <functional>

class QLabel;

namespace velto {

class VeltoIcon;

enum class Practised { works, wrongPassword, otherAccount };

class PractisedCard : public QWidget {
    Q_OBJECT
public:
    PractisedCard(std::function<void()> tryAgain, QWidget* parent = nullptr);
    void setValue(Practised value);
    QString text() const;

private:
    VeltoIcon* icon_;
    QLabel* text_;
};

}  // namespace velto

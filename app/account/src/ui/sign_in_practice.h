#pragma once
// How a practice log-in ends on the sign-in page: the card that tells what the check found, and
// after one that works the page closing by itself when the count of seconds runs out, with
// "Continue" to close it at once and "Add another password".
#include "account/src/ui/practised_card.h"

#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;
class QWidget;

namespace velto {

class VeltoButton;
class WidgetTimer;

class SignInPractice : public QObject {
    Q_OBJECT
public:
    static constexpr int kClosesAfterSeconds = 10;

    explicit SignInPractice(QWidget* page);

    // The outcome card, hidden until a check ends; and the buttons shown once one worked.
    PractisedCard* buildCard(QWidget* parent);
    void buildButtons(QVBoxLayout* column, QWidget* parent);
    // Shows what the check found; one that works starts the count.
    void show(Practised outcome);
    // Nothing checked and no count running.
    void reset();
    // The card and buttons as the outcome and the count stand now.
    void refresh();

    bool closing() const { return practised_ == Practised::works; }
    int secondsLeft() const { return secondsLeft_; }

signals:
    void changed();
    // "Try again" on the card: the practice starts afresh.
    void triedAgain();

private:
    void startClosing();
    void stopClosing();
    QCoro::Task<> addAnotherPassword();

    QWidget* page_;
    std::optional<Practised> practised_;
    int secondsLeft_ = 0;
    WidgetTimer* countdown_;
    PractisedCard* card_ = nullptr;
    VeltoButton* continue_ = nullptr;
    VeltoButton* addPassword_ = nullptr;
};

}  // namespace velto

#pragma once
// Who is in the session, pinned above its contacts: the member and every person whose contacts
// arrived, by seat, each in their seat colour. Tapping another person hides their contacts from
// the lists, or shows them again; nothing is sent.
#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace velto {

class SessionController;

struct LegendEntry {
    bool isMe = false;
    QString name;
    int seat = 0;

    bool operator==(const LegendEntry&) const = default;
};

// The entries of the controller's legend, sorted by seat.
QList<LegendEntry> legendEntries(const SessionController& controller);

// One person of the legend: a dot filled while shown and hollow while hidden, and the label,
// faded and struck through while hidden. The member's own entry takes no taps.
class LegendPerson : public QAbstractButton {
    Q_OBJECT
public:
    LegendPerson(QString label, QColor colour, bool hidden, bool tappable, QWidget* parent = nullptr);
    bool contactsHidden() const { return hidden_; }
    void setContactsHidden(bool hidden);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
    bool hidden_;
};

class SessionPeopleLegend : public QWidget {
    Q_OBJECT
public:
    explicit SessionPeopleLegend(SessionController* controller, QWidget* parent = nullptr);
    void setController(SessionController* controller);
    QList<LegendPerson*> people() const;

private:
    void redraw();

    QPointer<SessionController> controller_;
    QList<QMetaObject::Connection> listening_;
};

}  // namespace velto

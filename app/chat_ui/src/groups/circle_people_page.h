#pragma once
// The people of one circle: "Add people" picks friends not in it yet, each row's close button
// takes that person off, and a tap on a person closes the page with their user id. Nobody is
// told about either change.
#include "chat_ui/src/groups/circle_members.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>


namespace velto {

class BlockedMembers;
class KeyedRowList;
class PageFrame;
class VeltoButton;
class VeltoCircles;

class CirclePeoplePage : public QWidget {
    Q_OBJECT
public:
    struct Services {
        VeltoCircles& circles;
        BlockedMembers& blocked;
        const CircleMembers& members;
    };

    CirclePeoplePage(Services services, qint64 circleId, QWidget* parent = nullptr);

    bool busy() const { return busy_; }
    QStringList shownPeople() const;
    QCoro::Task<> add();
    QCoro::Task<> takeOff(qint64 userId);

private:
    struct Person {
        qint64 userId;
        QString label;
        std::optional<QColor> colour;
        QString key{};  // the row's key in the list: who, and what their row shows
    };
    void redraw();
    std::optional<QColor> colourOf(qint64 userId) const;
    QWidget* personRow(const Person& person, QWidget* parent);
    QCoro::Task<> run(std::function<QCoro::Task<>()> action, QString done = {});
    void setBusy(bool busy);

    Services services_;
    qint64 circleId_;
    bool busy_ = false;
    PageFrame* frame_;
    VeltoButton* addButton_;
    KeyedRowList* rows_;
    QStringList shown_;
};

}  // namespace velto

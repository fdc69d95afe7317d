#pragma once
// The people picker as a full page: the title with the action button counting the ticks, the
// search field, the extra actions, and the rows as a list over a model. peoplePickerList gives
// other screens the same list to embed; pickPeople pushes the page and answers the picked rows.
#include "zavevid/src/ui/pick_list_model.h"

#include <QWidget>
#include <functional>

class QLabel;
class QListView;
class QPushButton;

namespace velto {

struct PickPageParts {
    QString title;
    QString action;
    QString empty = QStringLiteral("Nobody to pick yet.");
    QString searchHint = QStringLiteral("Search by name or pin");
    std::vector<PickExtra> extras{};
};

// The rows of a picker with its empty text ("Nobody matches …" while searching); a tap ticks,
// or in a single picker calls onPick with the row.
class PeoplePickerList : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;

    PeoplePickerList(PeoplePicker& picker, QString emptyText, std::function<void(const PickRow&)> onPick,
                     QWidget* parent = nullptr);
    QListView* view() const { return view_; }
    QLabel* emptyLabel() const { return empty_; }
    // The option lines standing over their rows, shown ones only, top to bottom.
    QWidgetList optionLines() const;
    void setEmptyText(QString text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void activate(int index);
    void placeOptionLines();

    PeoplePicker& picker_;
    PickListModel model_;
    QString emptyText_;
    std::function<void(const PickRow&)> onPick_;
    QListView* view_ = nullptr;
    QLabel* empty_ = nullptr;
};

class PeoplePickerPage : public QWidget {
    Q_OBJECT
public:
    // The page owns the picker.
    PeoplePickerPage(PeoplePicker* picker, PickPageParts parts, QWidget* parent = nullptr);
    PeoplePicker& picker() const { return *picker_; }
    QPushButton* actionButton() const { return action_; }
    PeoplePickerList* list() const { return list_; }

private:
    void updateAction();
    void close(const QList<PickRow>& rows);
    QCoro::Task<> runExtra(PickExtra extra);

    PeoplePicker* picker_;
    PickPageParts parts_;
    QPushButton* action_ = nullptr;
    PeoplePickerList* list_ = nullptr;
};

struct PickPeopleOptions {
    QString empty = QStringLiteral("Nobody to pick yet.");
    std::vector<PickExtra> extras{};
    QSet<QString> initial{};
    QString searchHint = QStringLiteral("Search by name or pin");
    bool single = false;
    // The initial ticks are a suggestion the action may take as they stand (a send to the ticked
    // Feed), not a set being edited, which needs a change before it can be confirmed.
    bool takesInitial = false;
};

// None when the page was left without an answer.
QCoro::Task<std::optional<QList<PickRow>>> pickPeople(QWidget* context, QString action, QList<PickRow> rows,
                                                      QString title, PickPeopleOptions options = {});

}  // namespace velto

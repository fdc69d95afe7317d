#pragma once
// The quick-actions buttons of the chats list's person rows. The rows are painted, so each
// button is a widget of the page over the list, laid on the trailing part of its row while the
// whole row is in sight, and made again only when what it shows (the person, their name, the
// unseen count) changed. They stand on the page rather than in the list, where a screen reader
// sees only the rows. The row delegate asks which rows carry one: their badge is on the button.
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <map>
#include <optional>

class QListView;
class QWidget;

namespace velto {

class ChatsListModel;
class ChatsRowDelegate;
struct RowPerson;

class ChatsRowQuickActions : public QObject {
    Q_OBJECT
public:
    // The buttons are children of `layer`, a widget that holds the view.
    ChatsRowQuickActions(QListView* view, QWidget* layer, const ChatsListModel& model, const ChatsRowDelegate& rows);
    ~ChatsRowQuickActions() override;

    // The size of the button on that row, none when it has none.
    std::optional<QSize> buttonOn(int row) const;
    // The person of a row that offers their quick actions: a one-to-one chat or one of its
    // threads, with someone other than the member.
    std::optional<RowPerson> personOf(int row) const;
    // Lays the buttons on the rows in sight.
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shown {
        QPointer<QWidget> button;
        qint64 userId = 0;
        QString name;
        int unseen = 0;
        int size = 0;
        int row = -1;
    };

    static void drop(Shown& shown);

    QListView* view_;
    QWidget* layer_;
    const ChatsListModel& model_;
    const ChatsRowDelegate& rows_;
    std::map<QString, Shown> shown_;  // by the row's identity, which survives moves
};

}  // namespace velto

#pragma once
// The page on which the owner shares a note: who has it and in which role, "Add a person" (a
// person picked, a role asked, the person told by chat), and each member's menu that switches
// the role or stops sharing. It follows the store while it is shown.
#include "notes/src/models/note.h"
#include "ui/src/page_frame.h"

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace velto {

class ElidedText;
class KeyedRowList;
class Notes;
class VeltoButton;

class ShareNotePage : public PageFrame {
    Q_OBJECT
public:
    ShareNotePage(QString id, Notes& notes, QWidget* parent = nullptr);
    ~ShareNotePage() override;
    // Ends when the page has closed.
    static QCoro::Task<> open(QWidget* context, QString id);
    static QCoro::Task<> open(QWidget* context, QString id, Notes& notes);

    bool busy() const { return busy_; }
    VeltoButton* addButton() const { return add_; }
    // "Add a person": the picker, the role, the share and the chat text.
    QCoro::Task<> addPerson();
    // The member's menu: the other role, or stop sharing.
    QCoro::Task<> memberMenu(NoteMember member);

private:
    void redraw();
    void setBusy(bool busy);
    // Busy while the action runs; then its sentence, or `done` when it has none.
    QCoro::Task<> run(std::function<QCoro::Task<std::optional<QString>>()> action, QString done);
    QCoro::Task<> tell(qint64 personId, QString role);

    QString id_;
    Notes& notes_;
    bool busy_ = false;
    VeltoButton* add_ = nullptr;
    ElidedText* noteTitle_ = nullptr;
    QLabel* explain_ = nullptr;
    QLabel* nobody_ = nullptr;
    KeyedRowList* members_ = nullptr;
    QWidget* membersCard_ = nullptr;
    QWidget* spinner_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
};

}  // namespace velto

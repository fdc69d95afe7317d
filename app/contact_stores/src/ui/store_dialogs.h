#pragma once
// The shared steps of every store page: long store work under a progress dialog, the danger
// confirmation, the store picker, and the one sentence a banner shows for any failure.
#include "contact_stores/src/contact_stores.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/while_working.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QHBoxLayout;

namespace velto {

struct Theme;

// The ready sentence of a store, place, contacts or service failure; any other error's text.
QString problemOf(std::exception_ptr error);

// What the copy dialog answers: whether people already in the target are left out, and the
// target.
struct CopyChoice {
    bool skipKnown;
    ContactStore to;
};

// The body of the copy dialog: the words, the target drop-down, the cloud's note and the switch.
// The choice starts at `first` with people already there left out.
class CopyDialogBody : public QWidget {
    Q_OBJECT
public:
    CopyDialogBody(std::optional<int> count, const ContactStore& from, QList<ContactStore> targets, int first,
                   QWidget* parent = nullptr);
    CopyChoice choice() const { return {skipKnown_, targets_[chosen_]}; }

private:
    QHBoxLayout* skipKnownRow(const Theme& theme);
    void showChosen();

    QList<ContactStore> targets_;
    int chosen_;
    bool skipKnown_ = true;
    QWidget* cloudNote_ = nullptr;
};

// The stores that can receive a copy from `from`, in the order of `all`; the first choice among
// them is `to` when it is one of them, else the first.
struct CopyTargets {
    QList<ContactStore> offered;
    int first = 0;
};
CopyTargets copyTargetsOf(const QList<ContactStore>& all, const ContactStore& from, const ContactStores& stores,
                          const std::optional<ContactStore>& to);

// Asks where to copy `count` people of `from` (none: everyone there). With no store to copy to
// it says so in the banner and gives none; a cancelled dialog gives none.
QCoro::Task<std::optional<CopyChoice>> askCopyTarget(const QWidget* context, std::optional<int> count,
                                                     ContactStore from, ContactStores& stores,
                                                     std::optional<ContactStore> to);

// The copy dialog over `targets` (at least one); none when it is cancelled or dismissed.
QCoro::Task<std::optional<CopyChoice>> showCopyDialog(const QWidget* context, std::optional<int> count,
                                                      ContactStore from, CopyTargets targets);

// `people` none: everyone of the source; `to`: the target offered first.
struct CopyRequest {
    std::optional<QList<ContactEntry>> people{};
    std::optional<ContactStore> to{};
};

// Asks for the target, copies under the progress dialog and says the outcome in the banner.
// True when at least one contact was copied.
QCoro::Task<bool> copyWithDialogs(const QWidget* context, ContactStore from, ContactStores& stores,
                                  CopyRequest request = {});

// The share shown for `done` of `total`, rounded to the nearest whole percent; none for a total
// of 0 or less.
std::optional<WorkProgress> progressOf(int done, int total);

// Runs `work` under a dialog that cannot be dismissed, with the title and a bar that fills as
// the work reports (done, total); the dialog closes when the work ends, and its value or its
// failure passes through.
template <typename T>
QCoro::Task<T> withProgress(const QWidget* context, QString title,
                            std::function<QCoro::Task<T>(ContactStores::Progress)> work) {
    auto progress = std::make_shared<WorkProgressSource>();
    // The dialog shows a share's text in place of its title, so every share carries the title.
    ContactStores::Progress report = [weak = std::weak_ptr<WorkProgressSource>(progress), title](int done, int total) {
        const std::shared_ptr<WorkProgressSource> source = weak.lock();
        std::optional<WorkProgress> share = progressOf(done, total);
        if (!source || !share) return;
        share->text = title;
        source->setValue(share);
    };
    // Named, not temporaries of the co_await: g++ 12 destroys those twice.
    std::function<QCoro::Task<T>()> job = [work, report] { return work(report); };
    auto working = whileWorking<T>(context, std::move(title), std::move(job), QString(), progress.get());
    co_return co_await std::move(working);
}

// True when the member confirmed the destructive step.
QCoro::Task<bool> confirmDanger(const QWidget* context, QString confirmLabel, QString words, QString title);

// A sheet of every store but `except`; the chosen one, or none.
QCoro::Task<std::optional<ContactStore>> askStore(const QWidget* context, ContactStore except, ContactStores& stores,
                                                  QString title);

// The picker's sheet: one row per store, its value the store's place in the list.
ShowMenuSheet storeSheet(const QList<ContactStore>& stores, QString title);

// The icon name a store is drawn with.
QString iconNameOf(const ContactStore& store);

}  // namespace velto

#pragma once
// The account's passwords: one card per password with its hint and when and from where it was
// added and changed. The service keeps each only as a one-way code, so a password can be shown
// or edited on this page only once the member has typed it here; a forgotten one can be deleted
// once enough of the others are typed. The page also sets how many passwords a new device must
// give, and adds passwords. Typed passwords live only in the open page's memory.
#include "account/src/services/account_password.h"
#include "account/src/services/security_api.h"
#include "ui/src/page_frame.h"

#include <QList>
#include <QSet>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

namespace velto {

class VeltoAccount;
class VeltoButton;

class PasswordsPage : public PageFrame {
    Q_OBJECT
public:
    // What a page can open with when it is already known (the screenshot gallery); without it
    // the page reads the list when it opens.
    struct Loaded {
        QList<AccountPassword> passwords;
        SecuritySettings settings;
    };

    explicit PasswordsPage(VeltoAccount& account, std::optional<Loaded> loaded = std::nullopt, QWidget* parent = nullptr);

    bool isTyped(qint64 id) const;
    bool isShowing(qint64 id) const;
    bool isBusy() const { return busy_; }
    bool showsAll() const { return showAll_; }
    VeltoButton* addButton() const { return add_; }

private:
    QString token() const;
    std::optional<QString> typedText(qint64 id) const;
    void remember(qint64 id, const QString& text);
    void forget(qint64 id);
    int typedOthers(qint64 id) const;
    void run(const QString& area, std::function<QCoro::Task<>()> work);
    void setBusy(bool busy);
    void banner(const QString& text);

    QCoro::Task<> read();
    void render();
    QWidget* buildList(QWidget* parent);
    QWidget* buildShowAll(QWidget* parent);
    QWidget* buildCard(const AccountPassword& password, int count, QWidget* parent);
    QWidget* buildNewDeviceCard(int count, QWidget* parent);

    QCoro::Task<bool> guess(AccountPassword password);
    QCoro::Task<> eye(AccountPassword password);
    QCoro::Task<> edit(AccountPassword password, bool canDelete);
    QCoro::Task<> deleteUnknown(AccountPassword password, int count);
    QCoro::Task<> setNeeded(int count);
    QCoro::Task<> add();

    VeltoAccount& account_;
    SecurityApi security_;
    std::optional<QList<AccountPassword>> passwords_;
    std::optional<SecuritySettings> settings_;
    std::optional<QString> error_;
    bool busy_ = false;
    // The texts the service confirmed, by password id, in the order they were typed.
    std::vector<std::pair<qint64, QString>> typed_;
    bool showAll_ = false;
    QSet<qint64> shown_;
    QWidget* list_ = nullptr;
    VeltoButton* add_ = nullptr;
};

}  // namespace velto

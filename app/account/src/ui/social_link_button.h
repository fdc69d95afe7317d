#pragma once
// One provider's links on the own profile page: a button per linked outside account of that
// provider (pressing it unlinks it, after a question) and the provider's button that links
// another. Shows nothing while the account has no device token. Its owner lists one per entry
// of SocialProvider::available(), which is empty on this platform.
#include "account/src/services/social_login.h"
#include "account/src/services/social_provider.h"

#include <QWidget>
#include <qcoro/qcorotask.h>
#include <vector>

class QVBoxLayout;

namespace velto {

class AccountService;
class VeltoAccount;

class SocialLinkButton : public QWidget {
    Q_OBJECT
public:
    SocialLinkButton(VeltoAccount& account, SocialProvider provider, QWidget* parent = nullptr);

    const std::vector<LinkedSocial>& links() const { return links_; }
    bool isBusy() const { return busy_; }

    // "Link your Apple ID", "Link another Google account".
    static QString linkLabel(const SocialProvider& provider, bool another);

private:
    void rebuild();
    void setBusy(bool busy);
    QCoro::Task<> load();
    QCoro::Task<> link();
    QCoro::Task<> unlink(LinkedSocial chosen);
    QString token() const;

    VeltoAccount& account_;
    SocialProvider provider_;
    std::vector<LinkedSocial> links_;
    bool busy_ = false;
    QVBoxLayout* column_;
};

}  // namespace velto

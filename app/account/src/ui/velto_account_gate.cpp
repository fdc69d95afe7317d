#include "account/src/ui/velto_account_gate.h"

#include "account/src/services/velto_account.h"
#include "account/src/ui/account_welcome_page.h"
#include "toolkit/src/ui/gate_page.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/page_frame.h"

#include <QVBoxLayout>
#include <memory>

namespace velto {

VeltoAccountGate::VeltoAccountGate(VeltoAccount& account, Content content, QWidget* parent)
    : QWidget(parent), account_(account), content_(std::move(content)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&account_, &VeltoAccount::changed, this, &VeltoAccountGate::choose);
    // The one wait for the stored account; a failed load leaves the member signed out alike.
    // It starts before the first choice: a load that ends at once shows its page straight away,
    // with no loading page made for nothing.
    startOwnedTask(this, QStringLiteral("account gate"), [this]() -> QCoro::Task<> {
        auto ensuring = attempt(guarded(this, account_.ensure()));
        co_await ensuring;
        ready_ = true;
        choose();
    });
    if (!ready_) choose();
}

ValueNotifier<bool>& VeltoAccountGate::open() {
    static ValueNotifier<bool> flag(false);
    return flag;
}

QCoro::Task<> VeltoAccountGate::whenOpen() {
    if (open().value()) co_return;
    auto done = std::make_shared<Completion<>>();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&open(), &Listenable::changed, [done, connection] {
        if (!open().value()) return;
        QObject::disconnect(*connection);
        done->complete();
    });
    auto waiting = done->wait();
    co_await waiting;
}

QWidget* VeltoAccountGate::shown() const { return shown_; }
AccountWelcomePage* VeltoAccountGate::welcomePage() const { return welcome_; }
PageFrame* VeltoAccountGate::loadingPage() const { return loading_; }
QWidget* VeltoAccountGate::signedInChild() const { return child_; }

void VeltoAccountGate::choose() {
    // Signed in comes first: a member signed in before the load ended sees the app at once.
    if (account_.signedIn()) {
        publish(true);
        if (!child_) child_ = content_.signedIn(this);
        show(child_);
        return;
    }
    publish(false);
    if (child_) {
        child_->hide();
        child_->deleteLater();  // a log-out often starts inside the app's own press
        child_ = nullptr;
    }
    if (!ready_) {
        if (!loading_) {
            loading_ = new PageFrame({}, this);
            loading_->showLoading(content_.title);
        }
        show(loading_);
        return;
    }
    if (!welcome_) welcome_ = new AccountWelcomePage(account_, {content_.title, content_.icon, content_.line}, this);
    welcome_->showAccount();
    show(welcome_);
}

void VeltoAccountGate::show(QWidget* page) { showGatePage(this, shown_, child_, page); }

void VeltoAccountGate::publish(bool value) {
    toPublish_ = value;
    if (publishing_ || value == open().value()) return;
    publishing_ = true;
    Deferred::afterThisFrame(guardedCallback(this, [this] {
        publishing_ = false;
        open().setValue(toPublish_);
    }));
}

}  // namespace velto

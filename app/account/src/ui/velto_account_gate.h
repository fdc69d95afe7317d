#pragma once
// The root screen's first page: waits for the stored account to load, shows the welcome page
// while nobody is signed in, and the signed-in app as soon as the account reports a member. It
// makes no service call of its own; it follows the account's change notices. `open()` tells the
// rest of the app, one frame after the screen changed, whether the signed-in app is on screen.
#include "toolkit_core/src/listenable.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

class AccountWelcomePage;
class PageFrame;
class VeltoAccount;

class VeltoAccountGate : public QWidget {
    Q_OBJECT
public:
    struct Content {
        // Makes the signed-in app under the parent it is handed; the gate calls it once per
        // sign-in and keeps what it made until the member signs out.
        std::function<QWidget*(QWidget* parent)> signedIn;
        QString title;  // the welcome title, also the loading page's word
        QString icon;   // the welcome icon's name
        QString line;   // the welcome line under the title
    };

    VeltoAccountGate(VeltoAccount& account, Content content, QWidget* parent = nullptr);

    // True while a gate shows the signed-in app; changes one frame after the gate did.
    static ValueNotifier<bool>& open();
    // Completes at once while open, else at the first change to open.
    static QCoro::Task<> whenOpen();

    // What the gate shows now: the loading page, the welcome page or the signed-in app.
    QWidget* shown() const;
    AccountWelcomePage* welcomePage() const;
    PageFrame* loadingPage() const;
    QWidget* signedInChild() const;

private:
    void choose();
    void show(QWidget* page);
    void publish(bool value);

    VeltoAccount& account_;
    Content content_;
    bool ready_ = false;
    bool publishing_ = false;
    bool toPublish_ = false;
    QPointer<QWidget> shown_;
    QPointer<PageFrame> loading_;
    QPointer<AccountWelcomePage> welcome_;
    QPointer<QWidget> child_;
};

}  // namespace velto

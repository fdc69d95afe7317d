#pragma once
// The last page after a sign-up: how friends add the new member (the public pin, shown as soon
// as the service has given one, and its QR code), and the rule that the login number and handle
// stay secret. "Start using Velto One", or back, closes it.
#include "toolkit_core/src/hooks.h"
#include "ui/src/page_frame.h"

#include <QStringList>
#include <functional>
#include <memory>

class QLabel;

namespace velto {

class PageRoute;
class VeltoButton;
class VeltoPins;

class AfterSignUpPage : public PageFrame {
    Q_OBJECT
public:
    // Hook slot: shows the QR page of the first public pin. Empty until start-up fills it;
    // while empty there is no "Show my QR code".
    struct Hooks {
        std::function<void(QWidget* context)> showMyPinQr;
        VELTO_HOOK_FIELDS(showMyPinQr)
    };
    static inline Hooks hooks;

    static inline const QStringList rules{
        QStringLiteral("Keep your login number and handle secret."),
        QStringLiteral("Anyone logging in needs all three: number, handle and password."),
        QStringLiteral("Give out your public pin instead."),
    };

    explicit AfterSignUpPage(VeltoPins& pins, QWidget* parent = nullptr);

    static std::unique_ptr<PageRoute> route(VeltoPins& pins);

    // The pin as shown; empty while the account has none.
    QString shownPin() const;
    VeltoButton* startButton() const { return start_; }

private:
    QWidget* buildCard(QWidget* parent);
    void showPins();

    VeltoPins& pins_;
    QLabel* pinLabel_ = nullptr;
    QLabel* pin_ = nullptr;
    VeltoButton* start_ = nullptr;
};

}  // namespace velto

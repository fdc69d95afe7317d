#include "zavevid/src/ui/location_share_tile.h"

#include "account/src/services/mutual_locations.h"
#include "api_client/src/api_client.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

QCoro::Task<std::optional<QString>> runLocationAction(QObject* owner, MutualLocations& locations, qint64 userId, bool agree,
                                                      QString name, QString success) {
    QPointer<QObject> alive(owner);
    QString said = success;
    try {
        if (agree) {
            auto agreeing = locations.agree(userId, owner, name);
            const std::optional<QString> answer = co_await agreeing;
            if (answer) said = *answer;
        } else {
            auto stopping = locations.stop(userId);
            co_await stopping;
        }
    } catch (const ApiException& failure) {
        said = failure.message;
    } catch (const std::exception&) {
        said = QStringLiteral("Could not reach the service.");
    }
    if (!alive) co_return std::nullopt;
    co_return said;
}

LocationShareTile::LocationShareTile(MutualLocations& locations, qint64 userId, QString name, QWidget* parent)
    : QWidget(parent), locations_(locations), userId_(userId), name_(std::move(name)) {
    const Theme& theme = Theme::of(parent);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    auto* icon = new QLabel(this);
    icon->setPixmap(VeltoIcons::pixmap(QStringLiteral("location_on"), 24, theme.scheme.primary));
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Share location both ways"), this);
    theme.text.titleSmall.applyTo(title);
    words->addWidget(title);
    subtitle_ = new QLabel(this);
    subtitle_->setTextFormat(Qt::PlainText);  // names the friend
    subtitle_->setWordWrap(true);
    words->addWidget(subtitle_);
    line->addLayout(words, 1);
    actions_ = new QWidget(this);
    new QHBoxLayout(actions_);
    actions_->layout()->setContentsMargins({});
    line->addWidget(actions_, 0, Qt::AlignVCenter);
    connect(&locations_, &MutualLocations::changed, this, &LocationShareTile::redraw);
    if (!locations_.loaded()) startTask(QStringLiteral("location tile"), [](MutualLocations& held) -> QCoro::Task<> {
        auto loading = held.load();
        co_await loading;
    }(locations_));
    redraw();
}

QString LocationShareTile::subtitle() const { return subtitle_->text(); }
QString LocationShareTile::actionLabel() const { return busy_ ? QString() : actionLabel_; }

void LocationShareTile::redraw() {
    const bool both = locations_.sharing().contains(userId_);
    const bool askingMe = locations_.askedBy().contains(userId_);
    const bool askedByMe = locations_.asked().contains(userId_);
    if (both) {
        subtitle_->setText(QStringLiteral("You and ") + name_ + QStringLiteral(" see each other's location."));
        actionLabel_ = QStringLiteral("Stop");
    } else if (askingMe) {
        subtitle_->setText(name_ + QStringLiteral(" asks to share locations both ways."));
        actionLabel_ = QStringLiteral("Share both ways");
    } else if (askedByMe) {
        subtitle_->setText(QStringLiteral("Asked. Waiting for ") + name_ + QStringLiteral(" to say yes."));
        actionLabel_ = QStringLiteral("Cancel");
    } else {
        subtitle_->setText(QStringLiteral("Ask ") + name_ + QStringLiteral(" to share locations: you would each see the other's."));
        actionLabel_ = QStringLiteral("Ask");
    }
    // A change about other members leaves the buttons as they are, with their focus.
    const bool withMap = both && bool(hooks.openLocation);
    const bool filled = both || askingMe;
    const Shown shown{busy_, withMap, filled, actionLabel_};
    if (shown_ && *shown_ == shown) return;
    shown_ = shown;
    // The pressed button may be among the old ones: they go once its press is over.
    QLayout* layout = actions_->layout();
    while (QLayoutItem* old = layout->takeAt(0)) {
        if (QWidget* widget = old->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete old;
    }
    if (busy_) {
        auto* dot = new BusySpinner(18, 2, Theme::of(this).scheme.primary, actions_);
        dot->setAccessibleName(QStringLiteral("Working"));
        layout->addWidget(dot);
        return;
    }
    if (withMap) {
        auto* map = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("View map"), {}, actions_);
        connect(map, &QPushButton::clicked, this, [this] { hooks.openLocation(this, userId_); });
        layout->addWidget(map);
    }
    auto* action = new VeltoButton(filled ? VeltoButton::Kind::filled : VeltoButton::Kind::outlined, actionLabel_, {}, actions_);
    connect(action, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("location tile"), [this] { return act(); });
    });
    layout->addWidget(action);
}

QCoro::Task<> LocationShareTile::act() {
    if (busy_) co_return;
    const bool both = locations_.sharing().contains(userId_);
    const bool askingMe = locations_.askedBy().contains(userId_);
    const bool askedByMe = locations_.asked().contains(userId_);
    if (both) {
        VeltoConfirmParts parts;
        parts.destructive = true;
        parts.icon = QStringLiteral("location_off");
        parts.words = QStringLiteral("You both stop seeing each other's location. Either of you can ask again from the other's profile.");
        parts.confirmLabel = QStringLiteral("Stop sharing");
        const QString question = QStringLiteral("Stop sharing with ") + name_ + QStringLiteral("?");
        auto asking = guarded(this, veltoConfirm(this, question, parts));
        const bool yes = co_await asking;
        if (!yes) co_return;
    }
    const bool agree = !both && !askedByMe;
    const QString success = both        ? QStringLiteral("Stopped sharing with ") + name_
                            : askingMe  ? QStringLiteral("Sharing with ") + name_ + QStringLiteral(", both ways")
                            : askedByMe ? QStringLiteral("Asking ") + name_ + QStringLiteral(" no longer")
                                        : QStringLiteral("Asked ") + name_;
    busy_ = true;
    redraw();
    auto running = guarded(this, runLocationAction(this, locations_, userId_, agree, name_, success));
    const std::optional<QString> said = co_await running;
    if (said) NotificationBar::show(this, *said);
    busy_ = false;
    redraw();
}

}  // namespace velto

/*
 * Builds the card from two rows, a switch row that stays off and a row with the number of photos,
 * and hands both as the body to a fold card. The number comes from IntruderSelfies: its changed
 * signal runs showCount, which writes the wording of countText into the second row's title. The
 * constructor connects that signal, then starts the load, then fills in the count once itself.
 */
#include "account/src/ui/intruder_selfie_card.h"

#include "account/src/ui/intruder_selfies.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/velto_icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velto {

const QString IntruderSelfieCard::kFoldKey = QStringLiteral("zavevid.profile.intruder_selfie");

QString IntruderSelfieCard::countText(qsizetype count) {
    if (count == 0) return QStringLiteral("No intruder selfies");
    if (count == 1) return QStringLiteral("1 intruder selfie");
    return QString::number(count) + " intruder selfies";
}

// The card keeps a reference to selfies and reads it at every changed signal, so that object has
// to outlive the card.
IntruderSelfieCard::IntruderSelfieCard(IntruderSelfies& selfies, VeltoFolds& folds, QString foldKey, QWidget* parent)
    : QWidget(parent), selfies_(selfies) {
    const Theme& theme = Theme::of(parent);
    const QColor ink = theme.mutedText();
    auto* body = new QWidget(this);
    QVBoxLayout* rows = flushColumn(body);

    // The switch shows the feature as it is here: off, and not the member's to change.
    auto* toggle = new ToggleSwitch(false, body);
    toggle->setEnabled(false);
    toggle->setAccessibleName(QStringLiteral("Intruder selfie"));
    rows->addWidget(new ListRow({.leading = new VeltoIcon("camera_front", 24, ink, body),
                                 .title = QStringLiteral("Intruder selfie"),
                                 .subtitle = QStringLiteral("Takes photos in the Android app only."),
                                 .trailing = toggle,
                                 .subtitleLines = 2},
                                body));
    auto* photos = new ListRow({.leading = new VeltoIcon("no_photography", 24, ink, body),
                                .title = countText(0),
                                .subtitle = QStringLiteral("The photos taken on failed log-ins."),
                                .trailing = new VeltoIcon("chevron_right", 24, ink, body),
                                .subtitleLines = 2},
                               body);
    // showCount writes through this pointer without a null check, so it has to be set before the
    // signal is connected and before the call that ends the constructor.
    count_ = photos->titleLabel();
    rows->addWidget(photos);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new VeltoFoldCard(folds, std::move(foldKey),
                                        {.icon = QStringLiteral("camera_front"),
                                         .title = QStringLiteral("Intruder selfie"),
                                         .subtitle = QStringLiteral("Android app only"),
                                         .body = body},
                                        std::nullopt, false, this));
    // Connected ahead of the load, because load() emits changed while it runs its first time; a
    // later connection could miss that one signal.
    connect(&selfies_, &IntruderSelfies::changed, this, &IntruderSelfieCard::showCount);
    startOwnedTask(this, QStringLiteral("intruder selfies"), [this]() -> QCoro::Task<> {
        auto loading = guarded(this, selfies_.load());
        co_await loading;
    });
    // When an earlier card has already loaded the same object, load() emits nothing more, so this
    // call is what brings the title up to date.
    showCount();
}

void IntruderSelfieCard::showCount() { count_->setText(countText(selfies_.selfies().size())); }

}  // namespace velto

// The own profile's "Lost Device" card, which opens the page of the member's other devices.
#include "find_device/src/ui/find_device_health.h"
#include "find_device/src/ui/find_device_page.h"
#include "find_device/src/ui/find_device_words.h"
#include "find_device/src/ui/find_panel.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_folds.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

VeltoPanelContent lostDeviceContent(const FindDeviceHealth& health, QString title, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* body = new QWidget(parent);
    QVBoxLayout* column = flushColumn(body, theme.metrics.spacing.m);
    column->addWidget(wrappedWords(QStringLiteral("Find a lost phone from here: see where it is and make it ring. Only phones with ") +
                                *find_words::appName(QStringLiteral("zavevid")) + QStringLiteral(" can be rung or located."),
                            theme.text.bodyMedium.withColour(theme.scheme.onSurface), body));
    auto* open = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Find my other devices"), QStringLiteral("devices"), body);
    QObject::connect(open, &QPushButton::clicked, open, [open] {
        startOwnedTask(open, QStringLiteral("lost device"), [open] { return FindDevicePage::openOwn(open); });
    });
    column->addWidget(open);
    VeltoPanelContent content;
    content.icon = QStringLiteral("phonelink_lock");
    content.title = std::move(title);
    content.subtitle = QStringLiteral("Find your other devices");
    content.warning = health.anyProblem();
    content.body = body;
    return content;
}

}  // namespace

FindDeviceCard::FindDeviceCard(FindDeviceHealth& health, QString foldKey, QString title, QWidget* parent)
    : VeltoFoldCard(VeltoFolds::instance(), std::move(foldKey), lostDeviceContent((health.refresh(), health), std::move(title), parent),
                    std::nullopt, false, parent) {}

}  // namespace velto

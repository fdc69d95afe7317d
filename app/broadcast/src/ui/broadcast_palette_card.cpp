/*
 * Shows a colour palette that came with a post as a framed card with its name, colour count and
 * swatches, and two ways to take it over. use() hands a copy to the palettes service and waits for
 * the kept result, while copy() puts the palette's text form on the clipboard at once. Both
 * confirm with a notification, and the card's own palette is not changed by either.
 */
#include "broadcast/src/ui/broadcast_palette_card.h"

#include "broadcast/src/ui/post_page_pieces.h"

#include "device_contacts/src/contact_palettes.h"
#include "device_contacts/src/ui/contact_palette_views.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/one_line_label.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_link_button.h"
#include "ui/src/text/text_clipboard.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int kPaletteRadius = 16, kButtonHeight = 40;

}  // namespace

BroadcastPaletteCard::BroadcastPaletteCard(ContactPalette palette, QWidget* parent)
    : BroadcastPaletteCard(std::move(palette), ContactPalettes::instance(), parent) {}

// The card owns its copy of the palette but only refers to the service, which has to outlive it.
BroadcastPaletteCard::BroadcastPaletteCard(ContactPalette palette, ContactPalettes& palettes, QWidget* parent)
    : QWidget(parent), palette_(std::move(palette)), palettes_(palettes) {
    const Theme& theme = Theme::of(parent);
    const int pad = theme.metrics.spacing.m;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(theme.metrics.spacing.s);

    auto* head = new QHBoxLayout;
    head->setSpacing(theme.metrics.spacing.xs);
    head->addWidget(new VeltoIcon(QStringLiteral("palette"), theme.metrics.spacing.l, theme.scheme.primary, this));
    auto* name = new OneLineLabel(palette_.name, this);
    theme.text.titleSmall.withWeight(700).applyTo(name);
    // The name takes the spare width, so the count stays at the right edge however short the name
    // is.
    head->addWidget(name, 1);
    auto* count = new QLabel(colourCount(int(palette_.colours.size())), this);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(count);
    head->addWidget(count);
    column->addLayout(head);

    column->addWidget(new ContactPaletteSwatches(palette_, this));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(theme.metrics.spacing.xs);
    auto* keep = postTonalButton(QStringLiteral("Use this palette"), QStringLiteral("done"), this);
    connect(keep, &QPushButton::clicked, this, [this] { use(); });
    actions->addWidget(keep, 1);
    auto* copier = veltoLinkButton(QStringLiteral("Copy"), this, QStringLiteral("content_copy"));
    copier->setMinimumHeight(kButtonHeight);
    connect(copier, &QPushButton::clicked, this, [this] { copy(); });
    actions->addWidget(copier);
    column->addLayout(actions);
}

// Only 1 takes the singular: 0 gives "0 colours" and 1 gives "1 colour".
QString BroadcastPaletteCard::colourCount(int count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" colour") : QStringLiteral(" colours"));
}

void BroadcastPaletteCard::use() {
    startOwnedTask(this, QStringLiteral("broadcast palette"), [this]() -> QCoro::Task<> {
        // A palette read from a post has no id of its own: it is always kept as a new one.
        auto keeping = guarded(this, palettes_.keep(palette_.copyWith({.id = QString()})));
        const ContactPalette kept = co_await keeping;
        // Names the palette the service returned, not the card's own, and is reached only once the
        // keeping has succeeded.
        NotificationBar::show(this, kept.name + QStringLiteral(" is among your palettes now, and in use in your Velto apps."));
    });
}

void BroadcastPaletteCard::copy() {
    // The text comes from toWire(), so what is copied is the whole palette in its wire form rather
    // than just its name.
    TextClipboard::put(palette_.toWire());
    NotificationBar::show(this, QStringLiteral("Palette copied: paste it under Palettes in a colour sheet, or send it to someone."));
}

void BroadcastPaletteCard::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme.scheme.outlineVariant.value_or(theme.scheme.outline), 1));
    p.setBrush(theme.scheme.surface);
    // A pen one pixel wide is centred on its path. Moving the path in by half a pixel keeps the
    // line inside the card: at a width of 200 it runs from 0.5 to 199.5 and the stroke covers 0 to
    // 200, so no edge is cut off or blurred over two pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPaletteRadius, kPaletteRadius);
}

}  // namespace velto

/*
 * Builds the two legal page addresses from one site constant and opens them, with a notification
 * bar as the answer when the opener reports failure. The agreement line reaches them through links
 * inside a rich text label, the settings column through tappable rows. Both hand themselves over
 * as the context, so the failure message belongs to the screen that was tapped.
 */
#include "ui/src/dialogs/velto_legal.h"

#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/list_row.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/url_opener.h"
#include "ui/src/velto_icons.h"
#include <QLabel>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace velto {

QUrl VeltoLegal::privacy() {
    static const QUrl link(site + "/privacy/");
    return link;
}

QUrl VeltoLegal::terms() {
    static const QUrl link(site + "/terms/");
    return link;
}

void VeltoLegal::open(const QWidget* context, const QUrl& link) {
    // Made before the opener runs, because context is used again after it: isVisible is called
    // only if the guard still holds.
    StillShown shown(const_cast<QWidget*>(context));
    if (UrlOpener::open(link)) return;
    if (shown && context->isVisible()) NotificationBar::show(context, "Could not open " + link.toString());
}

VeltoAgreeLine::VeltoAgreeLine(QString action, QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    const QString link = QString("<a href=\"%1\" style=\"color:%2;text-decoration:underline;\">%3</a>");
    const QString primary = s.primary.name();
    // The action is escaped because the label reads its text as HTML: "A & B" goes in as "A &amp;
    // B". The link targets are the bare words the handler below compares, not addresses.
    label_->setText("By " + action.toHtmlEscaped() + " you agree to the " + link.arg("terms", primary, "Terms of use") +
                    " and " + link.arg("privacy", primary, "Privacy policy") + ".");
    label_->setTextFormat(Qt::RichText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignHCenter);
    label_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    theme.text.bodySmall.withColour(s.onSurfaceVariant.value_or(s.onSurface)).applyTo(label_);
    // The links go with the label: once it is gone, no tap reaches them.
    connect(label_, &QLabel::linkActivated, this, [this](const QString& which) {
        // Every target but "terms" leads to the privacy page, so a third link would need its own
        // case here.
        VeltoLegal::open(this, which == "terms" ? VeltoLegal::terms() : VeltoLegal::privacy());
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
}

// Converting the label's own HTML back keeps this equal to what is shown, with tags dropped and
// escapes undone.
QString VeltoAgreeLine::sentence() const { return QTextDocumentFragment::fromHtml(label_->text()).toPlainText(); }

VeltoLegalLinks::VeltoLegalLinks(QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    const QColor ink = theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface);
    QVBoxLayout* column = flushColumn(this);
    struct Row {
        const char* icon;
        const char* title;
        const char* subtitle;
        QUrl link;
    };
    for (const Row& row : {Row{"privacy_tip", "Privacy policy", "What is collected, why, and your choices", VeltoLegal::privacy()},
                           Row{"gavel", "Terms of use", "The rules for using Velto Rorid apps", VeltoLegal::terms()}}) {
        // Copied for the tap handler, which outlives the list this loop runs over.
        const QUrl link = row.link;
        auto* item = new ListRow({.leading = new VeltoIcon(row.icon, 24, ink, this),
                                  .title = row.title,
                                  .subtitle = row.subtitle,
                                  .trailing = new VeltoIcon("open_in_new", 20, ink, this),
                                  .onTap = [this, link] { VeltoLegal::open(this, link); }},
                                 this);
        item->setHorizontalPadding(0);
        KitAccessible::markButton(item);
        column->addWidget(item);
    }
}

}  // namespace velto

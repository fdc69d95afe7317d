/*
 * Shows one themed line saying that the member is signed in, inside a page frame kept to a
 * readable width, with the theme taken from the parent widget.
 */
#include "one/src/signed_in_page.h"

#include "one/src/velto_one.h"
#include "toolkit/src/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velto {

SignedInPage::SignedInPage(QWidget* parent) : PageFrame(VeltoOne::appName, parent) {
    const Theme& theme = Theme::of(parent);
    setReadableWidth(true);
    auto* text = new QLabel(QStringLiteral("You are signed in."), body());
    text->setObjectName("signedInText");
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(text);
    bodyLayout()->addWidget(text);
}

}  // namespace velto

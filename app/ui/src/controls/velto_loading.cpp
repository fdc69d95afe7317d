/*
 * Builds a centred column of spinner and text once, in the constructor, so another wording needs a
 * new widget.
 */
#include "ui/src/controls/velto_loading.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "ui/src/velto_colours.h"
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

VeltoLoading::VeltoLoading(QString what, QWidget* parent) : QWidget(parent), what_(std::move(what)) {
    const Theme& theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    // This stretch and the one at the end share the spare height equally, which keeps the spinner
    // and text in the vertical middle.
    column->addStretch();
    auto* spinner = new BusySpinner(40, 4, QColor::fromRgba(VeltoColors::spinner), this);
    spinner->setTrackColour(QColor::fromRgba(VeltoColors::spinnerTrack));
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addSpacing(theme.metrics.spacing.l);
    auto* text = new QLabel(shownText(), this);
    theme.text.titleLarge.withSize(20).withWeight(600).withColour(theme.scheme.onSurface).applyTo(text);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch();
    // The name leaves out the ellipsis that shownText() adds: for "chats" the label reads "Loading
    // chats…" and the name is "Loading chats".
    setAccessibleName("Loading " + what_);
    setAccessibleDescription("live");
    spinner->setAccessibleName(" ");
}

QString VeltoLoading::shownText() const { return "Loading " + what_ + QChar(0x2026); }

}  // namespace velto

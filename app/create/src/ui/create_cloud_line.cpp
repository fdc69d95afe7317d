/*
 * Maps a cloud state to an icon name and a colour, and shows both beside the state's words. The
 * constructor builds the row with an empty icon and empty text, then hands over to setState, which
 * is the one place that fills them and decides whether the line is visible.
 */
#include "create/src/ui/create_cloud_line.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>

namespace velto {

QString createCloudIcon(CreateCloudKind kind) {
    switch (kind) {
    case CreateCloudKind::none: return {};
    case CreateCloudKind::saved: return QStringLiteral("cloud_done");
    case CreateCloudKind::pending:
    case CreateCloudKind::uploading: return QStringLiteral("cloud_upload");
    case CreateCloudKind::downloading: return QStringLiteral("cloud_download");
    case CreateCloudKind::waiting: return QStringLiteral("cloud_off");
    case CreateCloudKind::remote: return QStringLiteral("cloud_queue");
    case CreateCloudKind::conflict: return QStringLiteral("sync_problem");
    case CreateCloudKind::full:
    case CreateCloudKind::refused: return QStringLiteral("error_outline");
    }
    // The switch has no default, so a compiler that checks enum switches can point out a kind
    // added without an icon. Such a kind gets an empty name.
    return {};
}

QColor createCloudColour(CreateCloudKind kind, const Theme& theme) {
    switch (kind) {
    case CreateCloudKind::full:
    case CreateCloudKind::refused:
    case CreateCloudKind::conflict: return theme.scheme.error;
    case CreateCloudKind::saved: return theme.scheme.primary;
    // Unlike the icon's switch, a kind added later falls in here and is muted until it is given a
    // case.
    default: return theme.mutedText();
    }
}

CreateCloudLine::CreateCloudLine(CreateCloudState state, QWidget* parent)
    : QWidget(parent), icon_(new VeltoIcon(QString(), iconSize, QColor(), this)), words_(new ElidedText(QString(), 2, this)) {
    const Theme& theme = Theme::of(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme.metrics.spacing.xs + theme.metrics.spacing.xxs);
    // The icon sits by the first line when the words wrap.
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addWidget(words_, 1);
    words_->setFont(theme.text.bodySmall.fontFor(this));
    // The height comes from the words' font, so the font has to be set first. One line's height
    // keeps the icon level with the first line.
    icon_->setFixedHeight(words_->fontMetrics().lineSpacing());
    setState(std::move(state));
}

bool CreateCloudLine::showsState() const { return state_.kind != CreateCloudKind::none && !state_.words.isEmpty(); }

void CreateCloudLine::setState(CreateCloudState state) {
    state_ = std::move(state);
    const QColor colour = createCloudColour(state_.kind, Theme::of(this));
    icon_->setName(createCloudIcon(state_.kind));
    icon_->setColour(colour);
    words_->setText(state_.words);
    words_->setColour(colour);
    // A hidden widget gets no space from its layout, which is how an empty state takes no room.
    setVisible(showsState());
}

}  // namespace velto

#include "sound_recorder/src/ui/live_words.h"

#include "sound_recorder/src/recording_words.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"

#include <QVBoxLayout>

namespace velto {

LiveWords::LiveWords(Qt::Alignment align, QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, theme.metrics.spacing.l, 0, 0);
    text_ = new ElidedText(QString(), 6, this);
    theme.text.bodyLarge.withSize(18).withColour(theme.scheme.onSurface).applyTo(text_);
    text_->setLayoutDirection(align & Qt::AlignRight ? Qt::RightToLeft : Qt::LeftToRight);
    column->addWidget(text_);
    hide();
}

void LiveWords::setWords(const QString& words) {
    text_->setText(recordingWords::liveShown(words));
    setVisible(!words.isEmpty());
}

QString LiveWords::shown() const { return text_->text(); }

}  // namespace velto

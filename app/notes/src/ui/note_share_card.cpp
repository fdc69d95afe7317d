/*
 * Writes the chat text that carries a note's link, finds such a link again in a chat line, and
 * draws the line as words above a tile. message() ends its sentence with link(), and forText()
 * takes that text apart into owner, id and remaining words. The view is built from the result, and
 * a tap on its tile runs open(), which asks Notes for the local id before the editor is opened.
 */
#include "notes/src/ui/note_share_card.h"

#include "notes/src/services/notes.h"
#include "notes/src/ui/note_editor_page.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace velto {

namespace {

// The tile under the card's words: round corners in the primary container colour.
class OpenNoteTile : public TapBand {
public:
    OpenNoteTile(std::function<void()> tap, QWidget* parent) : TapBand(std::move(tap), parent) {
        const Theme& theme = Theme::of(parent);
        // Falls back in step with paintEvent(): a scheme without a container colour gives
        // onPrimary ink on a primary tile, so the pair stays matched.
        const QColor ink = theme.scheme.onPrimaryContainer.value_or(theme.scheme.onPrimary);
        const int inset = theme.metrics.spacing.m;
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(inset, theme.metrics.spacing.s, inset, theme.metrics.spacing.s);
        row->setSpacing(theme.metrics.spacing.s);
        row->addWidget(new VeltoIcon(QStringLiteral("sticky_note_2"), 20, ink, this));
        auto* label = new QLabel(QStringLiteral("Open note"), this);
        VeltoText::body(this).withWeight(700).withColour(ink).applyTo(label);
        row->addWidget(label);
        row->addStretch(1);
        setAccessibleName(QStringLiteral("Open note"));
        KitAccessible::markButton(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::of(this);
        FillPainter painter(this, theme.scheme.primaryContainer.value_or(theme.scheme.primary));
        const double radius = theme.metrics.spacing.m;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
};

}  // namespace

QString NoteShareCard::link(qint64 ownerId, const QString& serverId) {
    return linkStart + QString::number(ownerId) + QLatin1Char('/') + serverId;
}

QString NoteShareCard::message(qint64 ownerId, const QString& role, const QString& serverId, const QString& title) {
    QString text = QStringLiteral("I shared a note with you");
    if (!title.isEmpty()) text += QStringLiteral(": \"") + title + QLatin1Char('"');
    text += QStringLiteral(". You ");
    // A role other than "edit" reads as viewing alone. The link stands on a line of its own after
    // the sentence, which lets forText() lift it out cleanly.
    text += role == QLatin1String("edit") ? QStringLiteral("can view and edit") : QStringLiteral("can view");
    text += QStringLiteral(" it in Notes and Lists.\n");
    return text + link(ownerId, serverId);
}

std::optional<NoteShareCard> NoteShareCard::forText(const QString& text) {
    // Every line of a chat is asked: most hold no link, and the plain search tells at once.
    if (!text.contains(linkStart)) return std::nullopt;
    // The first link in the text counts, wherever it stands. "velto-note:42/ab-1." gives owner 42
    // and id "ab-1", as the full stop is no id character; an id running past 36 characters is cut
    // there.
    static const QRegularExpression pattern(QStringLiteral("velto-note:(\\d+)/([A-Za-z0-9-]{1,36})"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    bool fits = false;
    const qint64 owner = match.captured(1).toLongLong(&fits);
    // The pattern takes digits of any length, so a number too large for qint64 is caught here, as
    // is an owner of 0.
    if (!fits || owner <= 0) return std::nullopt;
    QString rest = text;
    // Cut by position, so a second link stays in the words; trimming then drops the line break
    // message() put before the link.
    rest.remove(match.capturedStart(), match.capturedLength());
    return NoteShareCard{owner, match.captured(2), rest.trimmed()};
}

NoteShareCardView::NoteShareCardView(NoteShareCard card, Notes& notes, NoteFiles& files, QWidget* parent)
    : QWidget(parent), card_(std::move(card)), notes_(notes), files_(files) {
    const Theme& theme = Theme::of(this);
    QVBoxLayout* column = flushColumn(this, theme.metrics.spacing.s);
    if (!card_.text.isEmpty()) {
        auto* words = new QLabel(card_.text, this);
        // The words come from a chat, and QLabel would otherwise render text that looks like
        // markup.
        words->setTextFormat(Qt::PlainText);
        words->setWordWrap(true);
        VeltoText::body(this).withColour(theme.scheme.onSurface).applyTo(words);
        column->addWidget(words);
    }
    column->addWidget(new OpenNoteTile([this] { startTask(QStringLiteral("note card: open"), guarded(this, open())); }, this));
}

QCoro::Task<> NoteShareCardView::open() {
    StillShown shown(this);
    auto asking = guarded(this, notes_.openable(card_.owner, card_.id));
    const std::optional<QString> localId = co_await asking;
    // The card may have left the screen during the wait, so this comes before it is used as the
    // banner's or the editor's starting point.
    if (!shown) co_return;
    if (!localId) {
        NotificationBar::show(this, notSharedAnyMore);
        co_return;
    }
    co_await NoteEditorPage::open(this, *localId, std::nullopt, notes_, files_);
}

}  // namespace velto

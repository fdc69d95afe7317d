/*
 * Shows one row that opens a chat's media page and keeps its subtitle in step with what the store
 * holds for that chat. The constructor ties redraw() to the store's change signal and then calls
 * it once itself, so the same method first makes the row and later only rewrites its text. The
 * text last shown is remembered, and a store change that leaves it alike ends there.
 */
#include "chat_ui/src/chat_media/chat_media_button.h"

#include "chat_services/src/media/chat_media_store.h"
#include "chat_ui/src/chat_media/chat_media_page.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_panel.h"
#include "ui/src/velto_icons.h"

#include <QVBoxLayout>

namespace velto {

ChatMediaButton::ChatMediaButton(QString key, QString title, bool panel, ChatMediaStore& store, QWidget* parent)
    : QWidget(parent), key_(std::move(key)), title_(std::move(title)), panel_(panel), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(&store_, &Listenable::changed, this, &ChatMediaButton::redraw);
    redraw();
}

ChatMediaButton::ChatMediaButton(QString key, QString title, bool panel, QWidget* parent)
    : ChatMediaButton(std::move(key), std::move(title), panel, ChatMediaStore::instance(), parent) {}

QString ChatMediaButton::subtitleFor(int kept) {
    QString words = QStringLiteral("Photos, videos and audio in the chat");
    if (kept > 0) words += QStringLiteral(" · ") + QString::number(kept) + QStringLiteral(" on this device");
    return words;
}

QString ChatMediaButton::subtitle() const { return subtitleFor(store_.keptCountIn(key_)); }

void ChatMediaButton::redraw() {
    const QString words = subtitle();
    // shownSubtitle_ starts out empty, and an empty optional equals no string, so the first call
    // always gets past this test and makes the row.
    if (shownSubtitle_ == words) return;
    shownSubtitle_ = words;
    // The row is made once; a new count only rewrites its subtitle, so its focus stays.
    if (panel_) {
        // On the first call row_ is null, the cast gives null as well, and control falls through
        // to making the row.
        if (auto* panel = qobject_cast<VeltoPanel*>(row_)) return panel->setSubtitle(words);
    } else if (auto* row = qobject_cast<ListRow*>(row_)) {
        if (auto* line = qobject_cast<ElidedText*>(row->subtitleWidget())) return line->setText(words);
    }
    const auto open = guardedCallback(this, [this] {
        startTask(QStringLiteral("chat media"), ChatMediaPage::open(this, key_, title_));
    });
    const QString title = QStringLiteral("View media");
    const QColor ink = Theme::of(this).scheme.onSurface;
    if (panel_) {
        auto* chevron = new VeltoIcon(QStringLiteral("chevron_right"), 24, ink);
        row_ = new VeltoPanel({.icon = QStringLiteral("photo_library"), .title = title, .subtitle = words, .trailing = chevron},
                              false, open, this);
    } else {
        row_ = new ListRow({.leading = new VeltoIcon(QStringLiteral("photo_library"), 24, ink),
                            .title = title,
                            .subtitle = words,
                            .trailing = new VeltoIcon(QStringLiteral("chevron_right"), 24, ink),
                            .onTap = open},
                           this);
        // StrongFocus lets the row take the focus by Tab as well as by a click.
        row_->setFocusPolicy(Qt::StrongFocus);
    }
    row_->setAccessibleName(title);
    layout()->addWidget(row_);
}

}  // namespace velto

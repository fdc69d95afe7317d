/*
 * Shows who has seen a post, in a sheet that opens with a spinner and fetches the views itself.
 * When the fetch ends, the sheet's single column is emptied and filled again with an error, a note
 * that nobody has looked yet, or a scrolling list of rows. Each row joins a person's name with the
 * line from viewerWords, and a tap on it goes to the member through the services passed in.
 */
#include "broadcast/src/ui/broadcast_viewers.h"

#include "broadcast/src/services/broadcast_helpers.h"
#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/ui/post_page_pieces.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/controls/velto_name_text.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/friendly_error.h"
#include "ui/src/kit_accessible.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

namespace {

const QString kViewersArea = QStringLiteral("post viewers");
constexpr double kViewersHeight = 0.6;

// Empties a layout but leaves the layout itself usable. Nested layouts are emptied before they are
// deleted, because deleting a layout does not delete the widgets it arranged.
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        if (QLayout* inner = item->layout()) clear(inner);
        delete item;
    }
}

class ViewersSheet : public QWidget {
public:
    ViewersSheet(Broadcast post, PostPageServices services, QWidget* parent)
        : QWidget(parent), post_(std::move(post)), services_(std::move(services)), column_(new QVBoxLayout(this)) {
        const QScreen* screen = parent ? parent->screen() : nullptr;
        const QWidget* window = parent ? parent->window() : nullptr;
        // The window's height comes first, then the screen's free height, then 640 when there is
        // no parent. A window 900 high gives a sheet of 540, and the last fallback one of 384. The
        // height is set once and does not follow later window changes.
        const int high = window ? window->height() : (screen ? screen->availableGeometry().height() : 640);
        setFixedHeight(int(high * kViewersHeight));
        const Theme& theme = Theme::of(parent);
        const int side = theme.metrics.spacing.l;
        column_->setContentsMargins(side, 0, side, theme.metrics.spacing.m);
        auto* spinner = new BusySpinner(32, 3, Theme::of(parent).scheme.primary, this);
        column_->addStretch();
        column_->addWidget(spinner, 0, Qt::AlignCenter);
        column_->addStretch();
        // The column is cleared before either outcome is shown, so the spinner and its stretches
        // go in both cases. The test on views asks whether loading succeeded; an empty list is a
        // success and is dealt with in show.
        startOwnedTask(this, kViewersArea, [this]() -> QCoro::Task<> {
            auto loading = attempt(guarded(this, services_.posts.views(post_)));
            const Attempt<QList<BroadcastView>> views = co_await loading;
            clear(column_);
            if (!views) showCentred(friendlyError(views.failure()));
            else show(*views);
        });
    }

private:
    // The stretches above and below centre the text in whatever height is left: the whole sheet
    // for an error, the part under the heading for an empty list.
    void showCentred(const QString& text) {
        QLabel* label = plainLabel(text, this);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        column_->addStretch();
        column_->addWidget(label);
        column_->addStretch();
    }
    // Within this class the name hides QWidget::show(), so a plain show() here would not compile.
    // The heading counts the loaded views, not the number stored in the post.
    void show(const QList<BroadcastView>& views) {
        const Theme& theme = Theme::of(this);
        QLabel* heading = plainLabel(QStringLiteral("Seen by ") + QString::number(views.size()), this);
        theme.text.titleMedium.withWeight(700).applyTo(heading);
        column_->addWidget(heading);
        if (views.isEmpty()) {
            showCentred(QStringLiteral("Nobody has opened it yet."));
            return;
        }
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* list = new QWidget(scroll);
        QVBoxLayout* rows = flushColumn(list, theme.metrics.spacing.xs);
        for (const BroadcastView& view : views) rows->addWidget(viewerRow(view, list));
        // The scroll area stretches the list to its own height, so a short list needs this to keep
        // its rows together at the top.
        rows->addStretch();
        scroll->setWidget(list);
        column_->addWidget(scroll, 1);
    }
    QWidget* viewerRow(const BroadcastView& view, QWidget* parent) {
        const Theme& theme = Theme::of(this);
        const QString name = broadcastPersonName(view.person, services_.friends);
        // The view and the name are captured by value, because the loaded list is gone once the
        // loading task ends while the row stays tappable. Without an openMember service a tap does
        // nothing.
        auto* row = new TapBand(
            [this, view, name] {
                if (services_.openMember) services_.openMember(this, view.person.userId, name, view.person.publicPin);
            },
            parent);
        const QString words = viewerWords(view);
        KitAccessible::markButton(row, true, KitAccessible::Inside::shown);
        // The row is announced as one button, so its name carries the second line too; with no
        // words the comma is left out.
        row->setAccessibleName(words.isEmpty() ? name : name + QStringLiteral(", ") + words);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
        layout->setSpacing(theme.metrics.spacing.m);
        if (services_.picture) layout->addWidget(services_.picture(view.person.userId, name, row));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(theme.metrics.spacing.xxs);
        texts->addWidget(new VeltoNameText(name, std::nullopt, theme.text.bodyLarge.withWeight(700), row));
        if (!words.isEmpty()) {
            QLabel* subtitle = plainLabel(words, row);
            theme.text.bodySmall.withColour(theme.mutedText()).applyTo(subtitle);
            texts->addWidget(subtitle);
        }
        layout->addLayout(texts, 1);
        return row;
    }

    Broadcast post_;
    PostPageServices services_;
    QVBoxLayout* column_;
};

}  // namespace

// The parts appear only when known, and the result is empty if none are. Three views with a PIN
// and both times give the PIN, "first seen" with its age, and "3 times, last" with the later age;
// a single view adds no count.
QString viewerWords(const BroadcastView& view) {
    QStringList parts;
    if (view.person.publicPin && !view.person.publicPin->isEmpty()) parts.append(*view.person.publicPin);
    if (view.viewedAt) parts.append(QStringLiteral("first seen ") + broadcastAgo(*view.viewedAt));
    if (view.viewCount > 1) {
        // Without either time the count still shows, with no age after it.
        const std::optional<Timestamp> last = view.lastViewedAt ? view.lastViewedAt : view.viewedAt;
        parts.append(QString::number(view.viewCount) + QStringLiteral(" times") +
                     (last ? QStringLiteral(", last ") + broadcastAgo(*last) : QString()));
    }
    return parts.join(QStringLiteral(" · "));
}

QCoro::Task<> showBroadcastViewers(const QWidget* context, Broadcast post, PostPageServices services) {
    // The builder owns the post, and the sheet receives a copy, so building does not use up what
    // the builder holds.
    SheetBuilder builder = [post = std::move(post), services](QWidget* parent) -> QWidget* {
        return new ViewersSheet(post, services, parent);
    };
    VeltoSheetOptions options;
    options.dragHandle = true;
    options.scrollable = true;
    auto opening = veltoSheet(context, std::move(builder), options);
    co_await opening;
}

QCoro::Task<> showBroadcastViewers(const QWidget* context, Broadcast post) {
    auto opening = showBroadcastViewers(context, std::move(post), PostPageServices::app());
    co_await opening;
}

}  // namespace velto

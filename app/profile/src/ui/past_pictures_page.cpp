/*
 * Shows the member's past pictures as a grid of tiles and lets them be put back or deleted.
 * display() rebuilds the bar and the whole body from error_, pictures_, ticked_ and busy_, so
 * handlers change those fields and then call it rather than touch existing tiles. A press on a
 * tile calls back into tap(), tick() or remove(). use() and remove() ask first and then go through
 * runAction(), which sets busy_, awaits the service, tells the outcome and ends in load(), whose
 * answer replaces the list and drops stale ticks.
 */
#include "profile/src/ui/past_pictures_page.h"

#include "api_client/src/api_exception.h"
#include "profile/src/velto_profile.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The locale's long date with the month's name shortened and no weekday ("Jan 5, 2024",
// "5 Jan 2024"): Qt has no medium form of its own.
QString mediumDate(const QDateTime& time) {
    // For US English the long format is "dddd, MMMM d, yyyy". The pattern takes out "dddd, ", as
    // it also eats what follows up to the next d, M or y, and the shorter month leaves "MMM d,
    // yyyy". Trimming is for locales where removing the weekday leaves a space at an end.
    QString format = QLocale().dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[^dMy]*"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return QLocale().toString(time.date(), format.trimmed());
}

// One past picture's bytes, read on first showing; a plain box while they load, a broken
// picture when none came.
class PastThumb : public QWidget {
public:
    PastThumb(VeltoProfile& profile, qint64 id, bool round, QWidget* parent) : QWidget(parent), round_(round) {
        setMinimumSize(80, 80);
        auto* spinner = new BusySpinner(18, 2, Theme::of(parent).scheme.primary, this);
        spinner_ = spinner;
        // The read starts as soon as the thumb is built, so each rebuild of the grid asks the
        // profile for its pictures again. The profile is held by reference and has to outlive the
        // thumb.
        startOwnedTask(this, QStringLiteral("past picture"), [this, &profile, id]() -> QCoro::Task<> {
            std::optional<QByteArray> bytes;
            try {
                auto fetching = guarded(this, profile.pastPicture(id));
                bytes = co_await fetching;
            } catch (const std::exception&) {
            }
            // Set on failure too: a failed read leaves bytes without a value, undecodable bytes
            // give a null image, and paintEvent() shows the broken picture for both once loaded_
            // is true.
            loaded_ = true;
            if (bytes) image_ = QImage::fromData(*bytes);
            // The QPointer turns null with this delete, which is what lets a later resizeEvent()
            // skip the spinner.
            delete spinner_;
            update();
        });
    }

    // A control over the picture's top right corner, kept there as the picture is resized.
    void setCorner(QWidget* corner) {
        // Placed at once as well as on resize, since the thumb may already have its size and no
        // resize event need follow.
        corner_ = corner;
        placeCorner();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (spinner_) spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
        placeCorner();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Theme& theme = Theme::of(this);
        QPainterPath clip;
        const QRectF box = rect();
        if (round_) {
            clip.addEllipse(box);
        } else {
            clip.addRoundedRect(box, 12, 12);
        }
        p.setClipPath(clip);
        if (!image_.isNull()) {
            // Fills the box and lets the excess fall outside the clip: a 400 by 200 picture in a
            // 100 by 100 box becomes 200 by 100 and is drawn from x -50, so its middle shows.
            const QImage cover = image_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.drawImage(QPointF((width() - cover.width()) / 2.0, (height() - cover.height()) / 2.0), cover);
            return;
        }
        p.fillRect(box, theme.scheme.surfaceContainerHighest.value_or(theme.scheme.surface));
        if (loaded_) {
            const double side = std::min(width(), height()) * 0.4;
            VeltoIcons::paint(p, QRectF((width() - side) / 2, (height() - side) / 2, side, side), QStringLiteral("broken_image"),
                              theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface));
        }
    }

private:
    // The corner's width has to be settled before this runs, because its left edge is worked out
    // from it: in a thumb 100 wide, a 32 wide button with an inset of 4 goes to x 64.
    void placeCorner() {
        if (!corner_) return;
        const int inset = Theme::of(this).metrics.spacing.xs;
        corner_->move(width() - corner_->width() - inset, inset);
    }

    bool round_;
    bool loaded_ = false;
    QImage image_;
    QPointer<QWidget> spinner_;
    QPointer<QWidget> corner_;
};

// One grid cell: the picture, its dates, and a delete button or, while ticking, its tick.
class PastTile : public QWidget {
public:
    // ticked and ticking hold for the tile's whole life; a change shows only when display() builds
    // new tiles. onDelete is connected only while nothing is ticked, as the tick takes the same
    // corner otherwise.
    PastTile(VeltoProfile& profile, const PastPicture& picture, bool ticked, bool ticking, std::function<void()> onTap,
             std::function<void()> onLongPress, std::function<void()> onDelete, QWidget* parent)
        : QWidget(parent), ticked_(ticked), onTap_(std::move(onTap)), onLongPress_(std::move(onLongPress)) {
        const Theme& theme = Theme::of(parent);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        const QString dates = PastPicturesPage::dateText(picture);
        setAccessibleName(dates.isEmpty() ? QStringLiteral("Past picture") : QStringLiteral("Past picture ") + dates);
        auto* column = new QVBoxLayout(this);
        const int inset = theme.metrics.spacing.s;
        column->setContentsMargins(inset, inset, inset, inset);
        auto* thumb = new PastThumb(profile, picture.id, false, this);
        column->addWidget(thumb, 1);
        auto* text = new QLabel(dates, this);
        text->setAlignment(Qt::AlignHCenter);
        text->setWordWrap(true);
        // A range of two dates may wrap, so the label is capped at two lines and a little slack.
        // The thumb has the stretch and gets the rest of the fixed cell.
        text->setMaximumHeight(QFontMetrics(text->font()).lineSpacing() * 2 + 2);
        theme.text.bodySmall.withColour(theme.scheme.onSurface).applyTo(text);
        column->addWidget(text);
        QWidget* corner = nullptr;
        if (ticking) {
            corner = new SelectTick(ticked, 28, thumb);
        } else {
            // Tonal: the container colour behind the icon keeps it legible over any picture,
            // in light and in dark.
            auto* remove = new QToolButton(thumb);
            const QColor ink = theme.scheme.onSecondaryContainer.value_or(theme.scheme.onSurface);
            const QColor fill = theme.scheme.secondaryContainer.value_or(theme.scheme.surface);
            remove->setIcon(QIcon(VeltoIcons::pixmap(QStringLiteral("delete"), 20, ink)));
            remove->setIconSize(QSize(20, 20));
            remove->setFixedSize(32, 32);
            remove->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 16px; }"
                                                 "QToolButton:hover, QToolButton:focus { background: %2; }")
                                      .arg(fill.name(QColor::HexArgb), fill.darker(115).name(QColor::HexArgb)));
            remove->setToolTip(QStringLiteral("Delete from the server"));
            remove->setAccessibleName(QStringLiteral("Delete from the server"));
            connect(remove, &QToolButton::clicked, this, std::move(onDelete));
            corner = remove;
        }
        thumb->setCorner(corner);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Theme& theme = Theme::of(this);
        const QColor fill = ticked_ ? theme.scheme.primaryContainer.value_or(theme.scheme.primary)
                                    : theme.scheme.surfaceContainer.value_or(theme.scheme.surface);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 16, 16);
        p.fillPath(box, fill);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A left press counts only if it is let go inside the tile, so dragging off cancels it.
        // The callback can lead to display(), after which this tile is hidden and waiting to be
        // deleted.
        if (event->button() == Qt::LeftButton && rect().contains(event->pos())) onTap_();
        if (event->button() == Qt::RightButton) onLongPress_();
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Enter does what a tap does and Space what a long press does, so both ways work without a
        // mouse. Other keys go on to QWidget, which passes them up to the parent.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return onTap_();
        if (event->key() == Qt::Key_Space) return onLongPress_();
        QWidget::keyPressEvent(event);
    }

private:
    bool ticked_;
    std::function<void()> onTap_;
    std::function<void()> onLongPress_;
};

// As few columns as keep every cell at most kCellMaxWidth wide.
int columnsFor(int width) {
    // n cells need n - 1 gaps, so the count is the width plus one gap, divided by 192 and rounded
    // up. A width of 372 gives 2 columns of exactly 180, while 373 gives 3 of 116. Widths under
    // 180 count as 180, which gives one column.
    const int step = PastPicturesPage::kCellMaxWidth + PastPicturesPage::kGap;
    return std::max(1, (std::max(width, PastPicturesPage::kCellMaxWidth) + PastPicturesPage::kGap + step - 1) / step);
}

// An exception_ptr shows its type only when thrown again. A refusal by the service is told in its
// own words; everything else passes through the empty catch to friendlyError().
QString failureWords(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& refusal) {
        return refusal.message;
    } catch (...) {
    }
    return friendlyError(failure);
}

}  // namespace

QString PastPicturesPage::dateText(const PastPicture& picture) {
    // Either time may be missing. With neither the text is empty, and the tile then uses a plain
    // accessible name without dates.
    if (!picture.usedAt && !picture.savedAt) return {};
    if (!picture.usedAt) return QStringLiteral("Until ") + mediumDate(*picture.savedAt);
    if (!picture.savedAt) return QStringLiteral("From ") + mediumDate(*picture.usedAt);
    const QString from = mediumDate(*picture.usedAt);
    const QString until = mediumDate(*picture.savedAt);
    // Compared as formatted text, not as times, so 9:00 and 17:00 on the same day give one date
    // instead of a range.
    return from == until ? from : from + QStringLiteral(" – ") + until;
}

PastPicturesPage::PastPicturesPage(VeltoProfile& profile, QWidget* parent)
    : PageFrame(QStringLiteral("Past pictures"), parent), profile_(profile) {
    auto* again = new QShortcut(QKeySequence::Refresh, this);
    // Lets the key work while the focus is on a tile or a button inside the page, not just on the
    // page itself.
    again->setContext(Qt::WidgetWithChildrenShortcut);
    connect(again, &QShortcut::activated, this, &PastPicturesPage::reload);
    // Drawn before the list is asked for: pictures_ has no value until a load succeeds, so this
    // shows the spinner.
    display();
    reload();
}

void PastPicturesPage::reload() { startOwnedTask(this, QStringLiteral("past pictures"), [this] { return load(); }); }

QCoro::Task<> PastPicturesPage::load() {
    // Nothing is redrawn here until the answer is in, so the earlier grid stays up meanwhile. A
    // failure leaves pictures_ and ticked_ as they were and only sets error_, which display() puts
    // first until another load clears it.
    error_.reset();
    try {
        auto reading = guarded(this, profile_.pastPictures());
        QList<PastPicture> listed = co_await reading;
        // Ticks are kept only for pictures still listed: with 3 and 7 ticked and a new list of 7
        // and 9, just 7 stays ticked. Otherwise the title would count, and a delete would ask for,
        // pictures that are gone.
        QSet<qint64> still;
        for (const PastPicture& picture : listed) {
            if (ticked_.contains(picture.id)) still.insert(picture.id);
        }
        ticked_ = std::move(still);
        pictures_ = std::move(listed);
    } catch (const ApiException& refusal) {
        error_ = refusal.message;
    } catch (const std::exception& error) {
        error_ = QStringLiteral("Your past pictures could not be loaded. ") + friendlyError(error);
    }
    display();
}

void PastPicturesPage::resizeEvent(QResizeEvent* event) {
    PageFrame::resizeEvent(event);
    // A rebuild makes every tile read its picture anew, so it waits for a change in the column
    // count. The spinner, empty and error states have no cells and do not depend on columns_.
    if (columnsFor(gridWidth()) != columns_ && pictures_ && !pictures_->isEmpty() && !error_) display();
}

// The page's own width less the body's margins: the body itself is only laid out later.
int PastPicturesPage::gridWidth() const { return width() - 2 * Theme::of(this).metrics.spacing.l - 8; }

// Refresh always; while something is ticked, unticking all and deleting the ticked ones (shown
// disabled while an action runs).
void PastPicturesPage::updateBar() {
    const QString title = ticked_.isEmpty() ? QStringLiteral("Past pictures") : QStringLiteral("%1 ticked").arg(ticked_.size());
    setTitle(title);
    AppBarParts parts{.title = title};
    parts.actions.push_back(new BarAction(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] { reload(); }, this));
    if (!ticked_.isEmpty()) {
        parts.actions.push_back(new BarAction(QStringLiteral("close"), QStringLiteral("Untick all"), [this] {
            ticked_.clear();
            display();
        }, this));
        std::function<void()> removeTicked;
        if (!busy_) {
            removeTicked = [this] {
                // A copy, so ticks changed while the question is open do not alter what gets
                // deleted. QSet has no dependable order; sorting makes the deletes run by rising
                // id.
                QList<qint64> ids(ticked_.begin(), ticked_.end());
                std::sort(ids.begin(), ids.end());
                startOwnedTask(this, QStringLiteral("past pictures"), [this, ids] { return remove(ids); });
            };
        }
        parts.actions.push_back(new BarAction(QStringLiteral("delete"), QStringLiteral("Delete the ticked pictures"), removeTicked, this));
    }
    setTitleBar(new VeltoAppBar(std::move(parts), this));
}

void PastPicturesPage::display() {
    updateBar();
    const Theme& theme = Theme::of(this);
    // A tile's own press may have led here, so the old grid goes once that press is over.
    if (grid_) {
        grid_->hide();
        grid_->deleteLater();
    }
    grid_ = new QWidget(body());
    QVBoxLayout* column = flushColumn(grid_, theme.metrics.spacing.m);
    // The order of the cases matters: an error covers even a list read earlier, no value means not
    // read yet, and an empty list means read with nothing in it.
    if (error_) {
        auto* text = new QLabel(*error_, grid_);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter);
        theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(text);
        column->addWidget(text);
        auto* again = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Try again"), {}, grid_);
        connect(again, &QPushButton::clicked, this, &PastPicturesPage::reload);
        column->addWidget(again);
    } else if (!pictures_) {
        column->addWidget(new BusySpinner(32, 3, theme.scheme.primary, grid_), 0, Qt::AlignHCenter);
    } else if (pictures_->isEmpty()) {
        column->addWidget(new VeltoIcon(QStringLiteral("photo_library"), 48, theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface), grid_), 0, Qt::AlignHCenter);
        auto* text = new QLabel(QStringLiteral("No past pictures yet. When you change your picture, the old one is kept here."), grid_);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter);
        theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(text);
        column->addWidget(text);
    } else {
        auto* cells = new QGridLayout;
        cells->setSpacing(kGap);
        // At least one full cell, even before the page has a real size and gridWidth() may be tiny
        // or negative. For 500 this gives 3 columns, each (500 - 24) / 3 = 158 wide and 202 high.
        const int width = std::max(gridWidth(), kCellMaxWidth);
        columns_ = columnsFor(width);
        const int cellWidth = (width - (columns_ - 1) * kGap) / columns_;
        int at = 0;
        for (const PastPicture& picture : *pictures_) {
            // Copied for the callbacks, because picture refers into pictures_, which the next
            // load() replaces.
            const qint64 id = picture.id;
            auto* tile = new PastTile(profile_, picture, ticked_.contains(id), !ticked_.isEmpty(), [this, id] { tap(id); },
                                      [this, id] { tick(id); },
                                      [this, id] { startOwnedTask(this, QStringLiteral("past pictures"), [this, id] { return remove({id}); }); },
                                      grid_);
            tile->setFixedSize(cellWidth, int(cellWidth / 0.78));
            // Filled row by row: with 3 columns, the fifth picture (at is 4) lands in row 1,
            // column 1, counted from 0.
            cells->addWidget(tile, at / columns_, at % columns_);
            ++at;
        }
        column->addLayout(cells);
    }
    column->addStretch();
    bodyLayout()->insertWidget(0, grid_, 1);
    // A child made after its parent is on screen starts out hidden.
    grid_->show();
}

void PastPicturesPage::tap(qint64 id) {
    // Taps do nothing while an action runs. With no ticks a tap offers to put the picture back;
    // with some it toggles, as remove() returns false for an id that was not ticked. Unticking the
    // last one returns taps to their first meaning.
    if (busy_) return;
    if (ticked_.isEmpty()) {
        startOwnedTask(this, QStringLiteral("past pictures"), [this, id] { return use(id); });
        return;
    }
    if (!ticked_.remove(id)) ticked_.insert(id);
    display();
}

void PastPicturesPage::tick(qint64 id) {
    // Only adds, so a long press on a ticked picture leaves it ticked. The first tick turns every
    // tile's delete button into a tick on the redraw.
    ticked_.insert(id);
    display();
}

// The action is taken by value so that it lives in this coroutine's frame: a coroutine lambda
// reads its captures from the function object, which must last until its task is done.
QCoro::Task<> PastPicturesPage::runAction(std::function<QCoro::Task<>()> action, QString done) {
    busy_ = true;
    display();
    QString said = done;
    try {
        auto running = guarded(this, action());
        co_await running;
    } catch (const std::exception&) {
        said = failureWords(std::current_exception());
    }
    NotificationBar::show(this, said);
    // Cleared before load(), whose closing display() would otherwise draw the bar as still busy.
    // The list is read again after a failure too, since deleting several may have got part of the
    // way.
    busy_ = false;
    co_await load();
}

QCoro::Task<> PastPicturesPage::use(qint64 id) {
    VeltoConfirmParts parts;
    parts.icon = QStringLiteral("account_circle");
    VeltoProfile& profile = profile_;
    parts.content = [&profile, id](QWidget* parent) {
        auto* box = new QWidget(parent);
        auto* column = new QVBoxLayout(box);
        auto* thumb = new PastThumb(profile, id, true, box);
        thumb->setFixedSize(160, 160);
        column->addWidget(thumb, 0, Qt::AlignHCenter);
        auto* words = new QLabel(QStringLiteral("It becomes your profile picture everywhere. Your picture now is kept here."), box);
        words->setWordWrap(true);
        column->addWidget(words);
        return box;
    };
    parts.confirmLabel = QStringLiteral("Use it");
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Use this picture?"), parts));
    // Declining ends here, before runAction(), so there is neither a message nor a reload.
    if (!co_await asking) co_return;
    // Awaited as a named task: a run awaited straight from its call destroyed its action twice.
    auto running = runAction([&profile, id] { return profile.usePastPicture(id); }, QStringLiteral("Picture changed"));
    co_await running;
}

QCoro::Task<> PastPicturesPage::remove(QList<qint64> ids) {
    if (busy_ || ids.isEmpty()) co_return;
    const int n = int(ids.size());
    VeltoConfirmParts parts;
    parts.icon = QStringLiteral("delete_forever");
    parts.words = QStringLiteral("This cannot be undone.");
    parts.confirmLabel = QStringLiteral("Delete");
    parts.destructive = true;
    const QString title = n > 1 ? QStringLiteral("Delete these %1 pictures from the server for good?").arg(n)
                                : QStringLiteral("Delete this picture from the server for good?");
    auto asking = guarded(this, veltoConfirm(this, title, parts));
    if (!co_await asking) co_return;
    VeltoProfile& profile = profile_;
    QSet<qint64>& ticked = ticked_;
    auto running = runAction([&profile, &ticked, ids]() -> QCoro::Task<> {
        for (qint64 id : ids) {
            // One after another, each tick dropped only once its delete went through. If 3, 7 and
            // 9 are ticked and 7 fails, the exception ends the loop: 3 is deleted, while 7 and 9
            // keep their ticks for another try.
            co_await profile.deletePastPicture(id);
            ticked.remove(id);
        }
    }, n > 1 ? QStringLiteral("Deleted %1 pictures").arg(n) : QStringLiteral("Picture deleted"));
    co_await running;
}

QCoro::Task<> openPastPictures(QWidget* context, VeltoProfile& profile) {
    Navigator* navigator = Navigator::of(context);
    // Without a navigator above the context this completes at once and opens nothing. The page
    // keeps the profile by reference, so the profile has to outlive it.
    if (!navigator) co_return;
    co_await navigator->push(PageRoute::of([&profile] { return new PastPicturesPage(profile); }));
}

}  // namespace velto

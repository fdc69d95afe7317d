/*
 * Draws a chat's unfinished sends from live items that the sending code keeps updating. The column
 * asks ChatSending for its chat's items whenever the list tells of a change, and keeps one bubble
 * per item. A bubble rebuilds its whole content when the shape of the send changes, such as its
 * stage, poster or a part's outcome, while progress reports go straight to the ring, the words or
 * the status line. Bubbles share ownership of their items, so an item that left the list stays
 * valid while a bubble shows it. Replaced widgets are deleted later, because a rebuild can start
 * inside a click on one of them.
 */
#include "chat_ui/src/page/sending/chat_sending_bubble.h"

#include "chat_ui/src/lines/bubble_geometry.h"
#include "chat_ui/src/lines/content_layout.h"
#include "chat_ui/src/lines/picture_loader.h"
#include "chat_ui/src/lines/row_painter.h"
#include "chat_ui/src/page/sending/chat_status_line.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_pulse.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace velto {

// Rounds down so that a share just short of 1 does not read as finished: 0.999 gives 99%, where
// the video note's words, which round to the nearest, give 100%.
QString percentDown(double share) { return QString::number(qint64(std::floor(share * 100))) + '%'; }

namespace {

const QColor darkBox(0x21, 0x21, 0x21);

// A picture area with rounded corners: the picture cropped to cover (or a dark box with a
// movie icon), a veil, a white ring of the share in the middle with its percentage, or the
// error mark of a failed part.
class SendingPicture : public QWidget {
public:
    // The progress is watched, not owned. The bubble holds the item and with it the notifier; the
    // QPointer turns null should the notifier go first, and painting and follow() both check for
    // that.
    SendingPicture(QSize size, double ring, double radius, SendProgress* progress, QWidget* parent)
        : QWidget(parent), ring_(ring), radius_(radius), progress_(progress), turn_(new QVariantAnimation(this)) {
        setFixedSize(size);
        turn_->setStartValue(0.0);
        turn_->setEndValue(360.0);
        turn_->setDuration(1200);
        // A loop count of -1 repeats until stop() is called, so follow() has to end the turn once
        // a share arrives or the part fails.
        turn_->setLoopCount(-1);
        connect(turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
        if (progress_) connect(progress_, &Listenable::changed, this, [this] { follow(); });
        // A share may have been reported before this widget was made, and the signal tells only of
        // later changes, so the starting state is read here.
        follow();
    }

    // A picture that cannot be decoded leaves the dark box.
    void setPicture(const std::optional<QByteArray>& bytes) {
        // Cleared first, so that passing no bytes drops an earlier picture. A null image is what
        // makes paintEvent draw the movie icon.
        picture_ = QImage();
        if (bytes) picture_.loadFromData(*bytes);
        update();
    }
    void setFailed(bool failed) {
        failed_ = failed;
        // A failure also has to stop the spinning arc, which follow() decides from failed_
        // together with the progress.
        follow();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), radius_, radius_);
        painter.setClipPath(clip);
        painter.fillRect(rect(), darkBox);
        if (!picture_.isNull()) {
            // Scaled until both sides cover the area, then centred, with the clip cutting off the
            // overhang. A 1000x500 picture in a 252x168 area becomes 336x168 and is drawn from x =
            // -42.
            const QImage cover = picture_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            painter.drawImage(QPointF((width() - cover.width()) / 2.0, (height() - cover.height()) / 2.0), cover);
        } else {
            const QPixmap movie = VeltoIcons::pixmap(QStringLiteral("movie"), 40, FixedRoles::media.dimmedInk);
            // A pixmap counts device pixels while the painter here counts logical ones, so its
            // size is divided by the pixel ratio before centring.
            painter.drawPixmap(QPointF((width() - movie.width() / movie.devicePixelRatio()) / 2.0,
                                       (height() - movie.height() / movie.devicePixelRatio()) / 2.0),
                               movie);
        }
        painter.fillRect(rect(), FixedRoles::media.buttonBackdrop);
        const QPointF middle = QRectF(rect()).center();
        if (failed_) {
            const QPixmap error = VeltoIcons::pixmap(QStringLiteral("error"), 32, FixedRoles::media.ink);
            painter.drawPixmap(middle - QPointF(16, 16), error);
            return;
        }
        // Inset by 3 on each side because the 4 wide pen reaches 2 beyond the ellipse: a ring of
        // 96 gives a box of 90, and the stroke stays within the 96.
        const QRectF box(middle.x() - ring_ / 2 + 3, middle.y() - ring_ / 2 + 3, ring_ - 6, ring_ - 6);
        const bool known = progress_ && progress_->value().has_value();
        const double share = known ? progress_->value().value_or(0) : 0;
        QColor track = FixedRoles::media.ink;
        track.setAlpha(70);
        painter.setPen(QPen(track, 4));
        painter.drawEllipse(box);
        painter.setPen(QPen(FixedRoles::media.ink, 4, Qt::SolidLine, Qt::RoundCap));
        if (known) {
            // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting
            // at 90 * 16 puts the start at the top, and the minus sign makes the ring fill
            // clockwise: a share of 0.25 spans -1440, a quarter turn.
            painter.drawArc(box, 90 * 16, -int(share * 360 * 16));
            QFont font = painter.font();
            font.setBold(true);
            font.setPixelSize(ring_ > 80 ? 24 : 14);
            painter.setFont(font);
            painter.drawText(box, Qt::AlignCenter, percentDown(share));
        } else {
            // No share yet: a quarter arc whose start moves clockwise with the animation's angle.
            painter.drawArc(box, int(-turn_->currentValue().toDouble() * 16), 90 * 16);
        }
    }

private:
    // Brings the animation in line with the state and repaints. It runs after each progress report
    // and each setFailed(), so it must cope with being called again in the same state.
    void follow() {
        // Spinning depends on whether a share exists, not on its size: a reported 0.0 is a known
        // share and shows as 0%.
        const bool spinning = progress_ && !progress_->value() && !failed_;
        if (spinning && turn_->state() != QAbstractAnimation::Running) turn_->start();
        if (!spinning) turn_->stop();
        update();
    }

    double ring_;
    double radius_;
    QPointer<SendProgress> progress_;
    QVariantAnimation* turn_;
    QImage picture_;
    bool failed_ = false;
};

// A sent part: the cell of the line it became, drawn as the line list draws that line in an
// album (its own picture as far as it has come, or its video tile).
class SentPart : public QWidget {
public:
    SentPart(ChatLine line, QSize size, PictureLoader& pictures, QWidget* parent)
        : QWidget(parent), line_(std::move(line)), pictures_(&pictures) {
        setFixedSize(size);
        setAccessibleName(QStringLiteral("Sent"));
        connect(pictures_, &PictureLoader::changed, this, [this](const QString& lineId) {
            // The loader is shared and tells of any line's picture, so a tile repaints just for
            // its own line.
            if (lineId == line_.id) update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::of(this);
        RowContext context;
        context.theme = &theme;
        context.widget = this;
        context.pictures = pictures_;
        context.now = Clock::nowUtc();
        // The layout is made afresh on each paint, so a picture that has come further or a changed
        // theme shows without any state kept here.
        RowLayout layout;
        placeCell(layout, line_, context, theme.scheme.onSurface, QRectF(rect()));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintRow(painter, layout, QPointF(0, 0), pictures_);
    }

private:
    ChatLine line_;
    QPointer<PictureLoader> pictures_;
};

// Cuts to whole seconds, so 59,999 ms is shown as 59 seconds.
QLabel* lengthTag(std::chrono::milliseconds length, QWidget* parent) {
    auto* tag = new QLabel(ChatStatusWords::time(length.count() / 1000), parent);
    const Spacing& gap = Theme::of(parent).metrics.spacing;
    // The first arg() call fills %1 and %2 together and the later ones fill %3 and %4, so the
    // order of the calls matters. The backdrop is written with HexArgb to keep its alpha, which a
    // plain name() would drop.
    tag->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:4px;padding:%3px %4px;font-size:11px}")
                           .arg(FixedRoles::media.ink.name(), FixedRoles::media.controlsBackdrop.name(QColor::HexArgb))
                           .arg(gap.xxs / 2)
                           .arg(gap.xs + gap.xxs / 2));
    return tag;
}

}  // namespace

// Connects the fields whose change alters which widgets are needed, then builds once. Progress is
// left out on purpose: the content widgets follow it themselves, and rebuilding on each report
// would replace the Cancel button under the pointer.
ChatSendingBubble::ChatSendingBubble(SendingItem item, QColor colour, QWidget* parent, PictureLoader* pictures)
    : QWidget(parent),
      item_(std::move(item)),
      colour_(colour),
      pictures_(pictures ? pictures : &PictureLoader::instance()),
      column_(new QVBoxLayout(this)) {
    const int inset = Theme::of(parent).metrics.spacing.xs;
    column_->setContentsMargins(inset, inset, inset, inset);
    // An item with parts is drawn as an album whatever its stage, so only an item without parts
    // needs to rebuild on a stage change.
    if (item_->parts.empty()) connect(&item_->stage, &Listenable::changed, this, &ChatSendingBubble::build);
    connect(&item_->sendWhenReady, &Listenable::changed, this, &ChatSendingBubble::build);
    connect(&item_->picture, &Listenable::changed, this, &ChatSendingBubble::build);
    connect(&item_->length, &Listenable::changed, this, &ChatSendingBubble::build);
    build();
}

void ChatSendingBubble::paintEvent(QPaintEvent*) {
    FillPainter painter(this, colour_);
    painter.drawRoundedRect(QRectF(rect()), 16, 16);
}

// Replaces the whole content with one built from the item's present state. Parts decide first,
// then the stage: parts give an album, a stage gives a video, and neither gives a video note.
void ChatSendingBubble::build() {
    while (QLayoutItem* old = column_->takeAt(0)) {
        if (QWidget* widget = old->widget()) {
            // Hidden at once because deletion waits for the event loop, and a widget taken out of
            // the layout would otherwise stay painted under its successor. Deleting it right here
            // would destroy the send-when-ready button inside its own click.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, and deleting that item does not
        // delete its widget.
        delete old;
    }
    QWidget* content = !item_->parts.empty() ? album() : item_->stage.value() ? video() : videoNote();
    column_->addWidget(content);
}

QWidget* ChatSendingBubble::album() {
    // The parts as the media grid an album line draws: four cells at most, the last one
    // standing for the rest with "+" and their number.
    const int count = int(item_->parts.size());
    const MediaGridLayout layout = mediaGrid(count);
    auto* grid = new QWidget(this);
    grid->setFixedSize(layout.size.toSize());
    std::vector<std::pair<bool, bool>> drawn;  // each part's sent and failed state as drawn
    // Covers all parts, also those without a cell of their own, so that a change in one of them
    // rebuilds the grid too.
    for (const SendingPart& part : item_->parts) drawn.emplace_back(part->line.has_value(), part->failed);
    for (size_t index = 0; index < layout.cells.size(); ++index) {
        const SendingPart& part = item_->parts[index];
        const QRect cell = layout.cells[index].toRect();
        QWidget* tile = nullptr;
        if (part->line) {
            tile = new SentPart(*part->line, cell.size(), *pictures_, grid);
        } else {
            // The tile follows the part's own notifier, so a report for one part redraws just that
            // ring.
            auto* going = new SendingPicture(cell.size(), 56, 12, &part->progress, grid);
            // A video part gets no picture even when it has a thumb, which leaves the dark box
            // with the movie icon.
            going->setPicture(part->isVideo ? std::nullopt : part->thumb);
            going->setFailed(part->failed);
            going->setAccessibleName(part->failed ? QStringLiteral("Not sent") : QStringLiteral("Sending"));
            tile = going;
        }
        tile->move(cell.topLeft());
        const bool last = index + 1 == layout.cells.size();
        if (last && layout.extra > 0) {
            // The covered cell hides a part of its own as well, hence the extra one: with
            // layout.extra at 2 the label reads "+3".
            const QString more = QStringLiteral("+") + QString::number(layout.extra + 1);
            auto* cover = new QLabel(more, tile);
            cover->setGeometry(QRect(QPoint(0, 0), cell.size()));
            cover->setAlignment(Qt::AlignCenter);
            cover->setAttribute(Qt::WA_TransparentForMouseEvents);
            cover->setStyleSheet(QStringLiteral("QLabel{color:%1;background:%2;border-radius:12px;"
                                                "font-size:32px;font-weight:bold}")
                                     .arg(FixedRoles::media.ink.name(), FixedRoles::scrim.name(QColor::HexArgb)));
            tile->setAccessibleName(tile->accessibleName() + QStringLiteral(", ") + more + QStringLiteral(" more"));
        }
    }
    // A part's outcome comes through the list's notice; a part that went shows its line.
    connect(&ChatSending::instance(), &Listenable::changed, grid, [this, drawn] {
        // Other sends in the list cause this notice too, so the parts are compared with what was
        // drawn and nothing is rebuilt when they match. The grid is the connection's context, so a
        // deleted grid takes its old snapshot along.
        for (size_t index = 0; index < drawn.size() && index < item_->parts.size(); ++index) {
            const SendingPart& part = item_->parts[index];
            // One difference is enough, since build() redraws all parts and the new grid takes a
            // new snapshot.
            if (drawn[index] != std::pair(part->line.has_value(), part->failed)) return build();
        }
    });
    return grid;
}

QWidget* ChatSendingBubble::video() {
    const Theme& theme = Theme::of(this);
    // Fixed for the life of these widgets; a stage change runs build() again, so the tip, the
    // words and the switch below cannot disagree about the stage.
    const bool converting = item_->stage.value() == ChatSendingStage::converting;
    auto* box = new QWidget(this);
    box->setMaximumWidth(260);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    const Spacing& gap = theme.metrics.spacing;
    column->setSpacing(gap.xs + gap.xxs);

    auto* picture = new SendingPicture(QSize(252, 168), 96, 12, &item_->progress, box);
    picture->setPicture(item_->picture.value());
    auto* layers = new QGridLayout(picture);
    layers->setContentsMargins(gap.xs + gap.xxs, gap.xs + gap.xxs, gap.xs + gap.xxs, gap.xs + gap.xxs);
    if (const std::optional<std::chrono::milliseconds> length = item_->length.value())
        layers->addWidget(lengthTag(*length, picture), 1, 0, Qt::AlignLeft | Qt::AlignBottom);
    if (item_->onCancel) {
        auto* cancel = new QToolButton(picture);
        cancel->setIcon(QIcon(VeltoIcons::pixmap(QStringLiteral("close"), 18, FixedRoles::media.ink)));
        cancel->setStyleSheet(QStringLiteral("QToolButton{background:%1;border-radius:14px;padding:%2px}")
                                  .arg(FixedRoles::media.controlsBackdrop.name(QColor::HexArgb))
                                  .arg(gap.xs));
        const QString tip = converting ? QStringLiteral("Cancel: stop converting and do not send")
                                       : QStringLiteral("Cancel: stop sending");
        cancel->setToolTip(tip);
        cancel->setAccessibleName(tip);
        // The handler keeps its own copy of the callback, so the call does not go through the
        // item, whose send it may end.
        connect(cancel, &QToolButton::clicked, this, [cancelSend = item_->onCancel] { cancelSend(); });
        layers->addWidget(cancel, 0, 1, Qt::AlignRight | Qt::AlignTop);
    }
    column->addWidget(picture);

    auto* words = new QLabel(box);
    words->setAlignment(Qt::AlignCenter);
    theme.text.bodyMedium.withWeight(600).withColour(theme.scheme.onSurface).applyTo(words);
    // While converting, the share shows in the ring alone. While sending, it joins the words:
    // 0.456 reads as 45%, the same figure as in the ring.
    const auto wordsNow = [item = item_, converting, words] {
        const std::optional<double> share = item->progress.value();
        words->setText(converting ? QStringLiteral("Please wait, converting video")
                       : share    ? QStringLiteral("Sending\u2026 ") + percentDown(*share)
                                  : QStringLiteral("Sending"));
    };
    wordsNow();
    // The label is the context, so the updates end with it when the content is replaced.
    connect(&item_->progress, &Listenable::changed, words, wordsNow);
    column->addWidget(new VeltoPulse(words, std::chrono::milliseconds(1200), box));

    if (converting && item_->onSendWhenReady) {
        const bool ready = item_->sendWhenReady.value();
        auto* button = new VeltoButton(ready ? VeltoButton::Kind::outlined : VeltoButton::Kind::filled,
                                       ready ? QStringLiteral("Sends when ready (tap to wait for Send instead)")
                                             : QStringLiteral("Send when ready"),
                                       ready ? QStringLiteral("check_circle") : QStringLiteral("send"), box);
        connect(button, &QPushButton::clicked, this, [item = item_] {
            // The new value is worked out before it is set, as setting it runs build() and
            // replaces this button. The captured item, not the bubble's field, carries the handler
            // through to the callback.
            const bool now = !item->sendWhenReady.value();
            item->sendWhenReady.setValue(now);
            item->onSendWhenReady(now);
        });
        column->addWidget(button);
    }
    return box;
}

QWidget* ChatSendingBubble::videoNote() {
    const Theme& theme = Theme::of(this);
    auto* holder = new QWidget(this);
    holder->setMaximumWidth(300);
    auto* column = new QVBoxLayout(holder);
    const Spacing& gap = theme.metrics.spacing;
    column->setContentsMargins(gap.s, gap.xs + gap.xxs, gap.s, gap.xs + gap.xxs);
    // Makes a complete status line for the present share. ChatStatusLine fixes its words and bar
    // when it is made, so each report needs a new one.
    const auto line = [this, &theme, holder] {
        ChatStatusLine::Parts parts;
        parts.text = ChatStatusWords::sending(item_->kind, item_->progress.value());
        parts.icon = QStringLiteral("videocam");
        // Together with the bar this keeps the videocam icon: a busy line shows the spinner only
        // when it has no bar.
        parts.busy = true;
        parts.bar = true;
        parts.progress = item_->progress.value();
        parts.background = colour_;
        parts.ink = theme.scheme.onSurface;
        return new ChatStatusLine(std::move(parts), holder);
    };
    column->addWidget(line());
    // The column holds a single status line, so taking item 0 and adding the new line keeps it at
    // one.
    connect(&item_->progress, &Listenable::changed, holder, [column, line] {
        if (QLayoutItem* old = column->takeAt(0)) {
            if (QWidget* widget = old->widget()) widget->deleteLater();
            delete old;
        }
        column->addWidget(line());
    });
    return holder;
}

ChatSendingColumn::ChatSendingColumn(QString key, QWidget* parent)
    : QWidget(parent), key_(std::move(key)),
      colour_(VeltoChatLook{QStringLiteral("trusted"), std::nullopt, std::nullopt, Theme::of(parent).scheme.primary}.mine(
          Theme::of(parent))),
      bubbles_(new KeyedRowList(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Theme::of(parent).metrics.spacing.m, 0, Theme::of(parent).metrics.spacing.m, 0);
    column->addWidget(bubbles_);
    bubbles_->setSpacing(Theme::of(parent).metrics.spacing.xs);
    // A bubble's Cancel may end its own send while it is being handled.
    bubbles_->setRemovedLater(true);
    connect(&ChatSending::instance(), &Listenable::changed, this, &ChatSendingColumn::follow);
    // Picks up sends that had started before this column was made, since the signal tells only of
    // later changes.
    follow();
}

int ChatSendingColumn::bubbleCount() const { return int(shown_.size()); }

void ChatSendingColumn::follow() {
    const std::vector<SendingItem> now = ChatSending::instance().inChat(key_);
    // Compares the pointers and their order, not the contents. A part's outcome or a send in
    // another chat leaves the list equal, and the bubbles stay untouched.
    if (now == shown_) return;
    shown_ = now;
    // A bubble follows its own send: a send that starts or ends leaves the others (and a focused
    // Cancel) as they are.
    bubbles_->setItems(
        shown_, [](const SendingItem& item) { return QString::number(quintptr(item.get()), 16); },
        [this](const SendingItem& item) -> QWidget* {
            // The stretch before the bubble pushes it to the far side of the row, and the bubble
            // takes just the width it needs.
            auto* holder = new QWidget(this);
            auto* row = new QHBoxLayout(holder);
            row->setContentsMargins(0, 0, 0, 0);
            row->addStretch();
            row->addWidget(new ChatSendingBubble(item, colour_, holder));
            return holder;
        },
        [](QWidget*, const SendingItem&) {});
    // Hidden when empty, so that the column's place in the page collapses.
    setVisible(!shown_.empty());
}

}  // namespace velto

/*
 * Builds and runs the sheet in which a post is written, edited, posted again or sent as chat
 * messages. Two text controllers, the media and place helpers and a few plain fields hold the
 * state; values() snapshots it, and comparing that with start_ tells whether leaving must ask. A
 * change of choice ends in redraw(), which rebuilds the rows below the body from that state, while
 * typing only refreshes the counters unless the changed flag flips. A send runs as a coroutine:
 * send() sets busy_, tests the draft, then goes through sendDirect() or publishDraft(). On success
 * closing_ is set before the sheet is closed, so the clean-up that follows leaves it alone.
 */
#include "broadcast/src/ui/broadcast_composer.h"

#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/services/feed_options.h"
#include "broadcast/src/ui/broadcast_actions.h"
#include "broadcast/src/ui/broadcast_hooks.h"
#include "broadcast/src/ui/composer_media.h"
#include "broadcast/src/ui/composer_pieces.h"
#include "broadcast/src/ui/composer_place.h"
#include "broadcast/src/ui/feed_options_card.h"
#include "device_contacts/src/ui/contact_palette_list.h"
#include "device_contacts/src/ui/contact_palette_views.h"
#include "toolkit/src/modal_route.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/text/emoji_formatter.h"
#include "ui/src/text/graphemes.h"
#include "ui/src/text/plain_text_binding.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/pick_zavevid.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

namespace velto {

namespace {

constexpr int kPaletteDot = 20;
// The dropdown's value of "Send as a message".
const QString kDirect = QStringLiteral("direct");

}  // namespace

// The parameter input is moved from in the initialiser list, so the body reads input_ alone.
// palette_ is settled first because the default audience and the text limit both depend on it.
BroadcastComposer::BroadcastComposer(BroadcastComposeSheet input, ComposerServices services, QWidget* parent)
    : QWidget(parent), input_(std::move(input)), services_(std::move(services)) {
    const std::optional<Broadcast>& post = input_.editing;
    palette_ = post && post->palette ? post->palette : input_.palette;
    where_ = new ComposerPlace(post && post->place ? post->place : input_.place, this);
    connect(where_, &ComposerPlace::changed, this, [this] { redraw(); });
    // The audience of a post that has none of its own: anyone with a palette, zavevid without. An
    // edited post that carries no audience gets the same default.
    const BroadcastAudience fresh = palette_ ? BroadcastAudience::anyone : BroadcastAudience::zavevid;
    audience_ = post ? post->audience.value_or(fresh) : fresh;
    if (post) {
        people_ = post->audienceUserIds;
        permanent_ = post->permanent;
    }
    media_ = new ComposerMedia(input_.editing, services_.posts, this);
    connect(media_, &ComposerMedia::changed, this, [this] { redraw(); });
    connect(media_, &ComposerMedia::noted, this, [this](const QString& text) { say(text); });
    connect(media_, &ComposerMedia::paletteAsked, this, [this] { pickPalette(); });
    title_ = new TextController(post ? post->title : QString(), this);
    // Limits and counters count characters as members see them: an emoji or a flag is one.
    title_->setFormatters({InputFormatters::characterLimit(ComposerLimits::title, graphemes::count), emojiFormatter()});
    text_ = new TextController(post ? post->text : input_.text, this);
    // Words handed in longer than the limit stay as they are (publishing refuses them); typing
    // may shorten them but never lengthen past the limit.
    text_->setFormatters({[this](const TextValue& old, const TextValue& proposed) {
                              // Asked anew on each edit, because picking or dropping a palette
                              // while the sheet is open can change the limit.
                              const qsizetype limit = textLimit();
                              const int length = graphemes::count(proposed.text);
                              // With a limit of 10 and 14 characters handed in, an edit to 13
                              // passes, one to 15 is turned back to the old value, and swapping
                              // one letter for another at 14 passes too.
                              return length > limit && length > graphemes::count(old.text) ? old : proposed;
                          },
                          emojiFormatter()});
    // Taken after the handed-in title, text, palette and place are set, so those don't count as
    // changes. Files from input_.media are added further down and are not part of this snapshot.
    start_ = values();
    buildFields();

    // Connected only after buildFields(), since showCounters() writes to the labels made there.
    connect(title_, &TextController::changed, this, [this] {
        showCounters();
        retest();
    });
    connect(text_, &TextController::changed, this, [this] {
        showCounters();
        retest();
    });
    // Ctrl+Enter publishes from the fields (which would take the key themselves) and from the
    // rest of the sheet.
    titleField_->input()->installEventFilter(this);
    body_->installEventFilter(this);

    // The first call makes rest_; later calls replace it.
    redraw();
    // Opened with files, the member looks at them first rather than at the title.
    if (input_.media.isEmpty()) {
        setFocusProxy(titleField_->input());
    } else {
        // Without a focus proxy the sheet itself must be able to take the focus that
        // attachToRoute() directs to it.
        setFocusPolicy(Qt::ClickFocus);
        add(input_.media);
    }
    // The handle is kept for the life of the sheet and given back in the destructor.
    drop_ = VeltoWeb::takeFiles();
    setAcceptDrops(true);
}

// The heading, the title and the body with their counters, and the place of the rest below them.
void BroadcastComposer::buildFields() {
    const Theme& theme = Theme::of(parentWidget());
    auto* column = new QVBoxLayout(this);
    const QMargins page = theme.metrics.padding.page;
    column->setContentsMargins(page);
    column->setSpacing(theme.metrics.spacing.m);
    heading_ = new QLabel(composerHeading(shownCase()), this);
    heading_->setWordWrap(true);
    theme.text.titleLarge.applyTo(heading_);
    column->addWidget(heading_);

    // The field's own limit and counter would count code units: the sheet keeps its own.
    titleField_ = new TextField(title_, {.label = QStringLiteral("Title")}, this);
    titleField_->input()->setAccessibleName(QStringLiteral("Title"));
    column->addWidget(titleField_);
    titleCounter_ = composerSmallLine({}, this);
    titleCounter_->setAlignment(Qt::AlignRight);
    column->addWidget(titleCounter_);

    body_ = new QPlainTextEdit(this);
    // Tab moves on to the next control instead of typing a tab character, so the keyboard can get
    // out of the field.
    body_->setTabChangesFocus(true);
    body_->setPlaceholderText(composerBodyHint(shownCase()));
    body_->setAccessibleName(composerBodyHint(shownCase()));
    // The field grows between two and six lines of its own font. With a line spacing of 20 and a
    // small spacing of 8 that is 2 * 20 + 16 = 56 up to 6 * 20 + 16 = 136 pixels.
    const int line = QFontMetrics(body_->font()).lineSpacing();
    body_->setMinimumHeight(2 * line + 2 * theme.metrics.spacing.s);
    body_->setMaximumHeight(6 * line + 2 * theme.metrics.spacing.s);
    PlainTextBinding::bind(text_, body_);
    column->addWidget(body_);
    bodyCounter_ = composerSmallLine({}, this);
    bodyCounter_->setAlignment(Qt::AlignRight);
    column->addWidget(bodyCounter_);

    // Starts empty and stays last in the column, so the rows that redraw() puts into it are always
    // below the body.
    restLayout_ = new QVBoxLayout;
    restLayout_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(restLayout_);
}

BroadcastComposer::~BroadcastComposer() { VeltoWeb::stopTaking(drop_); }

// The facts that the headings, hints, notes and button labels are chosen from. It carries
// directApplies() and not direct_, so a remembered "Send as a message" has no effect on the
// wording while a palette is set.
ComposerCase BroadcastComposer::shownCase() const {
    return {.editing = editing(),
            .repost = input_.repost,
            .palette = palette_.has_value(),
            .direct = directApplies(),
            .audience = audience_,
            .people = int(people_.size())};
}

// What counts as a change, in a form that can be compared: the palette becomes its wire text,
// empty for none. hours_ is not included; lastsTouched_ stands for it, so choosing a lifetime is
// recorded even when the same one is chosen again.
ComposerValues BroadcastComposer::values() const {
    return {.title = title_->text(),
            .text = text_->text(),
            .picked = int(media_->picked().size()),
            .keepOld = media_->keepsOld(),
            .audience = audience_,
            .people = people_,
            .place = where_->place(),
            .permanent = permanent_,
            .direct = direct_,
            .paletteWire = palette_ ? palette_->toWire() : QString(),
            .lastsTouched = lastsTouched_};
}

const QList<PickedMedia>& BroadcastComposer::picked() const { return media_->picked(); }

const std::optional<BroadcastPlace>& BroadcastComposer::place() const { return where_->place(); }

bool BroadcastComposer::isChanged() const { return composerChanged(start_, values()); }

void BroadcastComposer::say(const QString& text) const { NotificationBar::show(this, text); }

void BroadcastComposer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    attachToRoute();
}

void BroadcastComposer::attachToRoute() {
    // A widget can be shown many times. Once the barrier is found later shows do nothing; until
    // then each show looks again.
    if (barrier_) return;
    // A tap outside the sheet and Escape reach the route's barrier; while the sheet is changed
    // they ask here instead of closing it.
    Navigator* navigator = Navigator::of(this);
    // qobject_cast passes null through, so having no navigator, no route or a route of another
    // kind all end here quietly.
    if (auto* route = qobject_cast<ModalRoute*>(navigator ? navigator->routeOf(this) : nullptr)) {
        barrier_ = route->barrier();
        if (barrier_) barrier_->installEventFilter(this);
        // The kit's scroll view around the sheet gives the opening focus to the sheet's choice.
        if (route->content() && route->content() != this) route->content()->setFocusProxy(this);
        // Sets the state for the first showing; redraw() keeps it current with the same condition.
        // During a send back is not refused.
        route->setRefusesBack(isChanged() && !busy_);
    }
}

// Qt hands a key press that a child ignored on to its parent, so this covers the buttons and
// dropdowns. Other keys go to the base class and may travel further up.
void BroadcastComposer::keyPressEvent(QKeyEvent* event) {
    if (isPublishKey(event)) {
        publish();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool BroadcastComposer::isPublishKey(const QEvent* event) {
    // The type must be tested before the cast below, since the event filter passes events of every
    // kind.
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Key_Enter is the one on the number pad. Only the Ctrl bit is tested, so Ctrl+Shift+Enter
    // publishes as well.
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier);
}

bool BroadcastComposer::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == titleField_->input() || watched == body_) && isPublishKey(event)) {
        publish();
        // Returning true keeps the key from the field; otherwise the body could act on it as well.
        return true;
    }
    // An unchanged or busy sheet doesn't interfere, and the barrier then handles the tap or key in
    // its own way.
    if (watched == barrier_ && isChanged() && !busy_) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // childAt() gives null on the bare barrier, which counts as outside. The sheet,
            // something within it, or a wrapper around it such as the scroll view all count as
            // inside, so a tap beside the rows but still on the wrapper asks nothing.
            QWidget* under = barrier_->childAt(at);
            const bool inside = under && (under == this || isAncestorOf(under) || under->isAncestorOf(this));
            if (!inside) {
                leave();
                // The barrier must not see this release, or it could close the sheet before the
                // question is answered.
                return true;
            }
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            leave();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BroadcastComposer::showCounters() {
    titleCounter_->setText(QStringLiteral("%1/%2").arg(graphemes::count(title_->text())).arg(ComposerLimits::title));
    bodyCounter_->setText(QStringLiteral("%1/%2").arg(graphemes::count(text_->text())).arg(textLimit()));
}

// Rebuilding the rows for each key would be wasteful, so it happens only when the answer flips.
// The keystroke that makes the sheet changed redraws once, the following ones don't, and undoing
// everything by hand redraws once more.
void BroadcastComposer::retest() {
    const bool changed = isChanged();
    if (changed != changedShown_) redraw();
}

// Makes a whole new set of rows from the current state and swaps it for the old one. The rows hold
// no state of their own that has to survive, so a new choice must be stored in a field before this
// is called.
void BroadcastComposer::redraw() {
    const Theme& theme = Theme::of(this);
    // Remembered for retest(), which compares against what was last drawn.
    changedShown_ = isChanged();
    if (Navigator* navigator = Navigator::of(this))
        if (Route* route = navigator->routeOf(this)) route->setRefusesBack(changedShown_ && !busy_);
    heading_->setText(composerHeading(shownCase()));
    body_->setPlaceholderText(composerBodyHint(shownCase()));
    body_->setAccessibleName(composerBodyHint(shownCase()));
    showCounters();

    // The control that had the focus gets it back in the new rows, found by its name.
    QWidget* focused = focusWidget();
    // Stays empty on the first call, when rest_ is null, and when the title or body has the focus,
    // because those are not rebuilt and keep it by themselves.
    const QString focusName = focused && rest_ && rest_->isAncestorOf(focused) ? focused->accessibleName() : QString();
    auto* rest = new QWidget(this);
    QVBoxLayout* column = flushColumn(rest, theme.metrics.spacing.m);
    // A palette takes the place of media: with one set, the kept files, the picked strip and the
    // pick buttons are all left out.
    if (palette_) column->addWidget(paletteCard(rest));
    if (editing() && media_->keepsOld() && !palette_) column->addWidget(media_->keptRow(rest));
    if (!media_->picked().isEmpty() && !palette_) column->addWidget(media_->pickedStrip(rest));
    if (!palette_) column->addWidget(media_->buttons(rest, !editing()));
    // Left out for a direct send. The section gets a function rather than a flag, so it reads the
    // audience as it is at the moment of asking.
    if (!directApplies())
        column->addWidget(where_->section(rest, [this] { return reachesBeyondZavevid(audience_); }));
    column->addWidget(choiceRow(rest));
    const ComposerCase shown = shownCase();
    auto* note = new ElidedLine(audienceNote(shown), rest);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(note);
    column->addWidget(note);
    // The name is set in choiceRow() and the two must stay the same; without a match the
    // description is simply not set.
    if (QComboBox* audience = rest->findChild<QComboBox*>(QStringLiteral("audience")))
        audience->setAccessibleDescription(audienceNote(shown));
    // A direct send needs people whatever audience_ says, so the button also appears when, for
    // example, audience_ is still zavevid.
    if (shown.direct || audience_ == BroadcastAudience::selected || audience_ == BroadcastAudience::except) {
        auto* people = new VeltoButton(VeltoButton::Kind::outlined, peopleButtonLabel(shown), QStringLiteral("group_add"), rest);
        connect(people, &QPushButton::clicked, this, [this] { choosePeople(); });
        column->addWidget(people);
    }
    publish_ = publishButton(rest, shown);
    column->addWidget(publish_);

    if (rest_) {
        restLayout_->replaceWidget(rest_, rest);
        // Hidden at once so the old rows don't show beside the new ones until they are deleted.
        rest_->hide();
        // Deleted later because this often runs inside a signal from one of these very rows, such
        // as the audience dropdown, which must outlive its own handler.
        rest_->deleteLater();
    } else {
        restLayout_->addWidget(rest);
    }
    rest_ = rest;
    // A child made while its parent is already on screen starts hidden.
    rest->show();
    if (!focusName.isEmpty()) {
        // The first match wins, so controls in these rows need distinct and stable accessible
        // names. The focus policy test passes over labels that carry the same name.
        for (QWidget* child : rest->findChildren<QWidget*>())
            if (child->accessibleName() == focusName && child->focusPolicy() != Qt::NoFocus) {
                child->setFocus();
                break;
            }
    }
}

// The publish button, a spinner over its icon's place while a send runs.
QPushButton* BroadcastComposer::publishButton(QWidget* parent, const ComposerCase& shown) {
    const Theme& theme = Theme::of(parent);
    // While busy the icon is left out but the label stays, and the ring is drawn where the icon
    // was.
    auto* button = new VeltoButton(VeltoButton::Kind::filled, publishLabel(shown), busy_ ? QString() : publishIcon(shown), parent);
    button->setEnabled(!busy_);
    button->setAccessibleDescription(busy_ ? QStringLiteral("Busy") : QString());
    if (busy_) {
        const int side = theme.metrics.spacing.l;
        auto* ring = new BusySpinner(side, 2, theme.scheme.onPrimary, button);
        // The button is not laid out yet, so its height comes from the size hint. With a hint of
        // 40 and a side of 16 the ring sits at (40 - 16) / 2 = 12 from the top.
        ring->move(theme.metrics.padding.button.left(), (button->sizeHint().height() - side) / 2);
    }
    connect(button, &QPushButton::clicked, this, [this] { publish(); });
    return button;
}

// Needs palette_ to be set, as it is read without a test; redraw() calls this only then.
QWidget* BroadcastComposer::paletteCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* inside = new QWidget(parent);
    auto* line = new QHBoxLayout(inside);
    line->setContentsMargins(0, 0, 0, 0);
    auto* words = new QVBoxLayout;
    auto* name = new QLabel(QStringLiteral("🎨 ") + palette_->name, inside);
    name->setTextFormat(Qt::PlainText);  // a palette may come from another member
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    words->addWidget(name);
    words->addWidget(new ContactPaletteStrip(*palette_, kPaletteDot, inside));
    line->addLayout(words, 1);
    QToolButton* another = composerIconButton(QStringLiteral("swap_horiz"), QStringLiteral("Another palette"), inside);
    connect(another, &QToolButton::clicked, this, [this] { pickPalette(); });
    line->addWidget(another);
    // An edited palette post can swap its palette but not drop it.
    if (!(input_.editing && input_.editing->palette)) {
        QToolButton* none = composerIconButton(QStringLiteral("close"), QStringLiteral("No palette"), inside);
        connect(none, &QToolButton::clicked, this, [this] { dropPalette(); });
        line->addWidget(none);
    }
    return new VeltoCard(inside, theme.metrics.padding.card, {}, parent);
}

QWidget* BroadcastComposer::choiceRow(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    QHBoxLayout* line = flushRow(row, theme.metrics.spacing.m);

    auto* who = new QVBoxLayout;
    who->addWidget(composerCaption(QStringLiteral("Who sees it"), row));
    const QList<BroadcastAudience> offered = offeredAudiences(palette_.has_value());
    std::vector<DropdownEntry> entries;
    for (BroadcastAudience audience : offered)
        entries.push_back({broadcast_audience::label(audience), QVariant(broadcast_audience::wire(audience))});
    // The same condition as directApplies() apart from direct_, so the list holds kDirect whenever
    // it has to be the shown value.
    const bool offersDirect = !editing() && !palette_;
    if (offersDirect) entries.push_back({QStringLiteral("Send as a message"), QVariant(kDirect)});
    // The dropdown can only show a value from its list, so the first one offered stands in when
    // audience_ is not there; audience_ itself is not altered. The list must not be empty, since
    // first() requires an element.
    const BroadcastAudience shownAudience = offered.contains(audience_) ? audience_ : offered.first();
    const QString shownValue = directApplies() ? kDirect : broadcast_audience::wire(shownAudience);
    auto* audience = new VeltoDropdown(QVariant(shownValue), entries,
                                       [this](const QVariant& value) { pickAudience(value.toString()); }, std::nullopt, row);
    audience->box()->setObjectName(QStringLiteral("audience"));
    fitNarrow(audience);
    audience->box()->setAccessibleName(QStringLiteral("Who sees it"));
    // Icons are set by row number, so the entries must keep the order of offered with the direct
    // one last: with four audiences they are rows 0 to 3, and the direct entry is row 4.
    for (int i = 0; i < offered.size(); ++i)
        audience->box()->setItemIcon(i, VeltoIcons::pixmap(audienceIcon(offered[i]), kChipIcon, theme.scheme.onSurface));
    if (offersDirect)
        audience->box()->setItemIcon(int(offered.size()),
                                     VeltoIcons::pixmap(QStringLiteral("send"), kChipIcon, theme.scheme.onSurface));
    who->addWidget(audience);
    line->addLayout(who, 1);
    // A direct send gets no lifetime choice, so the row ends after the first column.
    if (directApplies()) return row;

    auto* lasts = new QVBoxLayout;
    lasts->addWidget(composerCaption(QStringLiteral("Lasts"), row));
    std::vector<DropdownEntry> durations;
    for (const auto& [hours, words] : feedDurations()) durations.push_back({words, QVariant(hours)});
    // The value 0 stands for permanent here, and setLasts() reads it the same way.
    auto* lifetime = new VeltoDropdown(QVariant(permanent_ ? 0 : hours_), durations,
                                       [this](const QVariant& value) { setLasts(value.toInt()); }, std::nullopt, row);
    lifetime->box()->setAccessibleName(QStringLiteral("Lasts"));
    fitNarrow(lifetime);
    lasts->addWidget(lifetime);
    line->addLayout(lasts, 1);
    return row;
}

void BroadcastComposer::add(const QStringList& paths) { media_->add(paths); }

namespace {

// The local files among what is dragged, in order.
QStringList droppedFiles(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    // Web links and folders are passed over, so a mixed drag yields just its files and a drag of a
    // folder alone yields nothing.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) paths.append(url.toLocalFile());
    return paths;
}

}  // namespace

void BroadcastComposer::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers the drop only if the enter was accepted, so refusing here also shows the member
    // that the files can't go here.
    if (!palette_ && !busy_ && !droppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void BroadcastComposer::dropEvent(QDropEvent* event) {
    const QStringList paths = droppedFiles(event->mimeData());
    // Tested again, because a send may have begun between the enter and the drop.
    if (palette_ || busy_ || paths.isEmpty()) return;
    event->acceptProposedAction();
    add(paths);
}

void BroadcastComposer::pickPalette() {
    startOwnedTask(this, QStringLiteral("post composer"), [this]() -> QCoro::Task<> {
        auto choosing = guarded(this, showContactPalettes(this, true));
        const std::optional<ContactPalette> chosen = co_await choosing;
        // Leaving the chooser changes nothing.
        if (!chosen) co_return;
        palette_ = chosen;
        // An edited post keeps its audience if it is one of these three; everything else moves to
        // anyone. An edited post for me stays there, one for selected people becomes anyone, and
        // so does a new post whatever was chosen before. Files picked earlier stay in media_ and
        // show again if the palette is dropped.
        const bool keeps = editing() && (audience_ == BroadcastAudience::anyone || audience_ == BroadcastAudience::zavevid ||
                                         audience_ == BroadcastAudience::me);
        if (!keeps) audience_ = BroadcastAudience::anyone;
        redraw();
    });
}

void BroadcastComposer::dropPalette() {
    palette_.reset();
    // Goes back to the default of a post without a palette. Other audiences stay, so a post set to
    // me is still for me.
    if (audience_ == BroadcastAudience::anyone) audience_ = BroadcastAudience::zavevid;
    redraw();
}

// Choosing 0 sets permanent_ and leaves hours_ at its last value, so both go into the draft and
// permanent_ has to be looked at with it. lastsTouched_ is never cleared again in the life of the
// sheet.
void BroadcastComposer::setLasts(int hours) {
    lastsTouched_ = true;
    if (hours == 0) {
        permanent_ = true;
    } else {
        permanent_ = false;
        hours_ = hours;
    }
    redraw();
}

// Choosing direct leaves audience_ as it was, and a value that names no audience is ignored
// without a redraw.
void BroadcastComposer::pickAudience(const QString& value) {
    if (value == kDirect) {
        direct_ = true;
    } else if (const std::optional<BroadcastAudience> picked = broadcast_audience::of(Json(value.toStdString()))) {
        direct_ = false;
        audience_ = *picked;
    } else {
        return;
    }
    redraw();
    // Kinds that need people open the chooser at once. Leaving it keeps the new audience together
    // with the people_ from before.
    if (direct_ || audience_ == BroadcastAudience::selected || audience_ == BroadcastAudience::except) choosePeople();
}

// Both choosers start from and write to the same people_, so names picked for a direct send are
// offered again for selected or except.
void BroadcastComposer::choosePeople() {
    if (directApplies()) {
        startOwnedTask(this, QStringLiteral("post composer"), [this]() -> QCoro::Task<> {
            auto picking = guarded(this, services_.chooseFeedOrPeople(this, feed_, people_));
            const std::optional<FeedOrPeoplePick> chosen = co_await picking;
            if (!chosen) co_return;
            // Null when the feed was not ticked; otherwise it is handed back in as the starting
            // choice next time.
            feed_ = chosen->feed;
            people_ = chosen->userIds;
            redraw();
        });
        return;
    }
    startOwnedTask(this, QStringLiteral("post composer"), [this]() -> QCoro::Task<> {
        const QString title = audience_ == BroadcastAudience::except ? QStringLiteral("Everyone but…") : QStringLiteral("Only these");
        auto picking = guarded(this, pickZavevid(this, title, {.initial = people_}));
        const std::optional<QList<qint64>> chosen = co_await picking;
        // No value means the chooser was left. An empty list is an answer and clears people_.
        if (!chosen) co_return;
        people_ = *chosen;
        redraw();
    });
}

void BroadcastComposer::publish() {
    // Ctrl+Enter doesn't pass through the disabled button, so the test is needed here too.
    if (busy_) return;
    startOwnedTask(this, QStringLiteral("post composer"), [this]() -> QCoro::Task<> { co_await send(); });
}

QCoro::Task<> BroadcastComposer::send() {
    if (busy_) co_return;
    // Busy from the first step: a press while "Add where I am" or a question waits sends nothing
    // more. Every way out but closing the sheet ends it.
    busy_ = true;
    redraw();
    // Runs at every co_return below. Once closing_ is set it does nothing, and busy_ stays true
    // until the sheet is gone.
    const auto settle = qScopeGuard(guardedCallback(this, [this] {
        if (closing_) return;
        busy_ = false;
        // Drawn on the next turn: a send can end inside the teardown of the pages around it
        // (its question closed with them), when no widget may be made.
        QTimer::singleShot(0, this, [this] {
            if (!closing_) redraw();
        });
    }));
    // Good for the checks and the direct send only; the normal path builds the draft again after
    // its waits.
    const ComposerDraft draft = this->draft();
    // A draft without content ends here without a message, whereas a refusal below is told to the
    // member.
    if (!draftHasContent(draft)) co_return;
    if (const QString refusal = draftRefusal(draft, textLimit(), directApplies()); !refusal.isEmpty()) {
        say(refusal);
        co_return;
    }
    if (directApplies()) {
        auto sending = sendDirect(draft);
        co_await sending;
        co_return;
    }
    // A public post can't go out without a place, so the member's own position is tried first and
    // the send stops only if that leaves none.
    if (audience_ == BroadcastAudience::public_ && !where_->place()) {
        co_await where_->here();
        if (!where_->place()) {
            say(QStringLiteral("A public post needs a place: Add where I am, or Pick a place."));
            co_return;
        }
    }
    auto asking = guarded(this, askWhoSees(this, audience_, where_->place(), editing()));
    // A no ends the send with everything on the sheet as it was.
    if (!co_await asking) co_return;

    QString done;
    try {
        // Built anew, since where_->here() may have set the place after the first draft was made.
        auto publishing = guarded(this, publishDraft(services_.posts, this->draft()));
        done = co_await publishing;
    } catch (const std::exception& error) {
        say((editing() ? QStringLiteral("Not saved: ") : QStringLiteral("Not posted: ")) + QString::fromUtf8(error.what()));
        // The sheet stays open with its contents, so the member can try again.
        co_return;
    }
    // Looked up before closing, as the sheet can't be relied on to find its navigator, or to carry
    // a message, afterwards.
    const QWidget* below = Navigator::of(this);
    closing_ = true;
    Navigator::close(this);
    if (!done.isEmpty()) NotificationBar::show(below, done);
}

ComposerDraft BroadcastComposer::draft() const {
    return {.editing = input_.editing,
            .repost = input_.repost,
            .title = title_->text(),
            .text = text_->text(),
            .files = media_->pickedPaths(),
            .keepOld = media_->keepsOld(),
            .palette = palette_,
            .audience = audience_,
            .people = people_,
            .place = where_->place(),
            .hours = hours_,
            .permanent = permanent_,
            .lastsTouched = lastsTouched_};
}

QCoro::Task<> BroadcastComposer::sendDirect(ComposerDraft draft) {
    auto sending = guarded(this, sendDraftDirect(services_.posts, services_.sendMessages, std::move(draft), feed_));
    const DirectOutcome outcome = co_await sending;
    // The feed part has gone out, so it is forgotten: if the messages failed and the member
    // presses again, the post isn't put in the feed twice.
    if (outcome.feedPosted) feed_.reset();
    if (!outcome.closes) {
        say(outcome.words);
        co_return;
    }
    const QWidget* below = Navigator::of(this);
    closing_ = true;
    Navigator::close(this);
    if (!outcome.words.isEmpty()) NotificationBar::show(below, outcome.words);
}

// Asks before throwing changes away. While a send runs the sheet closes without a question.
void BroadcastComposer::leave() {
    if (!isChanged() || busy_) {
        Navigator::close(this);
        return;
    }
    startOwnedTask(this, QStringLiteral("post composer"), [this]() -> QCoro::Task<> {
        const bool edit = editing();
        auto asking = guarded(this, veltoConfirm(this, edit ? QStringLiteral("Discard your changes?") : QStringLiteral("Discard this post?"),
                                                 {.words = edit ? QStringLiteral("What you changed is not saved.")
                                                                : QStringLiteral("What you wrote is not posted."),
                                                  .cancelLabel = QStringLiteral("Keep editing"),
                                                  .confirmLabel = QStringLiteral("Discard"),
                                                  .destructive = true}));
        if (co_await asking) Navigator::close(this);
    });
}

}  // namespace velto

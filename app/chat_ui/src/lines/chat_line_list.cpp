/*
 * Shows one chat's messages as rows, with a search row above them and an empty state in their
 * place. The model turns the chat and the shared state_ into rows, and the view asks for their
 * layout and painting through Rows, which gathers what a row needs from the list's other parts. A
 * change of the chat refreshes the model, whose arranged signal picks the rows or the empty state
 * and sets the timer for the next expiring line. Search changes go through stateChanged(), which
 * refreshes the model and lays the rows out again. Widgets that extensions add to a line are
 * cached by line id and remade when the line differs.
 */
#include "chat_ui/src/lines/chat_line_list.h"

#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_services/src/transcripts/transcript_splits.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/lines/bubble_layout.h"
#include "chat_ui/src/lines/bubble_motion.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/lines/line_players.h"
#include "chat_ui/src/lines/media_fetch.h"
#include "chat_ui/src/lines/picture_loader.h"
#include "chat_ui/src/lines/row_painter.h"
#include "chat_ui/src/lines/transcript_rows.h"
#include "toolkit/src/app_routes.h"
#include "toolkit/src/bind_to.h"
#include "toolkit/src/plain_text.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/wrapped_label.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_search_field.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_icons.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace velto {

// The model is handed state_ and rows_ here, so both must stay declared before model_ in the
// class. Rows only stores a reference to the list; its methods use view_ and motion_, which are
// set further down.
ChatLineList::ChatLineList(VeltoChat& chat, QString key, QWidget* parent)
    : QWidget(parent),
      chat_(chat),
      key_(std::move(key)),
      pictures_(&PictureLoader::instance()),
      searchText_(new TextController({}, this)),
      model_(new ChatLineModel(chat, key_, state_, &rows_, this)),
      handle_(ChatHandle::outsideChat(key_, this)) {
    handle_.chat = &chat_;
    // Outside a page a jump only marks the line; the page's handle brings its own jump.
    handle_.jumpTo = [this](const ChatLine& line) { highlight(line.id); };
    setAccessibleName(QStringLiteral("Messages"));
    // Busy on the accessibility bus until the first rows (or the empty state) are in.
    KitAccessible::markBusy(this, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    view_ = new ChatLineView(rows_, this);
    view_->setAccessibleName(QStringLiteral("Messages"));
    view_->setModel(model_->model());
    // Motion knows lines by id, since row numbers shift as lines come and go; the row is looked up
    // at each redraw.
    motion_ = std::make_unique<BubbleMotion>([this](const QString& lineId) { view_->redrawRow(model_->rowOfLine(lineId)); });
    connect(view_, &ChatLineView::touched, this, &ChatLineList::touched);
    // Runs with the rows now on screen. Everything that is kept only for visible lines is trimmed
    // here: busy marks, bubble motion and the transcripts' idea of what is being read.
    connect(view_, &ChatLineView::framed, this, [this](const std::vector<int>& rows) {
        dropBusyOffScreen(rows);
        QSet<QString> shown;
        for (int row : rows)
            if (const ChatLine* line = model_->row(row).line) shown.insert(line->id);
        motion_->keepLines(shown);
        // transcripts_ stays null until useTranscripts() runs at the end of the constructor, after
        // this connection is made.
        if (!transcripts_) return;
        std::vector<const ChatLine*> lines;
        for (int row : rows)
            if (const ChatLine* line = model_->row(row).line) lines.push_back(line);
        transcripts_->onScreen(key_, lines);
    });
    // The players get their media through this callback, and what the fetch has to tell the member
    // goes out through say().
    players_ = new LinePlayers(view_->viewport(), [this](ChatLine line, bool voice) {
        return MediaFetch::playable(std::move(line), voice, MediaFetch::storePlayable(), [this](const QString& text) { say(text); });
    });
    connect(players_, &LinePlayers::resized, view_, &ChatLineView::relayout);

    auto* stackHost = new QWidget(this);
    stack_ = new QStackedLayout(stackHost);
    // The order of the pages matters: arranged() shows the rows as index 0 and the empty state,
    // added by buildEmptyState(), as index 1.
    stack_->addWidget(view_);
    buildEmptyState();
    column->addWidget(stackHost, 1);

    connect(model_, &ChatLineModel::arranged, this, &ChatLineList::arranged);
    bindTo(this, &chat_, &VeltoChat::changed, [this] { model_->refresh(); });
    // Typing reaches the model by way of state_.searchText. closeSearch() silences this signal and
    // clears the state itself.
    connect(searchText_, &TextController::changed, this, [this] {
        state_.searchText = searchText_->text();
        stateChanged();
    });
    // Both calls end in a relayout of the view and so have to come after view_ is made.
    usePictures(*pictures_);
    useTranscripts(LocalTranscripts::instance(), SplitTranscripts::instance());
    if (ChatLineHooks::hooks.watchPictures) ChatLineHooks::hooks.watchPictures(view_->viewport(), [this] { view_->viewport()->update(); });
}

// Defined here because motion_ is a unique_ptr to a class the header only declares; destroying it
// needs the full BubbleMotion.
ChatLineList::~ChatLineList() = default;

// Compares by row, not by line id, so a busy line that shares a visible row stays busy. With busy
// lines in rows 4 and 9 and rows 3, 4 and 5 on screen, the one in row 9 is forgotten.
void ChatLineList::dropBusyOffScreen(const std::vector<int>& rows) {
    for (auto busy = state_.busyFiles.begin(); busy != state_.busyFiles.end();) {
        const int row = model_->rowOfLine(busy.key());
        if (std::find(rows.begin(), rows.end(), row) != rows.end()) {
            ++busy;
            continue;
        }
        // erase() hands back the next entry, so this branch must not advance the iterator as well.
        // The row was looked up earlier because the key is gone after this.
        busy = state_.busyFiles.erase(busy);
        view_->relayoutRow(row);
    }
}

// The loader is not owned and must outlive its use here. The old connection is cut first, or the
// former loader would go on laying rows out; on the first call there is none and the disconnect
// does nothing.
void ChatLineList::usePictures(PictureLoader& pictures) {
    disconnect(picturesChanged_);
    pictures_ = &pictures;
    picturesChanged_ = connect(pictures_, &PictureLoader::changed, this, [this](const QString& lineId) {
        // A picture that came may change its row's size; its album head's row draws it.
        view_->relayoutRow(model_->rowOfLine(lineId));
    });
    view_->relayout();
}

// Deleting the old TranscriptRows also ends its connection to the view. The commands are replaced
// along with it, so that what the rows show and what the commands act on come from the same two
// stores.
void ChatLineList::useTranscripts(LocalTranscripts& transcripts, SplitTranscripts& splits) {
    delete transcripts_;
    transcripts_ = new TranscriptRows(transcripts, splits, this);
    transcriptCommands_.emplace(chat_, transcripts, splits);
    transcriptsChanged_ = connect(transcripts_, &TranscriptRows::changed, view_, &ChatLineView::relayout);
    view_->relayout();
}

void ChatLineList::useHandle(ChatHandle handle) {
    handle_ = std::move(handle);
    // The cached widgets were built with the former handle; dropping them makes the next layout
    // build them with the new one.
    dropExtras();
    view_->relayout();
}

// Returns the cached widgets while the stored copy of the line equals the given one, and otherwise
// deletes and remakes them. An edit under the same id therefore brings new widgets. The reference
// points into a hash, so read it before the next call: inserting another line can move the
// entries.
ChatLineList::LineExtras& ChatLineList::extrasOf(const ChatLine& line) {
    auto found = extras_.find(line.id);
    if (found != extras_.end() && found->line == line) return *found;
    if (found != extras_.end()) {
        // A QPointer turns null when its widget is destroyed elsewhere, and deleting null does
        // nothing, so no widget is deleted twice.
        for (const QPointer<QWidget>& widget : found->decorations) delete widget.data();
        delete found->card.data();
        delete found->map.data();
        delete found->recording.data();
    }
    LineExtras extras{line, {}, {}, {}};
    QWidget* host = view_->viewport();
    for (const ChatLineBuilder& decoration : VeltoChatExtensions::activeBubbleDecorations()) {
        if (QWidget* made = decoration(host, handle_, line)) extras.decorations.emplace_back(made);
    }
    // A withheld location gets no map, even when the preview hook is set.
    if (line.location && !line.location->withheld && VeltoChatHooks::hooks.mapPreview) {
        const ChatLocation& place = *line.location;
        const std::optional<double> accuracy = place.accuracy ? std::optional<double>(double(*place.accuracy)) : std::nullopt;
        extras.map = VeltoChatHooks::hooks.mapPreview(host, QPointF(place.latitude, place.longitude), accuracy);
        // A tap on the map opens the full map, as on the rest of the card.
        if (extras.map) extras.map->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (!line.hidden) {
        // The first builder that returns a widget wins, so the order of lineCards decides between
        // two that would both take the line. Hidden lines get no card.
        for (const ChatLineBuilder& card : VeltoChatExtensions::hooks.lineCards) {
            if (QWidget* made = card(host, handle_, line)) {
                extras.card = made;
                break;
            }
        }
    }
    const Conversation* chat = model_->conversation();
    if (VeltoChatHooks::hooks.recordingCard && line.audio && line.fromMe && line.serverId != 0 && chat &&
        (chat->isSelf() || chat->isHere()))
        extras.recording = VeltoChatHooks::hooks.recordingCard(host, handle_, line);
    // An explicit hide keeps a child widget from appearing by itself when its parent is shown.
    if (extras.recording) extras.recording->hide();
    for (const QPointer<QWidget>& widget : extras.decorations) widget->hide();
    if (extras.card) extras.card->hide();
    if (extras.map) extras.map->hide();
    return *extras_.insert(line.id, std::move(extras));
}

// Raw widget pointers handed out through Rows are dead after this, which is why the callers lay
// the rows out again at once.
void ChatLineList::dropExtras() {
    for (const LineExtras& extras : std::as_const(extras_)) {
        for (const QPointer<QWidget>& widget : extras.decorations) delete widget.data();
        delete extras.card.data();
        delete extras.map.data();
        delete extras.recording.data();
    }
    extras_.clear();
}

void ChatLineList::buildSearchRow() {
    // Made the first time search opens: most chats open without it.
    searchRow_ = new QWidget(this);
    auto* column = new QVBoxLayout(searchRow_);
    const Spacing& gap = Theme::of(this).metrics.spacing;
    column->setContentsMargins(gap.m, gap.s, gap.m, gap.xs);
    column->setSpacing(gap.xs);
    auto* field = new VeltoSearchField(searchText_, QStringLiteral("Search in this chat"), searchRow_);
    field->input()->setAccessibleName(QStringLiteral("Search in this chat"));
    auto* close = new QToolButton(field);
    close->setIcon(VeltoIcons::pixmap(QStringLiteral("close"), 20, Theme::of(this).scheme.onSurface));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close search"));
    close->setAccessibleName(QStringLiteral("Close search"));
    connect(close, &QToolButton::clicked, this, &ChatLineList::closeSearch);
    auto* escape = new VeltoEscape([this] { closeSearch(); }, field, searchRow_);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(escape, 1);
    fieldRow->addWidget(close);
    column->addLayout(fieldRow);
    auto* chips = new QWidget(searchRow_);
    auto* flow = new FlowLayout(chips, 6, 4);
    // Keep this order in step with the enumerators' values: stateChanged() selects the chip whose
    // index equals int(state_.searchView).
    for (SearchView view : {SearchView::only, SearchView::context, SearchView::highlight}) {
        auto* chip = new Chip(searchViewLabel(view), true, chips);
        chip->setAccessibleName(searchViewLabel(view));
        connect(chip, &Chip::tapped, this, [this, view] {
            state_.searchView = view;
            stateChanged();
        });
        flow->addWidget(chip);
        viewChips_.push_back(chip);
    }
    column->addWidget(chips, 0, Qt::AlignHCenter);
    // Index 0 puts the row above the stack. The cast relies on the constructor having given this
    // widget a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, searchRow_);
}

void ChatLineList::buildEmptyState() {
    auto* empty = new QWidget(this);
    auto* column = new QVBoxLayout(empty);
    column->addStretch(1);
    emptyText_ = new WrappedLabel({}, empty);  // its words name the chat
    emptyText_->setAlignment(Qt::AlignCenter);
    column->addWidget(emptyText_);
    emptyEarlier_ = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Load earlier messages"), QStringLiteral("history"), empty);
    connect(emptyEarlier_, &QPushButton::clicked, this, [this] { runTask(QStringLiteral("load earlier"), [this] { return loadEarlier(); }); });
    column->addWidget(emptyEarlier_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    stack_->addWidget(empty);
}

// Made anew for each row layout, so that changed hooks, names, time and window width are picked
// up. It holds plain pointers into the list and must not outlive it.
RowContext ChatLineList::rowContext(qsizetype near) {
    RowContext context;
    context.theme = &Theme::of(this);
    context.widget = this;
    context.me = chat_.me();
    context.conversation = model_->conversation();
    context.state = &state_;
    context.terms = model_->terms();
    context.albums = &model_->albums();
    context.sources = &rows_;
    context.near = near;
    context.transcripts = transcripts_;
    context.players = players_;
    context.motion = motion_.get();
    context.chatName = model_->conversation() ? chat_.nameOf(*model_->conversation()) : QString();
    context.pictures = pictures_;
    context.now = Clock::nowUtc();
    context.windowWidth = window() ? window()->width() : width();
    context.callDetails = bool(VeltoChatHooks::hooks.callDetails);
    context.openMember = RouteRegistry::has(appRoutes::member);
    context.shareLocation = bool(VeltoChatHooks::hooks.shareMyLocation);
    context.friendColours = bool(ChatLineHooks::hooks.personColour);
    context.recordingCards = bool(VeltoChatHooks::hooks.recordingCard);
    // Set before the layout asks Rows for decorations and cards, which then skip extrasOf()
    // altogether when no extension adds any.
    addsLineViews_ = !VeltoChatExtensions::activeBubbleDecorations().empty() || !VeltoChatExtensions::hooks.lineCards.empty();
    return context;
}

RowLayout ChatLineList::Rows::rowLayout(int row, int width) {
    const RowEntry& entry = list_.model_->row(row);
    return layoutRow(entry, list_.rowContext(entry.position), width);
}

void ChatLineList::Rows::paintLayout(QPainter& painter, const RowLayout& layout, const QPointF& origin) {
    paintRow(painter, layout, origin, list_.pictures_);
}

QString ChatLineList::Rows::rowKey(int row) { return list_.model_->row(row).key(); }

void ChatLineList::Rows::reaching(int row, int reach) { list_.model_->arrangeNear(row, reach); }

bool ChatLineList::Rows::stepRow(RowLayout& layout) { return stepBubbleHeight(layout, *list_.motion_); }

bool ChatLineList::Rows::followsNewest() { return list_.view_->atBottom(); }

// At the bottom a default Place goes back, without the anchor being read. Elsewhere, row 12 at
// offset -30 with no current row gives {12, -30, -1}; keepPlace() then restores row and offset and
// leaves the current index alone.
LineViewPlace::Place ChatLineList::Rows::place() {
    const ChatLineView& view = *list_.view_;
    if (view.atBottom()) return {};
    return {view.anchorRow(), view.anchorOffset(), view.currentIndex().isValid() ? view.currentIndex().row() : -1};
}

void ChatLineList::Rows::keepPlace(const LineViewPlace::Place& place) {
    list_.view_->placeAt(place.row, place.offset);
    if (place.current >= 0) list_.view_->setCurrentIndex(list_.model_->model()->index(place.current, 0));
}

const ChatLine* ChatLineList::Rows::lineById(const QString& lineId, qsizetype near) { return list_.model_->lineById(lineId, near); }

const ChatLine* ChatLineList::Rows::original(const ChatReply& reply, qsizetype near) { return list_.model_->original(reply, near); }

QString ChatLineList::Rows::authorOf(const ChatLine& line) {
    return list_.model_->conversation() ? list_.chat_.authorOf(*list_.model_->conversation(), line) : QString();
}

// The name stored with the conversation comes first, then the app-wide label hook; an empty string
// means neither knows the person.
QString ChatLineList::Rows::memberName(qint64 userId) {
    const Conversation* chat = list_.model_->conversation();
    if (chat && chat->fields().memberNames.contains(userId)) return chat->fields().memberNames.value(userId);
    return VeltoChat::hooks.labelOf ? VeltoChat::hooks.labelOf(userId) : QString();
}

std::optional<QColor> ChatLineList::Rows::friendColour(qint64 userId) {
    return ChatLineHooks::hooks.personColour ? ChatLineHooks::hooks.personColour(&list_, userId) : std::nullopt;
}

bool ChatLineList::Rows::isEdited(const ChatLine& line) { return list_.chat_.marks().isEdited(line.serverId); }

std::vector<QWidget*> ChatLineList::Rows::decorationsOf(const ChatLine& line) {
    std::vector<QWidget*> widgets;
    if (!list_.addsLineViews_) return widgets;
    for (const QPointer<QWidget>& widget : list_.extrasOf(line).decorations) {
        // A decoration destroyed since it was cached is left out rather than passed on as null.
        if (widget) widgets.push_back(widget);
    }
    return widgets;
}

QWidget* ChatLineList::Rows::cardOf(const ChatLine& line) { return list_.addsLineViews_ ? list_.extrasOf(line).card : nullptr; }

// Asks its own hook instead of addsLineViews_, which covers only decorations and cards; a map can
// be there without either.
QWidget* ChatLineList::Rows::mapOf(const ChatLine& line) { return VeltoChatHooks::hooks.mapPreview ? list_.extrasOf(line).map : nullptr; }

QWidget* ChatLineList::Rows::recordingCardOf(const ChatLine& line) {
    return VeltoChatHooks::hooks.recordingCard ? list_.extrasOf(line).recording : nullptr;
}

void ChatLineList::arranged() {
    const Conversation* chat = model_->conversation();
    bool anyLine = false;
    // Rows of other kinds do not count, so a list without a single message row can still be empty.
    // The loop stops at the first message.
    for (int row = 0; row < model_->rowCount() && !anyLine; ++row) anyLine = model_->row(row).kind == RowEntry::Kind::line;
    // While the search still reads the chat, a list with no match yet is not yet empty.
    if (!anyLine && chat && !model_->looking()) {
        emptyText_->setText(emptyListText(*chat, outsideRun(chat_.nameOf(*chat)), state_));
        emptyEarlier_->setVisible(emptyListLoadsEarlier(*chat, state_));
        // Disabled during a load, so that a second click cannot start another.
        emptyEarlier_->setEnabled(!state_.loadingEarlier);
        stack_->setCurrentIndex(1);
    } else {
        stack_->setCurrentIndex(0);
    }
    // With no conversation, or a search still reading without a match, the busy mark stays as it
    // is until a later arrangement settles it.
    if (anyLine || (chat && !model_->looking())) KitAccessible::markBusy(this, false);
    followExpiry();
    followLocationAnswers();
}

void ChatLineList::followLocationAnswers() {
    // A location of mine answers the location requests above it, whose cards then read
    // differently; it comes in as the newest line.
    const Conversation* chat = model_->conversation();
    if (!chat || chat->lines().empty()) return;
    const ChatLine& newest = chat->lines().back();
    const QString answer = newest.fromMe && newest.location ? newest.id : QString();
    // The first arrangement only records, as there is no earlier value to compare. After a text
    // the stored value is empty; when my location "a7" then comes in last, the rows are laid out
    // once, and later arrangements with "a7" still last do nothing.
    const bool arrived = newestOwnLocation_ && !answer.isEmpty() && answer != *newestOwnLocation_;
    newestOwnLocation_ = answer;
    if (arrived) view_->relayout();
}

void ChatLineList::followExpiry() {
    // The list is drawn again when its earliest self-destructing line goes.
    expiry_.cancel();
    const auto next = model_->nextExpiry();
    if (!next) return;
    // The extra millisecond makes the refresh fall after the expiry, not on it. A line due in 600
    // ms waits 601, and one already overdue waits 1. Each arrangement replaces the timer, so one
    // for the earliest line is enough.
    const qint64 wait = std::max<qint64>(0, next->millis() - Clock::nowUtc().millis()) + 1;
    expiry_ = Timer::singleShot(std::chrono::milliseconds(wait), [this] { model_->refresh(); }, this);
}

void ChatLineList::stateChanged() {
    if (state_.searching && !searchRow_) buildSearchRow();
    if (searchRow_) searchRow_->setVisible(state_.searching);
    for (size_t i = 0; i < viewChips_.size(); ++i) viewChips_[i]->setSelected(int(i) == int(state_.searchView));
    model_->refresh();
    // Needed besides the refresh, because a new search view or text can change how a row looks
    // while the rows stay the same.
    view_->relayout();
}

void ChatLineList::rebuildLineViews() {
    dropExtras();
    view_->relayout();
}

void ChatLineList::openSearch() {
    state_.searching = true;
    stateChanged();
    // stateChanged() has built the row by now, since searching was set before it; focusing earlier
    // would meet a null searchRow_ on the first opening.
    searchRow_->findChild<QLineEdit*>()->setFocus();
}

void ChatLineList::closeSearch() {
    state_.searching = false;
    state_.searchText.clear();
    // Without the blocker, clearing the text would run stateChanged() a second time through the
    // changed signal. The chosen search view is kept for the next opening.
    const QSignalBlocker quiet(searchText_);
    searchText_->clear();
    stateChanged();
}

void ChatLineList::highlight(const QString& lineId) {
    // Only the bubbles of the line marked until now and of this one change; the rows around
    // the view's place keep their layouts, which a jump far away would only throw away.
    const QString was = std::exchange(state_.highlighted, lineId);
    view_->relayoutKey(was);
    view_->relayoutKey(lineId);
    const int row = model_->rowOfLine(lineId);
    // A line that has no row is still marked in state_, but there is nothing to scroll to.
    if (row >= 0) view_->scrollTo(model_->model()->index(row, 0), QAbstractItemView::PositionAtCenter);
}

void ChatLineList::say(const QString& text) const {
    // A fetch can finish after the list was hidden; its message is then dropped.
    if (isVisible()) NotificationBar::show(this, text);
}

}  // namespace velto

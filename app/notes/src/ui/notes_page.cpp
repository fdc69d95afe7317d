/*
 * Shows the notes as a scrolling list under a card telling where they are saved, with a button for
 * new ones floating above it. Change signals from Notes and VeltoAccount lead to redraw(), which
 * compares keys of what should show with what stands and replaces the parts that differ. It builds
 * no row widgets itself: it hands NotesList a key, a look and a maker per listed note, and the
 * maker runs noteRow() when the list needs the widget. Buttons start coroutines that ask the
 * member where needed and then call Notes or open a page; they leave the rows to redraw().
 */
#include "notes/src/ui/notes_page.h"

#include "account/src/services/velto_account.h"
#include "account/src/ui/sign_in_page.h"
#include "notes/src/models/note_doc.h"
#include "notes/src/services/note_files.h"
#include "notes/src/services/notes.h"
#include "notes/src/ui/note_editor_page.h"
#include "notes/src/ui/notes_list.h"
#include "notes/src/ui/notes_colours.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QResizeEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

const QString newDocument = QStringLiteral("New Document");
// Under the last row, room for the floating button that stands over the list.
constexpr int roomForButton = 88;

struct SavingLook {
    QString icon;
    QString text;
    std::optional<QColor> colour;  // none: the muted text colour; the primary colour for working
};

// Gives the card's icon and words for a saving state. It has no theme at hand, so working returns
// no colour here and savingCard() picks the primary one.
SavingLook savingLook(NotesSaving saving, qint64 accountId) {
    switch (saving) {
    case NotesSaving::deviceOnly:
        return {QStringLiteral("phone_android"), QStringLiteral("Your notes are kept on this device only."), std::nullopt};
    case NotesSaving::signedOut:
        return {QStringLiteral("cloud_off"), QStringLiteral("Log in to save your notes to your Velto account."),
                notes_colours::amber};
    case NotesSaving::saved:
        return {QStringLiteral("cloud_done"),
                QStringLiteral("Saved to your Velto account (Velto #%1).").arg(accountId), notes_colours::saved};
    case NotesSaving::working:
        return {QStringLiteral("cloud_upload"), QStringLiteral("Saving to your Velto account\u2026"), std::nullopt};
    case NotesSaving::waiting:
        // Waiting leaves the switch for the return below it, which also gives the function a
        // result after the last case.
        break;
    }
    return {QStringLiteral("cloud_queue"),
            QStringLiteral("Kept on this device; they go to your account when the internet is back."), notes_colours::amber};
}

// A row's facts line wraps, so the list's height depends on every row's height at the list's
// width, and the scroll area asks it at each width its scroll bar may leave, on every change of
// the list. Laying out rich text is the dear part: it is done once per width, as the line's
// text is set once, when its row is made.
class FactsLine : public QLabel {
public:
    using QLabel::QLabel;
    int heightForWidth(int width) const override {
        if (const auto known = heights_.constFind(width); known != heights_.cend()) return *known;
        const int height = QLabel::heightForWidth(width);
        heights_.insert(width, height);
        return height;
    }

protected:
    void changeEvent(QEvent* event) override {
        // A new font or style lays the words out anew.
        heights_.clear();
        QLabel::changeEvent(event);
    }

private:
    // Filled from the const heightForWidth(), hence mutable. It holds one height per width asked,
    // and changeEvent() empties it before QLabel reacts, so a layout asked for during that
    // reaction measures afresh.
    mutable QHash<int, int> heights_;
};

// Gives "1 list" for 1 and "3 lists" for 3. Zero would read "0 lists", which factsOf() avoids by
// leaving such counts out.
QString counted(int count, const QString& one, const QString& many) {
    return count == 1 ? QStringLiteral("1 ") + one : QString::number(count) + QLatin1Char(' ') + many;
}

}  // namespace

NotesPage::NotesPage(QString description, QWidget* parent)
    : NotesPage(Notes::instance(), VeltoAccount::instance(), NoteFiles::instance(), AppLifecycle::instance(),
                std::move(description), parent) {}

// The references are kept for the page's whole life, so the objects behind them must outlive it;
// the destructor still uses the lifecycle.
NotesPage::NotesPage(Notes& notes, VeltoAccount& account, NoteFiles& files, AppLifecycle& lifecycle, QString description,
                     QWidget* parent)
    : PageFrame(QString(), parent), notes_(notes), account_(account), files_(files), lifecycle_(lifecycle),
      description_(std::move(description)) {
    if (!description_.isEmpty()) setAccessibleDescription(description_);
    list_ = new QWidget(body());
    // The rows follow the page's width; their words are cut or wrap inside them.
    list_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    listLayout_ = new QVBoxLayout(list_);
    const Theme& theme = Theme::of(this);
    const int margin = theme.metrics.spacing.l;
    listLayout_->setContentsMargins(margin, margin, margin, roomForButton);
    listLayout_->setSpacing(theme.metrics.spacing.s);
    rows_ = new NotesList(list_);
    rows_->setSpacing(theme.metrics.spacing.s);
    bodyLayout()->addWidget(list_);
    // A child of the page and not of the scrolled body, so it keeps its place while the list moves
    // under it.
    floating_ = new VeltoButton(VeltoButton::Kind::filled, newDocument, QStringLiteral("add"), this);
    floating_->setAccessibleName(newDocument);
    floating_->setAccessibleDescription(QStringLiteral("A new list, spreadsheet, scan or text"));
    floating_->setToolTip(QStringLiteral("A new list, spreadsheet, scan or text"));
    connect(floating_, &QPushButton::clicked, this, [this] { startTask(QStringLiteral("notes: new"), guarded(this, newNote())); });
    auto* shortcut = new QShortcut(QKeySequence::New, this);
    // The keys work while the focus is in this page or one of its children, so they do not fire
    // from elsewhere in the same window.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, floating_, &QPushButton::click);
    connect(&notes_, &Listenable::changed, this, [this] { redraw(); });
    connect(&account_, &VeltoAccount::changed, this, [this] { redraw(); });
    // The listener reaches notes_ through this page, so its handle is kept and the destructor
    // takes it off before the page is gone.
    resumed_ = lifecycle_.addListener(this, [this](AppLifecycleState state) {
        if (state == AppLifecycleState::resumed) startTask(QStringLiteral("notes: sync on resume"), notes_.sync());
    });
    startTask(QStringLiteral("notes: load"), notes_.load());
    // Drawn once without waiting for a signal: it shows the loading state, or the rows straight
    // away when the notes are already loaded.
    redraw();
}

NotesPage::~NotesPage() { lifecycle_.removeListener(resumed_); }

void NotesPage::makeBar() {
    const bool syncs = notes_.toAccount() || Notes::hooks.alwaysToAccount;
    // The bar's content hangs on this one answer. redraw() calls here each time, and an unchanged
    // answer leaves the bar's buttons, and a focus on them, alone.
    if (barSyncs_ == syncs) return;
    barSyncs_ = syncs;
    std::vector<QWidget*> actions;
    actions.push_back(new BarAction(QStringLiteral("add"), newDocument,
                                    [this] { startTask(QStringLiteral("notes: new"), guarded(this, newNote())); }));
    if (syncs)
        actions.push_back(new BarAction(QStringLiteral("sync"), QStringLiteral("Check your account for changes now"),
                                        [this] { startTask(QStringLiteral("notes: sync"), notes_.sync()); }));
    setTitleBar(new VeltoAppBar({.title = pageTitle, .actions = actions}, this));
}

// Brings the page in line with Notes and the account, and may be called as often as they signal.
// The order matters: the saving card first, then the column that holds it, then the rows, so that
// NotesList makes widgets in a column already complete.
void NotesPage::redraw() {
    makeBar();
    floating_->setVisible(notes_.loaded());
    if (!notes_.loaded()) {
        // The state is tested so that further signals during loading do not start the loading view
        // again.
        if (state() != State::loading) showLoading(QStringLiteral("notes"));
        return;
    }
    // The saving card is made again only when what it shows changes, so its buttons keep the
    // focus while notes come and go; the empty state is made once.
    const QString savingKey = savingCardKey();
    if (savingCard_ && savingKey_ != savingKey) {
        savingCard_->hide();
        // One of the card's own buttons may have led to this redraw, so the card is hidden at once
        // but deleted from the event loop, after the click has been dealt with.
        savingCard_->deleteLater();
        savingCard_ = nullptr;
    }
    if (!savingCard_) {
        savingCard_ = savingCard();
        savingKey_ = savingKey;
    }
    // A row is known by its note and by everything it shows, and rows (and their facts) are made
    // only for the notes in sight: a note saved while its editor is open costs one row, not a
    // thousand.
    const QDateTime now = Clock::nowLocal();
    std::vector<Note> listed;
    // A note of nothing but white space is not listed, so a new one left without words does not
    // show up as a blank row.
    for (const Note& note : notes_.all())
        if (!note.text.trimmed().isEmpty()) listed.push_back(note);
    if (listed.empty() && !emptyIcon_) {
        emptyIcon_ = new VeltoIcon(QStringLiteral("sticky_note_2"), 56, Theme::of(this).mutedText(), list_);
        auto* words = new QLabel(QStringLiteral("No notes yet."), list_);
        words->setAlignment(Qt::AlignCenter);
        VeltoText::title(this).applyTo(words);
        emptyWords_ = words;
    }
    // The column is put together again only when its parts change. A new row is laid out when it
    // shows, with every layout above it: the rows must stand in the column by then, or every row
    // is laid out for a column without them, and again once they are back.
    const std::pair<QWidget*, bool> column{savingCard_, listed.empty()};
    // Comparing the pointer is enough to notice a new card: the old one is still waiting for its
    // deletion, so the new one cannot have taken its address.
    if (column != column_) {
        // Deleting the layout's items removes places and spacers but not the widgets, which remain
        // children of list_ and are added again below.
        column_ = column;
        while (QLayoutItem* item = listLayout_->takeAt(0)) delete item;
        listLayout_->addWidget(savingCard_);
        // The layout puts its own spacing between card and rows too, so just the rest is added:
        // with a wanted gap of 12 and a spacing of 8, it would be 4.
        listLayout_->addSpacing(Theme::of(this).metrics.spacing.m - listLayout_->spacing());
        if (listed.empty()) {
            listLayout_->addSpacing(Theme::of(this).metrics.spacing.xxl);
            listLayout_->addWidget(emptyIcon_, 0, Qt::AlignHCenter);
            listLayout_->addWidget(emptyWords_);
        } else {
            listLayout_->addWidget(rows_);
        }
        // Takes up the height left over on a tall page, so a short list stays at the top.
        listLayout_->addStretch(1);
    }
    std::vector<NotesList::Row> rows;
    rows.reserve(listed.size());
    // Today's bounds, as the facts tell a time of today without its date.
    const qint64 todayFrom = QDateTime(now.date(), QTime(0, 0)).toMSecsSinceEpoch();
    // The end is the next day's midnight and not 24 hours after the first bound, which keeps it
    // right on days when the clocks change.
    const qint64 todayTo = QDateTime(now.date().addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
    for (const Note& note : listed) {
        // The rows differ in height by what stands before the title; a facts line of one line or two
        // is known only once the row is made.
        const QString look = note.owner != 0 ? QStringLiteral("theirs")
                             : note.members.isEmpty() ? QStringLiteral("own")
                                                      : QStringLiteral("shared");
        const qint64 edited = note.editedAt.millis();
        // The key must cover everything noteRow() and factsOf() show, or a row would keep standing
        // with old words; the id keeps it unique. Text goes in as hash and length to keep keys
        // short. The today mark turns from 1 to 0 for a note edited at 23:50 once a redraw comes
        // after midnight, so that row is made again with its date.
        QStringList shown{note.id,
                          QString::number(qHash(note.text)),
                          QString::number(note.text.size()),
                          QString::number(edited),
                          QString::number(edited >= todayFrom && edited < todayTo),
                          QString::number(note.sealed),
                          QString::number(note.members.size()),
                          QString::number(note.owner)};
        // Another member's note names them, and their name and colour may change without the note.
        if (note.owner != 0)
            shown << note.role << Notes::nameFor(note.owner)
                  << (Notes::hooks.memberColour ? Notes::hooks.memberColour(note.owner).name() : QString());
        // The separator keeps neighbouring fields apart, so "12" and "3" differ from "1" and "23".
        // The maker holds copies of the note and the time, because it may run long after this
        // loop, when the row scrolls into sight.
        rows.push_back({shown.join(QChar(0x1f)), look,
                        [this, note, now](QWidget* parent) { return noteRow(note, factsOf(note, now), parent); }});
    }
    rows_->setRows(std::move(rows));
    // The empty state's widgets and the rows take turns: whichever is not in the column is hidden,
    // as it is still a child of list_ and would otherwise show outside the layout.
    rows_->setVisible(!listed.empty());
    if (emptyIcon_) {
        emptyIcon_->setVisible(listed.empty());
        emptyWords_->setVisible(listed.empty());
    }
    if (state() != State::content) showContent();
    placeFloatingButton();
}

// Names what savingCard() reads from Notes, the account and the hooks. Anything more the card
// comes to depend on has to go in here as well, or the card will not be made again when it
// changes.
QString NotesPage::savingCardKey() const {
    const qint64 member = account_.signedIn() ? account_.account()->userId : notes_.accountId();
    return QStringList{QString::number(int(notes_.saving())), QString::number(member), QString::number(notes_.toAccount()),
                       QString::number(Notes::hooks.alwaysToAccount)}
        .join(QLatin1Char(' '));
}

QWidget* NotesPage::savingCard() {
    const Theme& theme = Theme::of(this);
    const NotesSaving saving = notes_.saving();
    // The signed-in account's number comes first, and the one Notes holds stands in while nobody
    // is signed in. savingCardKey() picks it the same way, and the two must agree.
    const qint64 member = account_.signedIn() ? account_.account()->userId : notes_.accountId();
    const SavingLook look = savingLook(saving, member);
    auto* content = new QWidget;
    QVBoxLayout* column = flushColumn(content, theme.metrics.spacing.s);
    auto* line = new QHBoxLayout;
    const QColor colour = saving == NotesSaving::working ? theme.scheme.primary
                                                         : look.colour.value_or(theme.mutedText());
    line->addWidget(new VeltoIcon(look.icon, 22, colour, content));
    auto* words = new QLabel(look.text, content);
    words->setTextFormat(Qt::PlainText);
    words->setWordWrap(true);
    words->setAccessibleName(look.text);
    words->setAccessibleDescription(QStringLiteral("Status"));
    VeltoText::body(this).applyTo(words);
    line->addWidget(words, 1);
    column->addLayout(line);
    if (saving == NotesSaving::deviceOnly || saving == NotesSaving::signedOut) {
        auto* logIn = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Log in to save to your account"),
                                      QStringLiteral("login"), content);
        logIn->setToolTip(QStringLiteral("Your notes then follow you to every device you log in on"));
        logIn->setAccessibleDescription(logIn->toolTip());
        connect(logIn, &QPushButton::clicked, this,
                [this] { startTask(QStringLiteral("notes: save to account"), guarded(this, saveToAccount())); });
        column->addWidget(logIn, 0, Qt::AlignLeft);
    }
    // Where the hook sends notes to the account in all cases there is nothing to stop, so the
    // button is left out, although makeBar() still offers the sync action.
    if (notes_.toAccount() && !Notes::hooks.alwaysToAccount) {
        auto* stop = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Keep on this device only"), {}, content);
        stop->setToolTip(QStringLiteral("Stop sending changes to your account"));
        stop->setAccessibleDescription(stop->toolTip());
        connect(stop, &QPushButton::clicked, this,
                [this] { startTask(QStringLiteral("notes: device only"), guarded(this, stopSaving())); });
        column->addWidget(stop, 0, Qt::AlignRight);
    }
    const int inset = theme.metrics.spacing.m;
    return new SectionCard(content, QMargins(inset, inset, inset, inset), list_);
}

// Builds one row's widget for NotesList. The note and facts are those of the moment the maker was
// set up, so the handlers below keep just the id.
QWidget* NotesPage::noteRow(const Note& note, const Facts& facts, QWidget* parent) {
    const Theme& theme = Theme::of(this);
    QWidget* leading = nullptr;
    if (note.owner != 0) {
        // The hook may be unset or give no picture, and both end in the group icon. A member's own
        // unshared note keeps a null leading part.
        if (Notes::hooks.memberPicture) leading = Notes::hooks.memberPicture(note.owner, nullptr);
        if (!leading) leading = new VeltoIcon(QStringLiteral("group"), 24, theme.mutedText());
    } else if (!note.members.isEmpty()) {
        leading = new VeltoIcon(QStringLiteral("group"), 24, theme.mutedText());
    }
    auto* subtitle = new FactsLine(facts.rich);
    subtitle->setTextFormat(Qt::RichText);
    subtitle->setWordWrap(true);
    VeltoText::captionOf(this).applyTo(subtitle);
    // Two lines at most: what does not fit is cut below them.
    subtitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Measured from the label's font, so the caption style has to be applied first. A line spacing
    // of 16 would allow 32 pixels.
    subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2);
    const bool theirs = note.owner != 0;
    auto* trailing = new QToolButton;
    trailing->setIcon(VeltoIcons::pixmap(theirs ? QStringLiteral("exit_to_app") : QStringLiteral("delete"), 22,
                                         theme.mutedText()));
    const QString trailingName = theirs ? QStringLiteral("Leave this note") : QStringLiteral("Delete this note");
    trailing->setToolTip(trailingName);
    trailing->setAccessibleName(trailingName);
    trailing->setAutoRaise(true);
    const QString id = note.id;
    connect(trailing, &QToolButton::clicked, this, [this, id] {
        // Looked up at the click, so the question is about the note as it is then; if it has gone
        // in the meantime, nothing happens.
        if (std::optional<Note> current = notes_.byId(id))
            startTask(QStringLiteral("notes: delete"), guarded(this, deleteNote(*current)));
    });
    const QString title = note.title();
    auto* row = new ListRow(ListRowParts{.leading = leading,
                                         .title = title,
                                         .subtitleWidget = subtitle,
                                         .trailing = trailing,
                                         .onTap = [this, id] {
                                             startTask(QStringLiteral("notes: open"),
                                                       NoteEditorPage::open(this, id, std::nullopt, notes_, files_));
                                         },
                                         .subtitleLines = 2});
    // Titles are what members typed, and one that looks like markup must show as typed.
    row->titleLabel()->setTextFormat(Qt::PlainText);
    QFont bold = row->titleLabel()->font();
    bold.setWeight(QFont::Bold);
    row->titleLabel()->setFont(bold);
    // Lets the row be reached by Tab as well as by a click. NotesList orders the parts that accept
    // Tab, and keeps the row holding the focus in being even when it is scrolled out of sight.
    row->setFocusPolicy(Qt::StrongFocus);
    row->setAccessibleName(title);
    // Screen readers get the facts without the HTML that the subtitle is drawn from.
    row->setAccessibleDescription(facts.plain);
    return new SectionCard(row, QMargins(), parent);
}

// Builds the same facts twice in step, as HTML for the label and as plain words for accessibility.
// A note of one's own might read "3:05 PM · Shared with 2 · 1 list" followed by its preview.
NotesPage::Facts NotesPage::factsOf(const Note& note, const QDateTime& now) {
    QStringList rich;
    QStringList plain;
    const auto piece = [&](const QString& words) {
        // The label renders rich text, so words from a note are escaped: a preview "a<b" goes in
        // as "a&lt;b" and shows as typed.
        rich.append(words.toHtmlEscaped());
        plain.append(words);
    };
    piece(when(note.editedAt.toLocal(), now));
    if (note.owner != 0) {
        const QString name = Notes::nameFor(note.owner);
        const QString suffix = note.role == QStringLiteral("edit") ? QString() : QStringLiteral(" (view only)");
        QString style = QStringLiteral("font-weight:700");
        const QColor colour = Notes::hooks.memberColour ? Notes::hooks.memberColour(note.owner) : QColor();
        // Without the hook the colour is invalid, and the name is then just bold in the label's
        // own colour.
        if (colour.isValid()) style += QStringLiteral(";color:") + colour.name();
        // The three values are filled in by one call, so a name that itself contains "%3" is not
        // taken for a place to fill.
        rich.append(QStringLiteral("Shared by <span style=\"%1\">%2</span>%3").arg(style, name.toHtmlEscaped(), suffix));
        plain.append(QStringLiteral("Shared by ") + name + suffix);
    } else if (!note.members.isEmpty()) {
        piece(QStringLiteral("Shared with ") + QString::number(note.members.size()));
    }
    if (note.sealed) piece(QStringLiteral("Encrypted"));
    const NoteCounts counts = NoteDoc::count(note.text);
    if (counts.lists > 0) piece(counted(counts.lists, QStringLiteral("list"), QStringLiteral("lists")));
    if (counts.sheets > 0) piece(counted(counts.sheets, QStringLiteral("spreadsheet"), QStringLiteral("spreadsheets")));
    const QString preview = note.preview();
    if (!preview.isEmpty()) piece(preview);
    return {rich.join(QStringLiteral(" \u00b7 ")), plain.join(QStringLiteral(" \u00b7 "))};
}

QString NotesPage::when(const QDateTime& edited, const QDateTime& now) {
    // The C locale keeps month names and AM/PM in English, like the page's other words, whatever
    // the system's language.
    const QLocale english = QLocale::c();
    const QString time = english.toString(edited.time(), QStringLiteral("h:mm AP"));
    // Compares calendar days, not hours passed: at 00:10, an edit of 23:50 already carries its
    // date. Both times must be in the same zone, and factsOf() is given local ones.
    if (edited.date() == now.date()) return time;
    return english.toString(edited.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ") + time;
}

QCoro::Task<> NotesPage::newNote() {
    StillShown shown(this);
    // Each item's value is a NoteKind as a number, cast back when the editor is opened.
    const std::vector<VeltoMenuItem> items = {
        {.icon = QStringLiteral("checklist"), .colour = notes_colours::list, .title = QStringLiteral("New List"),
         .subtitle = QStringLiteral("Lines with a tick to mark them done"), .value = int(NoteKind::list)},
        {.icon = QStringLiteral("grid_on"), .colour = notes_colours::sheet, .title = QStringLiteral("New Spreadsheet"),
         .subtitle = QStringLiteral("Cells with sums such as =A1+B1 and =SUM(A1:A10)"), .value = int(NoteKind::sheet)},
        {.icon = QStringLiteral("document_scanner"), .colour = notes_colours::scan, .title = QStringLiteral("New Scan / Doc Sign"),
         .subtitle = QStringLiteral("Pages from the camera, to keep, sign and share as a PDF"), .value = int(NoteKind::scan)},
        {.icon = QStringLiteral("notes"), .colour = notes_colours::text, .title = QStringLiteral("New Text Doc"),
         .subtitle = QStringLiteral("Words, written full screen"), .value = int(NoteKind::text)},
    };
    auto choosing = guarded(this, showVeltoMenuSheet<int>(this, {.items = items, .title = newDocument}));
    const std::optional<int> kind = co_await choosing;
    // The note is created after this check, so closing the sheet without a choice leaves no new
    // note behind.
    if (!kind || !shown) co_return;
    const QString id = notes_.create().id;
    auto opening = guarded(this, NoteEditorPage::open(this, id, NoteKind(*kind), notes_, files_));
    co_await opening;
}

// Takes the note by value because the question is answered later, when the click handler's own
// copy no longer exists.
QCoro::Task<> NotesPage::deleteNote(Note note) {
    VeltoConfirmParts parts{.confirmLabel = QStringLiteral("Delete"), .destructive = true};
    QString question = QStringLiteral("Delete this note?");
    parts.icon = QStringLiteral("delete");
    const QString title = note.title();
    // Leaving and deleting end in the same Notes call and differ just in the question. For a note
    // shared by its owner the words warn that others lose it too, with "It" in place of an empty
    // title.
    if (note.owner != 0) {
        question = QStringLiteral("Leave this note?");
        parts.icon = QStringLiteral("exit_to_app");
        parts.words = QStringLiteral("It goes from your notes. ") + Notes::nameFor(note.owner) + QStringLiteral(" keeps it.");
        parts.confirmLabel = QStringLiteral("Leave");
    } else if (!note.members.isEmpty()) {
        parts.words = (title.isEmpty() ? QStringLiteral("It") : title) +
                      QStringLiteral(" is deleted for everyone you shared it with too.");
    } else {
        parts.words = title;
    }
    auto asking = guarded(this, veltoConfirm(this, question, parts));
    if (co_await asking) notes_.deleteNote(note.id);
}

QCoro::Task<> NotesPage::saveToAccount() {
    StillShown shown(this);
    auto turning = guarded(this, notes_.turnOn());
    // When turnOn() gives true there is nothing left to do; otherwise the sign-in page is opened.
    if (co_await turning) co_return;
    if (!shown) co_return;
    // The page maker captures the account itself and not this page, so it does not lean on the
    // page when it runs.
    VeltoAccount* account = &account_;
    auto pushing = guarded(this, Navigator::of(this)->push(PageRoute::of([account] { return new SignInPage(*account, false); })));
    co_await pushing;
    // The sign-in page may have been closed without signing in, so the account is asked again.
    // shown comes first, as account_ is reached through this page.
    if (shown && account_.signedIn()) {
        auto syncing = guarded(this, notes_.sync());
        co_await syncing;
    }
}

QCoro::Task<> NotesPage::stopSaving() {
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Keep notes on this device only?"),
                                             {.words = QStringLiteral("New changes stop going to your Velto account. The notes "
                                                                      "stay here, and what is already in your account stays there."),
                                              .icon = QStringLiteral("cloud_off"),
                                              .confirmLabel = QStringLiteral("This device only")}));
    // Saving is turned off on a yes alone; any other end of the dialog leaves it as it was.
    if (co_await asking) notes_.turnOff();
}

void NotesPage::resizeEvent(QResizeEvent* event) {
    PageFrame::resizeEvent(event);
    // The button is in no layout, so each new page size has to move it by hand.
    placeFloatingButton();
}

void NotesPage::placeFloatingButton() {
    // The kit has no floating button: the page holds it over the list's lower right.
    const int margin = Theme::of(this).metrics.spacing.l;
    // Sized first, since the place is worked out from its width and height: on a page of 400 by
    // 800 with a margin of 16, a button of 160 by 48 goes to 224, 736.
    floating_->adjustSize();
    floating_->move(width() - floating_->width() - margin, height() - floating_->height() - margin);
    // Widgets added to the page later stand above earlier ones, so the button is brought to the
    // front again each time.
    floating_->raise();
}

}  // namespace velto

/*
 * Builds the sharing page once and lets redraw() rewrite it from the store, on the store's change
 * signal and after setBusy(). The Add button and the member menus start coroutines that ask first,
 * then call share() or unshare() with busy_ set for the length of that call. The store answers
 * with an optional sentence: none means it worked, a text is a refusal and is shown as it stands.
 * Since the page may go during a wait, the coroutines test StillShown before they touch it again.
 */
#include "notes/src/ui/share_note_page.h"

#include "notes/src/services/notes.h"
#include "notes/src/ui/note_share_card.h"
#include "notes/src/ui/notes_colours.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/fill_painter.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"

#include <QLabel>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace velto {

namespace {

const QString canEdit = QStringLiteral("Can edit");
const QString canView = QStringLiteral("Can view");

// The first user-perceived character of the name, in upper case.
QString initialOf(const QString& name) {
    // A character on screen can take several UTF-16 units: an emoji outside the basic plane takes
    // two, so name.left(1) would cut it in half.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    // toNextBoundary() gives -1 for an empty name, which leaves the circle without a letter.
    return end <= 0 ? QString() : name.left(end).toUpper();
}

// A member's initial on a filled circle. The theme is read at each paint, so no colour is kept
// here that could go stale.
class InitialCircle : public QWidget {
public:
    InitialCircle(QString letter, QWidget* parent) : QWidget(parent), letter_(std::move(letter)) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::of(this);
        FillPainter painter(this, theme.scheme.primaryContainer.value_or(theme.scheme.primary));
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(theme.scheme.onPrimaryContainer.value_or(theme.scheme.onPrimary));
        painter.setFont(theme.text.titleMedium.fontFor(this));
        painter.drawText(rect(), Qt::AlignCenter, letter_);
    }

private:
    QString letter_;
};

}  // namespace

// Makes the widgets without the note's data; redraw() at the end fills in the title, the members
// and the button's state. The store is held by reference and so has to outlive the page.
ShareNotePage::ShareNotePage(QString id, Notes& notes, QWidget* parent)
    : PageFrame(QString(), parent), id_(std::move(id)), notes_(notes) {
    const Theme& theme = Theme::of(this);
    content_ = new QWidget(body());
    contentLayout_ = new QVBoxLayout(content_);
    const int margin = theme.metrics.spacing.l;
    contentLayout_->setContentsMargins(margin, margin, margin, margin);
    contentLayout_->setSpacing(theme.metrics.spacing.m);
    bodyLayout()->addWidget(content_);

    auto* titles = new QWidget;
    QVBoxLayout* titleColumn = flushColumn(titles);
    auto* heading = new QLabel(QStringLiteral("Share"), titles);
    theme.text.titleMedium.applyTo(heading);
    titleColumn->addWidget(heading);
    noteTitle_ = new ElidedText(QString(), 1, titles);
    VeltoText::captionOf(this).applyTo(noteTitle_);
    noteTitle_->setColour(theme.mutedText());
    titleColumn->addWidget(noteTitle_);
    setTitleBar(new VeltoAppBar({.title = QStringLiteral("Share"), .titleElement = titles}, this));

    explain_ = new QLabel(content_);
    explain_->setWordWrap(true);
    VeltoText::body(this).applyTo(explain_);
    contentLayout_->addWidget(explain_);
    add_ = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Add a person"), QStringLiteral("person_add"), content_);
    connect(add_, &QPushButton::clicked, this, [this] { startTask(QStringLiteral("share note: add"), guarded(this, addPerson())); });
    contentLayout_->addWidget(add_, 0, Qt::AlignLeft);
    nobody_ = new QLabel(QStringLiteral("Not shared with anyone yet."), content_);
    nobody_->setAlignment(Qt::AlignCenter);
    VeltoText::body(this).withColour(theme.mutedText()).applyTo(nobody_);
    contentLayout_->addWidget(nobody_);
    members_ = new KeyedRowList;
    // A member's menu ends or remakes their row from inside its own handler.
    members_->setRemovedLater(true);
    const int inset = theme.metrics.spacing.s;
    membersCard_ = new SectionCard(members_, QMargins(0, inset, 0, inset), content_);
    contentLayout_->addWidget(membersCard_);
    spinner_ = new BusySpinner(32, 3, theme.scheme.primary, content_);
    contentLayout_->addWidget(spinner_, 0, Qt::AlignHCenter);
    contentLayout_->addStretch(1);

    // The handler doesn't ask which note changed, so a change to another note redraws this page as
    // well.
    connect(&notes_, &Listenable::changed, this, [this] { redraw(); });
    redraw();
}

// Cuts the store's signal before the members go. QObject's own destructor would do so only after
// they are destroyed, and redraw() uses them.
ShareNotePage::~ShareNotePage() { disconnect(&notes_, nullptr, this, nullptr); }

QCoro::Task<> ShareNotePage::open(QWidget* context, QString id) { co_await open(context, std::move(id), Notes::instance()); }

QCoro::Task<> ShareNotePage::open(QWidget* context, QString id, Notes& notes) {
    Notes* store = &notes;
    auto route = PageRoute::of([id, store] { return new ShareNotePage(id, *store); }, {QStringLiteral("share note"), {id}});
    co_await Navigator::of(context)->push(std::move(route));
}

// The one place that changes busy_, so the button, the rows' taps and the spinner stay in step
// with it.
void ShareNotePage::setBusy(bool busy) {
    busy_ = busy;
    redraw();
}

// The page is made once; a change to the note or the page's business rewrites its texts and
// keeps each member's row while their name and role stay, with its focus.
void ShareNotePage::redraw() {
    // A note the store doesn't have gives none: the title falls back to "This note", the member
    // list is empty and the Add button is off.
    const std::optional<Note> note = notes_.byId(id_);
    const Theme& theme = Theme::of(this);
    noteTitle_->setText(note && !note->title().isEmpty() ? note->title() : QStringLiteral("This note"));
    QString explain = QStringLiteral("People you share this note with see it in their Notes and Lists. Viewers read it; "
                                     "editors change it too. ");
    if (note && note->sealed) explain += QStringLiteral("It stays encrypted: only your devices and theirs can read it.");
    explain_->setText(explain);
    add_->setEnabled(!busy_ && note);

    const QList<NoteMember> members = note ? note->members : QList<NoteMember>();
    nobody_->setVisible(members.isEmpty());
    membersCard_->setVisible(!members.isEmpty());
    const auto nameOf = [](const NoteMember& member) { return Notes::nameFor(member.id); };
    // Any role other than "edit" counts as viewing.
    const auto roleOf = [](const NoteMember& member) { return member.role == QLatin1String("edit") ? canEdit : canView; };
    // The first function makes a row's key from id, role and name, such as "42 view Ann".
    // Switching that member to "edit" gives another key and so a new row, which is needed because
    // title and subtitle are set only when a row is built. busy_ isn't in the key, so the last
    // function sets what depends on it.
    members_->setItems(
        std::vector<NoteMember>(members.begin(), members.end()),
        [&](const NoteMember& member) { return QString::number(member.id) + QLatin1Char(' ') + member.role + QLatin1Char(' ') + nameOf(member); },
        [&](const NoteMember& member) -> QWidget* {
            const QString name = nameOf(member);
            auto* row = new ListRow({.leading = new InitialCircle(initialOf(name), nullptr),
                                     .title = name,
                                     .subtitle = roleOf(member),
                                     .trailing = new VeltoIcon(QStringLiteral("more_vert"), 24, theme.mutedText())});
            row->setAccessibleName(name + QStringLiteral(", ") + roleOf(member));
            return row;
        },
        [this](QWidget* widget, const NoteMember& member) {
            auto* row = static_cast<ListRow*>(widget);
            // While busy the row has no tap, so no second change can start from it. The handler
            // keeps its own copy of member because the list it comes from ends with redraw().
            if (busy_) row->setOnTap({});
            else
                row->setOnTap([this, member] {
                    startTask(QStringLiteral("share note: member"), guarded(this, memberMenu(member)));
                });
            KitAccessible::markButton(row, !busy_);
        });
    spinner_->setVisible(busy_);
}

// Runs the picker, the role sheet, the share and the chat message in turn. Backing out of the
// picker or the sheet ends it before the store is called. Without a pickMember hook, or while
// busy, it does nothing.
QCoro::Task<> ShareNotePage::addPerson() {
    StillShown shown(this);
    if (!Notes::hooks.pickMember || busy_) co_return;
    auto picking = guarded(this, Notes::hooks.pickMember(this));
    const std::optional<PickedMember> person = co_await picking;
    if (!person || !shown) co_return;
    ShowMenuSheet menu;
    menu.title = QStringLiteral("What may they do?");
    // The value is what share() gets as the role; the title is only for reading.
    menu.items = {
        VeltoMenuItem{.icon = QStringLiteral("visibility"), .colour = notes_colours::viewer, .title = canView,
                      .subtitle = QStringLiteral("Reads the note; changes nothing"), .value = QStringLiteral("view")},
        VeltoMenuItem{.icon = QStringLiteral("edit"), .colour = notes_colours::editor, .title = canEdit,
                      .subtitle = QStringLiteral("Reads and changes it, as you do"), .value = QStringLiteral("edit")},
    };
    auto asking = guarded(this, showVeltoMenuSheet<QString>(this, std::move(menu)));
    const std::optional<QString> role = co_await asking;
    if (!role || !shown) co_return;
    const QString id = id_;
    Notes* notes = &notes_;
    const qint64 personId = person->id;
    const QString chosen = *role;
    setBusy(true);
    auto sharing = guarded(this, notes->share(id, personId, chosen));
    const std::optional<QString> refusal = co_await sharing;
    if (!shown) co_return;
    setBusy(false);
    if (refusal) {
        NotificationBar::show(this, *refusal);
        co_return;
    }
    // Success is reported before the chat message is sent, so it neither waits for the message nor
    // depends on it.
    NotificationBar::show(this, QStringLiteral("Shared with ") + person->name + QLatin1Char('.'));
    auto telling = guarded(this, tell(personId, chosen));
    co_await telling;
}

// Sends the person a chat message about the note. The share already stands by then, so a failed
// message goes to the debug log and not to the screen.
QCoro::Task<> ShareNotePage::tell(qint64 personId, QString role) {
    const std::optional<Note> note = notes_.byId(id_);
    if (!note || !Notes::hooks.tellMember) co_return;
    const QString text = NoteShareCard::message(notes_.signedInId(), role, note->serverId(), note->title());
    // attempt() turns a failure into a value that can be tested. text and personId live in the
    // coroutine's frame, so the captures by reference hold through the wait.
    auto sending = attempt([&] { return guarded(this, Notes::hooks.tellMember(personId, text)); });
    const Attempt<> told = co_await sending;
    if (!told)
        debugLine(QStringLiteral("share note: telling ") + QString::number(personId) + QStringLiteral(": ") +
                  errorText(told.failure()));
}

// Takes member by value: redraw() may remake the row that opened the menu while the sheet is still
// open, and the copy keeps the id and role.
QCoro::Task<> ShareNotePage::memberMenu(NoteMember member) {
    StillShown shown(this);
    if (busy_) co_return;
    const QString name = Notes::nameFor(member.id);
    const bool editor = member.role == QLatin1String("edit");
    ShowMenuSheet menu;
    menu.title = name;
    // One role item is offered, the opposite of the present role. Both forms return "role", so the
    // direction comes from editor: a member with "edit" sees "Make them a viewer" and goes to
    // share() with "view".
    menu.items = {
        editor ? VeltoMenuItem{.icon = QStringLiteral("visibility"), .colour = notes_colours::viewer,
                               .title = QStringLiteral("Make them a viewer"),
                               .subtitle = QStringLiteral("They read it but change nothing"), .value = QStringLiteral("role")}
               : VeltoMenuItem{.icon = QStringLiteral("edit"), .colour = notes_colours::editor,
                               .title = QStringLiteral("Let them edit"), .subtitle = QStringLiteral("They read and change it"),
                               .value = QStringLiteral("role")},
        VeltoMenuItem{.icon = QStringLiteral("person_remove"), .colour = notes_colours::stop,
                      .title = QStringLiteral("Stop sharing with them"), .subtitle = QStringLiteral("It goes from their notes"),
                      .value = QStringLiteral("stop")},
    };
    auto asking = guarded(this, showVeltoMenuSheet<QString>(this, std::move(menu)));
    const std::optional<QString> chosen = co_await asking;
    if (!chosen || !shown) co_return;
    Notes* notes = &notes_;
    const QString id = id_;
    if (*chosen == QLatin1String("role")) {
        const QString role = editor ? QStringLiteral("view") : QStringLiteral("edit");
        const QString done = name + (editor ? QStringLiteral(" can only view it now.") : QStringLiteral(" can edit it now."));
        auto running = guarded(this, run([notes, id, member, role] { return notes->share(id, member.id, role); }, done));
        co_await running;
    } else {
        auto running = guarded(this, run([notes, id, member] { return notes->unshare(id, member.id); },
                                         QStringLiteral("No longer shared with ") + name + QLatin1Char('.')));
        co_await running;
    }
}

// Serves both member actions. action is a by-value parameter, so its captures stay in the
// coroutine's frame until the wait is over.
QCoro::Task<> ShareNotePage::run(std::function<QCoro::Task<std::optional<QString>>()> action, QString done) {
    StillShown shown(this);
    setBusy(true);
    auto running = guarded(this, action());
    const std::optional<QString> refusal = co_await running;
    if (!shown) co_return;
    // Released before the sentence shows, after a refusal as after a success, so the page can be
    // used again at once.
    setBusy(false);
    NotificationBar::show(this, refusal.value_or(done));
}

}  // namespace velto

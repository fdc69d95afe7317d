/*
 * Shows a searchable list of chats to tick and hands the chosen ones back to a waiting caller.
 * pickChats pushes the page and waits; a tap goes through tapped to setTicked, which changes
 * ticked_, the one set that both the page and the list's painting read. answer closes the page
 * with ids only, so pickChats turns them back into chats from its own copy of the offer, plus
 * whatever the extra entry made. A single pick skips the ticking and answers on the first tap.
 */
#include "chat_ui/src/chat_picker/chat_picker_page.h"

#include "chat_simple/src/models/conversation.h"
#include "chat_ui/src/chat_picker/chat_picker_list.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_search_field.h"
#include "ui/src/velto_icons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// Runs the extra entry's maker and keeps what it made.
QCoro::Task<std::optional<PickableChat>> keepMade(std::function<QCoro::Task<std::optional<PickableChat>>(QWidget*)> make,
                                                  std::shared_ptr<std::optional<PickableChat>> made, QWidget* where) {
    // The page answers with an id alone, so the whole chat is stored before the page gets it;
    // pickChats reads it once the page has closed.
    std::optional<PickableChat> chat = co_await make(where);
    *made = chat;
    co_return chat;
}

}  // namespace

ChatPickerPage::ChatPickerPage(Parts parts, QWidget* parent)
    : PageFrame(parts.title, parent), parts_(std::move(parts)), search_(std::make_shared<TextController>()) {
    const Theme& theme = Theme::of(parent);
    // The search and the extra entry stay on top; the rows scroll in their own list.
    setFillsHeight(true);
    QVBoxLayout* column = bodyLayout();
    column->setSpacing(theme.metrics.spacing.xs);
    column->addWidget(new VeltoSearchField(search_.get(), QStringLiteral("Search"), body()));
    if (parts_.newThread) {
        auto* extra = new QPushButton(VeltoIcons::pixmap(QStringLiteral("add"), 22, theme.scheme.primary), parts_.newThread->label, body());
        extra->setAccessibleName(parts_.newThread->label);
        extra->setFlat(true);
        extra->setStyleSheet(QStringLiteral("text-align: left; padding: %1px %2px;")
                                 .arg(theme.metrics.padding.button.top())
                                 .arg(theme.metrics.spacing.s));
        connect(extra, &QPushButton::clicked, this, [this] {
            startOwnedTask(this, QStringLiteral("new thread"), [this] { return runNewThread(); });
        });
        column->addWidget(extra);
    }
    none_ = new QLabel(QStringLiteral("No chats to pick."), body());
    theme.text.bodyLarge.withColour(theme.mutedText()).applyTo(none_);
    none_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    none_->setVisible(parts_.chats.empty());
    column->addWidget(none_);
    // The list holds a reference to ticked_, not a copy, so a later tick needs only ticksChanged()
    // to show.
    list_ = new ChatPickerList(ticked_, body());
    connect(list_, &ChatPickerList::chatTapped, this, &ChatPickerPage::tapped);
    list_->setChats(parts_.chats);
    list_->setVisible(!parts_.chats.empty());
    column->addWidget(list_, 1);
    // The hidden list takes no height, so a stretch fills the space and the label stays at the
    // top.
    if (parts_.chats.empty()) column->addStretch();
    // A single pick has no confirm button: confirm_ stays null, which setTicked checks for.
    if (!parts_.single) {
        confirm_ = new VeltoButton(VeltoButton::Kind::filled, parts_.action, QString(), this);
        confirm_->setEnabled(false);
        connect(confirm_, &QPushButton::clicked, this, [this] { answer(picked()); });
        addAction(confirm_);
    }
    connect(search_.get(), &TextController::changed, this, &ChatPickerPage::filter);
}

ChatPickerPage::~ChatPickerPage() = default;

void ChatPickerPage::tapped(const PickableChat& chat) {
    if (parts_.single) {
        answer({chat});
        return;
    }
    // A circle only adds ticks: with members 1 and 2 and 1 already ticked, a tap leaves both
    // ticked and a second tap changes nothing.
    if (chat.isCircle()) {
        // A circle stands for its people: they are ticked, never the circle.
        for (const qint64 member : chat.members) setTicked(Conversation::keyFor(member), true);
        return;
    }
    setTicked(chat.id(), !ticked_.contains(chat.id()));
}

void ChatPickerPage::setTicked(const QString& id, bool on) {
    if (on)
        ticked_.insert(id);
    else
        ticked_.remove(id);
    list_->ticksChanged();
    if (confirm_) confirm_->setEnabled(!ticked_.isEmpty());
}

std::vector<PickableChat> ChatPickerPage::picked() const {
    // Walks the whole offer, not the filtered rows, so a ticked chat that the search hides is
    // still answered. With A, B, C offered and C ticked before A, the result is A, C.
    std::vector<PickableChat> chats;
    for (const PickableChat& chat : parts_.chats)
        if (ticked_.contains(chat.id())) chats.push_back(chat);
    return chats;
}

void ChatPickerPage::filter() {
    // The rows are rebuilt from the full offer, so clearing the search brings them all back, and
    // ticks survive because they live in ticked_. A search of only spaces counts as empty.
    const QString wanted = search_->text().trimmed();
    std::vector<PickableChat> shown;
    for (const PickableChat& chat : parts_.chats)
        if (wanted.isEmpty() || chat.title.contains(wanted, Qt::CaseInsensitive)) shown.push_back(chat);
    list_->setChats(std::move(shown));
}

void ChatPickerPage::answer(std::vector<PickableChat> chats) {
    QStringList ids;
    for (const PickableChat& chat : chats) ids << chat.id();
    // The answer must stay a QStringList, the type pickChats asks push for.
    Navigator::close(this, QVariant(ids));
}

QCoro::Task<> ChatPickerPage::runNewThread() {
    // While one maker is still waiting, making_ turns further clicks away, so they do not start a
    // second thread.
    if (making_ || !parts_.newThread || !parts_.newThread->make) co_return;
    making_ = true;
    auto making = guarded(this, parts_.newThread->make(this));
    const std::optional<PickableChat> chat = co_await making;
    making_ = false;
    // Nothing made: the picker stays open.
    if (!chat) co_return;
    // The new chat is answered alone; chats ticked before it are not added.
    answer({*chat});
}

QCoro::Task<std::optional<std::vector<PickableChat>>> pickChats(const QWidget* context, QString action,
                                                                std::vector<PickableChat> chats, QString title,
                                                                std::optional<NewThreadEntry> newThread, bool single) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return std::nullopt;
    // What the extra entry makes is kept here, to be answered with.
    auto made = std::make_shared<std::optional<PickableChat>>();
    if (newThread && newThread->make) {
        // The capture copies the old maker before the assignment replaces it, so the wrapper calls
        // that one and not itself.
        newThread->make = [make = newThread->make, made](QWidget* where) { return keepMade(make, made, where); };
    }
    ChatPickerPage::Parts parts;
    parts.action = std::move(action);
    // Copied rather than moved, because the answered ids are matched against chats below.
    parts.chats = chats;
    parts.title = std::move(title);
    parts.newThread = std::move(newThread);
    parts.single = single;
    std::unique_ptr<Route> route = PageRoute::of([parts] { return new ChatPickerPage(parts); });
    auto pushing = navigator->push<QStringList>(std::move(route));
    const std::optional<QStringList> ids = co_await std::move(pushing);
    if (!ids) co_return std::nullopt;
    std::vector<PickableChat> answered;
    // The first offered chat with the id wins. An id that is not in the offer is compared with the
    // chat just made, and dropped if that does not match either.
    for (const QString& id : *ids) {
        bool found = false;
        for (const PickableChat& chat : chats) {
            if (chat.id() != id) continue;
            answered.push_back(chat);
            found = true;
            break;
        }
        if (!found && *made && (*made)->id() == id) answered.push_back(**made);
    }
    co_return answered;
}

}  // namespace velto

#include "chat_ui/src/chat_picker/chat_picker_page.h"

#include "chat_simple/src/models/conversation.h"
#include "members/src/ui/member_picture.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/velto_button.h"
#include "ui/src/velto_icons.h"
#include "ui/src/velto_search_field.h"
#include "zavevid/src/ui/circle_picture.h"
#include "zavevid/src/velto_circles.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

namespace {

QString iconOf(const PickableChat& chat) {
    if (chat.thread) return QStringLiteral("sell");
    if (chat.isSelf()) return QStringLiteral("devices");
    if (chat.isHere()) return QStringLiteral("phonelink_lock");
    if (chat.isGroup()) return QStringLiteral("groups");
    return QStringLiteral("bubble_chart");
}

// The circle a "circle:" row stands for.
std::optional<qint64> circleIdOf(const PickableChat& chat) {
    if (!chat.isCircle()) return std::nullopt;
    bool ok = false;
    const qint64 id = chat.key.mid(int(QStringLiteral("circle:").size())).toLongLong(&ok);
    if (!ok || id < 1) return std::nullopt;
    return id;
}

QString circleLine(const PickableChat& chat) {
    const qsizetype count = chat.members.size();
    return QStringLiteral("Circle \u00B7 picks each of its %1 %2").arg(count).arg(count == 1 ? "person" : "people");
}

// Runs the extra entry's maker and keeps what it made.
QCoro::Task<std::optional<PickableChat>> keepMade(std::function<QCoro::Task<std::optional<PickableChat>>(QWidget*)> make,
                                                  std::shared_ptr<std::optional<PickableChat>> made, QWidget* where) {
    std::optional<PickableChat> chat = co_await make(where);
    *made = chat;
    co_return chat;
}

}  // namespace

ChatPickerPage::ChatPickerPage(Parts parts, QWidget* parent)
    : PageFrame(parts.title, parent), parts_(std::move(parts)), search_(std::make_shared<TextController>()) {
    const Theme& theme = Theme::of(parent);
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
    if (parts_.chats.empty()) {
        auto* none = new QLabel(QStringLiteral("No chats to pick."), body());
        theme.text.bodyLarge.withColour(theme.mutedText()).applyTo(none);
        column->addWidget(none);
    }
    for (const PickableChat& chat : parts_.chats) {
        QWidget* row = rowOf(chat, body());
        rows_.insert(chat.id(), row);
        column->addWidget(row);
    }
    column->addStretch();
    if (!parts_.single) {
        confirm_ = new VeltoButton(VeltoButton::Kind::filled, parts_.action, QString(), this);
        confirm_->setEnabled(false);
        connect(confirm_, &QPushButton::clicked, this, [this] { answer(picked()); });
        addAction(confirm_);
    }
    connect(search_.get(), &TextController::changed, this, &ChatPickerPage::filter);
}

ChatPickerPage::~ChatPickerPage() = default;

QWidget* ChatPickerPage::rowOf(const PickableChat& chat, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    const Spacing& spacing = theme.metrics.spacing;
    // A thread sits under its chat, indented.
    layout->setContentsMargins(chat.thread ? spacing.xxl : spacing.xs, spacing.xs, spacing.xs, spacing.xs);
    layout->setSpacing(theme.metrics.spacing.m);
    const bool person = chat.userId > 0 && !chat.thread;
    if (person) {
        MemberPictureOptions picture;
        picture.userId = chat.userId;
        picture.name = chat.title;
        picture.radius = 18;
        layout->addWidget(new MemberPicture(picture, row));
    } else if (const std::optional<qint64> circle = circleIdOf(chat)) {
        layout->addWidget(new CirclePicture(VeltoCircles::instance(), *circle, 18, row));
    } else {
        const QColor tint = chat.thread ? chat.thread->colour() : theme.scheme.primary;
        layout->addWidget(new VeltoIcon(iconOf(chat), 26, tint, row));
    }
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    auto* tick = new QCheckBox(chat.title, row);
    tick->setAccessibleName(chat.title);
    // Only the box and its words take a click; the row's rest stays empty.
    tick->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // A long name is cut at a narrow width rather than widening the page.
    tick->setMinimumWidth(1);
    // A person's name in their colour, as every list draws it.
    std::optional<QColor> colour;
    if (person && MemberPicture::hooks.personColour) colour = MemberPicture::hooks.personColour(chat.userId);
    theme.text.bodyLarge.withColour(colour.value_or(theme.scheme.onSurface)).applyTo(tick);
    words->addWidget(tick, 0, Qt::AlignLeft);
    if (chat.isCircle()) {
        auto* line = new QLabel(circleLine(chat), row);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(line);
        words->addWidget(line);
    }
    layout->addLayout(words, 1);
    ticks_.insert(chat.id(), tick);
    connect(tick, &QCheckBox::toggled, this, [this, chat](bool on) { tapped(chat, on); });
    return row;
}

void ChatPickerPage::tapped(const PickableChat& chat, bool on) {
    if (parts_.single) {
        if (on) answer({chat});
        return;
    }
    if (chat.isCircle()) {
        // A circle stands for its people: they are ticked, never the circle.
        if (QCheckBox* tick = ticks_.value(chat.id())) {
            const QSignalBlocker quiet(tick);
            tick->setChecked(false);
        }
        if (!on) return;
        for (const qint64 member : chat.members) setTicked(Conversation::keyFor(member), true);
        return;
    }
    setTicked(chat.id(), on);
}

void ChatPickerPage::setTicked(const QString& id, bool on) {
    if (on)
        ticked_.insert(id);
    else
        ticked_.remove(id);
    if (QCheckBox* tick = ticks_.value(id); tick && tick->isChecked() != on) {
        const QSignalBlocker quiet(tick);
        tick->setChecked(on);
    }
    if (confirm_) confirm_->setEnabled(!ticked_.isEmpty());
}

std::vector<PickableChat> ChatPickerPage::picked() const {
    std::vector<PickableChat> chats;
    for (const PickableChat& chat : parts_.chats)
        if (ticked_.contains(chat.id())) chats.push_back(chat);
    return chats;
}

void ChatPickerPage::filter() {
    const QString wanted = search_->text().trimmed();
    for (const PickableChat& chat : parts_.chats)
        if (QWidget* row = rows_.value(chat.id())) row->setVisible(wanted.isEmpty() || chat.title.contains(wanted, Qt::CaseInsensitive));
}

void ChatPickerPage::answer(std::vector<PickableChat> chats) {
    QStringList ids;
    for (const PickableChat& chat : chats) ids << chat.id();
    Navigator::close(this, QVariant(ids));
}

QCoro::Task<> ChatPickerPage::runNewThread() {
    if (making_ || !parts_.newThread || !parts_.newThread->make) co_return;
    making_ = true;
    auto making = guarded(this, parts_.newThread->make(this));
    const std::optional<PickableChat> chat = co_await making;
    making_ = false;
    // Nothing made: the picker stays open.
    if (!chat) co_return;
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
        newThread->make = [make = newThread->make, made](QWidget* where) { return keepMade(make, made, where); };
    }
    ChatPickerPage::Parts parts;
    parts.action = std::move(action);
    parts.chats = chats;
    parts.title = std::move(title);
    parts.newThread = std::move(newThread);
    parts.single = single;
    std::unique_ptr<Route> route = PageRoute::of([parts] { return new ChatPickerPage(parts); });
    auto pushing = navigator->push<QStringList>(std::move(route));
    const std::optional<QStringList> ids = co_await std::move(pushing);
    if (!ids) co_return std::nullopt;
    std::vector<PickableChat> answered;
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

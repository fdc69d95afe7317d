#include "chat_ui/src/conversation_settings/conversation_settings_page.h"

#include "account/src/ui/safety_number_dialog.h"
#include "api_client/src/api_exception.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chat_media/chat_media_button.h"
#include "chat_ui/src/chats/colour_cards.h"
#include "chat_ui/src/conversation_settings/settings_words.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "e2e/src/device_keys.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/friendly_error.h"
#include "ui/src/notification_bar.h"
#include "ui/src/velto_app_bar.h"
#include "ui/src/velto_card.h"
#include "ui/src/velto_folds.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/velto_zavevid.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

ConversationSettingsPage::People ConversationSettingsPage::People::friendsList() {
    return {.labelOf = [](qint64 userId) { return VeltoZavevid::instance().labelOf(userId); },
            .byId = [](qint64 userId) { return VeltoZavevid::instance().byId(userId); }};
}

ConversationSettingsPage::ConversationSettingsPage(qint64 userId, VeltoChat& chat, VeltoFolds& folds, People people,
                                                   QWidget* parent)
    : QWidget(parent),
      userId_(userId),
      chat_(chat),
      folds_(folds),
      people_(std::move(people)),
      name_(std::make_unique<TextController>(people_.labelOf(userId))) {
    setObjectName(QStringLiteral("conversationSettingsPage"));
    auto* heading = new QWidget(this);
    auto* headingColumn = new QVBoxLayout(heading);
    headingColumn->setContentsMargins(0, 0, 0, 0);
    headingColumn->setSpacing(0);
    auto* who = new QLabel(people_.labelOf(userId), heading);
    QFont bold = who->font();
    bold.setBold(true);
    who->setFont(bold);
    headingColumn->addWidget(who);
    auto* what = new QLabel(QStringLiteral("Chat settings"), heading);
    Theme::of(this).text.bodySmall.applyTo(what);
    headingColumn->addWidget(what);
    auto* bar = new VeltoAppBar(AppBarParts{.title = QStringLiteral("Chat settings"), .titleElement = heading}, this);
    connect(&chat_, &VeltoChat::changed, who, [this, who] { who->setText(people_.labelOf(userId_)); });

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll_);
    inner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cards_ = new QVBoxLayout(inner);
    cards_->setContentsMargins(12, 8, 12, 12);
    cards_->setSpacing(8);
    scroll_->setWidget(inner);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(scroll_, 1);

    connect(&chat_, &VeltoChat::changed, this, &ConversationSettingsPage::chatChanged);
    redraw();
    startOwnedTask(this, QStringLiteral("chat settings"), [this] { return read(); });
}

ConversationSettingsPage::ConversationSettingsPage(qint64 userId, QWidget* parent)
    : ConversationSettingsPage(userId, VeltoChat::instance(), VeltoFolds::instance(), People::friendsList(), parent) {}

ConversationSettingsPage::~ConversationSettingsPage() = default;

QCoro::Task<> ConversationSettingsPage::open(const QWidget* context, qint64 userId) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return;
    auto pushing = navigator->push(PageRoute::of([userId] { return new ConversationSettingsPage(userId); }));
    co_await pushing;
}

QCoro::Task<> ConversationSettingsPage::read() {
    try {
        auto reading = guarded(this, chat_.chatSettings().settings(userId_));
        const ConversationLimits limits = co_await reading;
        limits_ = limits;
    } catch (const std::exception&) {
        problem_ = problemOf(std::current_exception());
    }
    redraw();
}

qint64 ConversationSettingsPage::disappearHours() const {
    if (limits_ && limits_->disappearHours) return *limits_->disappearHours;
    if (const Conversation* conversation = chat_.conversation(Conversation::keyFor(userId_)))
        return conversation->fields().disappearHours;
    return 48;
}

ConversationSettingsPage::Drawn ConversationSettingsPage::drawnNow() const {
    return {people_.labelOf(userId_), disappearHours(), people_.byId(userId_).has_value()};
}

void ConversationSettingsPage::chatChanged() {
    if (drawnNow() != drawn_) redraw();
}

void ConversationSettingsPage::redraw() {
    drawn_ = drawnNow();
    // The field keeps its text in the page; it takes the focus back when it had it.
    const bool typing = focusWidget() && cards_->parentWidget()->isAncestorOf(focusWidget()) &&
                        focusWidget()->objectName() == QLatin1String("displayNameField");
    // Later: the control whose signal led here may be among them.
    while (QLayoutItem* old = cards_->takeAt(0)) {
        if (QWidget* card = old->widget()) {
            card->hide();
            card->deleteLater();
        }
        delete old;
    }
    QWidget* inner = cards_->parentWidget();
    const Theme& theme = Theme::of(this);
    if (problem_) {
        auto* problem = new QLabel(*problem_, inner);
        problem->setWordWrap(true);
        theme.text.bodyMedium.withColour(theme.scheme.error).applyTo(problem);
        cards_->addWidget(problem);
    }
    const QString key = Conversation::keyFor(userId_);
    cards_->addWidget(new VeltoCard(new ChatMediaButton(key, people_.labelOf(userId_), false), QMargins(4, 4, 4, 4), QMargins(), inner));
    QWidget* name = nameCard(inner);
    cards_->addWidget(name);
    if (people_.byId(userId_)) cards_->addWidget(new FriendColourCard(userId_, folds_, std::nullopt, inner));
    cards_->addWidget(limitsCard(inner));
    cards_->addWidget(refusalsCard(inner));
    cards_->addWidget(disappearCard(inner));
    for (const auto& build : VeltoChatExtensions::activeSettingsCards())
        if (QWidget* card = build(inner, key)) cards_->addWidget(card);
    cards_->addWidget(safetyCard(inner));
    cards_->addStretch();
    if (typing)
        if (auto* field = name->findChild<QLineEdit*>(QStringLiteral("displayNameField"))) field->setFocus();
}

QWidget* ConversationSettingsPage::safetyCard(QWidget* parent) {
    const QColor ink = Theme::of(this).scheme.onSurface;
    auto* row = new ListRow({.leading = new VeltoIcon(QStringLiteral("verified_user"), 24, ink),
                             .title = QStringLiteral("Safety number"),
                             .trailing = new VeltoIcon(QStringLiteral("chevron_right"), 24, ink),
                             .onTap = guardedCallback(this, [this] {
                                 startOwnedTask(this, QStringLiteral("safety number"), [this] {
                                     return showSafetyNumber(this, userId_, DeviceKeys::instance());
                                 });
                             })});
    row->setFocusPolicy(Qt::StrongFocus);
    row->setAccessibleName(QStringLiteral("Safety number"));
    return new VeltoCard(row, QMargins(4, 4, 4, 4), QMargins(), parent);
}

QCoro::Task<> ConversationSettingsPage::change(Json changes, std::optional<QString> done) {
    if (busy_) co_return;
    busy_ = true;
    redraw();
    try {
        auto saving = guarded(this, chat_.chatSettings().setSettings(userId_, std::move(changes)));
        const ConversationLimits answer = co_await saving;
        limits_ = answer;
        redraw();
        if (done) say(*done);
    } catch (const std::exception&) {
        say(problemOf(std::current_exception()));
    }
    busy_ = false;
    redraw();
}

QString ConversationSettingsPage::problemOf(std::exception_ptr error) const {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        if (!failure.serverMessage.isEmpty()) return failure.serverMessage;
    } catch (...) {
    }
    return friendlyError(error);
}

void ConversationSettingsPage::say(const QString& text) { NotificationBar::show(this, text); }

}  // namespace velto

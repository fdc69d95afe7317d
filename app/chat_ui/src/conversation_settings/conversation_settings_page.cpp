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
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/velto_zavevid.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto {

namespace {

// One card of the page: its key changes with what it shows, so a change makes anew only the
// cards it touches.
struct SettingsCard {
    QString key;
    std::function<QWidget*()> make;
};

// A card around a single row, its edge close to the row.
QMargins aroundRow(const Theme& theme) {
    const int gap = theme.metrics.spacing.xs;
    return {gap, gap, gap, gap};
}

}  // namespace

const ConversationPeople& ConversationPeople::friendsList() {
    struct FriendsList final : ConversationPeople {
        QString labelOf(qint64 userId) const override { return VeltoZavevid::instance().labelOf(userId); }
        std::optional<VeltoFriend> byId(qint64 userId) const override { return VeltoZavevid::instance().byId(userId); }
    };
    static const FriendsList people;
    return people;
}

ConversationSettingsPage::ConversationSettingsPage(qint64 userId, VeltoChat& chat, VeltoFolds& folds,
                                                   const ConversationPeople& people, QWidget* parent)
    : QWidget(parent),
      userId_(userId),
      chat_(chat),
      folds_(folds),
      people_(people),
      name_(std::make_unique<TextController>(people_.labelOf(userId))) {
    setObjectName(QStringLiteral("conversationSettingsPage"));
    auto* heading = new QWidget(this);
    QVBoxLayout* headingColumn = flushColumn(heading);
    auto* who = new QLabel(people_.labelOf(userId), heading);
    who->setTextFormat(Qt::PlainText);  // their name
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
    const Spacing& spacing = Theme::of(this).metrics.spacing;
    auto* innerColumn = flushColumn(inner, spacing.s);
    innerColumn->setContentsMargins(spacing.m, spacing.s, spacing.m, spacing.m);
    cards_ = new KeyedRowList(inner);
    cards_->setSpacing(spacing.s);
    innerColumn->addWidget(cards_);
    innerColumn->addStretch();
    scroll_->setWidget(inner);
    auto* column = flushColumn(this);
    column->addWidget(bar);
    column->addWidget(scroll_, 1);

    connect(&chat_, &VeltoChat::changed, this, &ConversationSettingsPage::chatChanged);
    redraw();
    startOwnedTask(this, QStringLiteral("chat settings"), [this] { return read(); });
}

ConversationSettingsPage::ConversationSettingsPage(qint64 userId, QWidget* parent)
    : ConversationSettingsPage(userId, VeltoChat::instance(), VeltoFolds::instance(), ConversationPeople::friendsList(), parent) {}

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
    ++settingsShown_;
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
    // The field keeps its text in the page; it takes the focus back when its card is made anew.
    const bool typing = focusWidget() && cards_->isAncestorOf(focusWidget()) &&
                        focusWidget()->objectName() == QLatin1String("displayNameField");
    const Theme& theme = Theme::of(this);
    const QString label = people_.labelOf(userId_);
    const std::optional<VeltoFriend> friendRecord = people_.byId(userId_);
    const QString answers = QString::number(settingsShown_);
    std::vector<SettingsCard> cards;
    if (problem_) {
        cards.push_back({QStringLiteral("problem ") + *problem_, [this, &theme] {
                             auto* problem = new QLabel(*problem_, cards_);
                             problem->setWordWrap(true);
                             theme.text.bodyMedium.withColour(theme.scheme.error).applyTo(problem);
                             return problem;
                         }});
    }
    const QString key = Conversation::keyFor(userId_);
    cards.push_back({QStringLiteral("media ") + label, [this, &theme, key, label] {
                         return new VeltoCard(new ChatMediaButton(key, label, false), aroundRow(theme), QMargins(), cards_);
                     }});
    const QString nickname = friendRecord ? friendRecord->publicNickname.value_or(QString()) : QString();
    cards.push_back({QStringLiteral("name ") + label + QLatin1Char(' ') + nickname, [this] { return nameCard(cards_); }});
    if (friendRecord)
        cards.push_back({QStringLiteral("colour"), [this] { return new FriendColourCard(userId_, folds_, std::nullopt, cards_); }});
    // A card is made anew when what it shows changes, or when the service answered a change
    // made on it (its controls then show the service's settings, also where nothing changed).
    const auto stamp = [this, &answers](const QString& card) {
        return QLatin1Char(' ') + answers + QLatin1Char('.') + QString::number(answered_.value(card));
    };
    const auto value = [](const std::optional<qint64>& limit) { return limit ? QString::number(*limit) : QStringLiteral("-"); };
    const auto until = [](const std::optional<Timestamp>& end) { return end ? QString::number(end->millis()) : QStringLiteral("-"); };
    QString limitsShown = QStringLiteral("loading");
    QString refusalsShown = limitsShown;
    if (limits_) {
        limitsShown = QStringList{value(limits_->maxPerMinute), value(limits_->unreadLimit), QString::number(limits_->unread)}.join(' ');
        refusalsShown = QStringList{QString::number(int(limits_->noMessages)), until(limits_->noMessagesUntil),
                                    QString::number(int(limits_->noCalls)), until(limits_->noCallsUntil),
                                    QString::number(int(limits_->noPings)), until(limits_->noPingsUntil)}
                            .join(' ');
    }
    cards.push_back({QStringLiteral("limits ") + limitsShown + stamp(limitsCardKey), [this] { return limitsCard(cards_); }});
    cards.push_back({QStringLiteral("refusals ") + refusalsShown + stamp(refusalsCardKey), [this] { return refusalsCard(cards_); }});
    cards.push_back({QStringLiteral("disappear ") + QString::number(drawn_.disappearHours) + stamp(disappearCardKey),
                     [this] { return disappearCard(cards_); }});
    // Other features' cards are theirs to keep up to date: each is made once.
    const auto extensions = VeltoChatExtensions::activeSettingsCards();
    for (size_t i = 0; i < extensions.size(); ++i) {
        const QString extensionKey = QStringLiteral("extension ") + QString::number(i);
        if (cards_->row(extensionKey))
            cards.push_back({extensionKey, {}});
        else if (QWidget* card = extensions[i](cards_, key))
            cards.push_back({extensionKey, [card] { return card; }});
    }
    cards.push_back({QStringLiteral("safety"), [this] { return safetyCard(cards_); }});
    cards_->setItems(
        cards, [](const SettingsCard& card) { return card.key; }, [](const SettingsCard& card) { return card.make(); },
        [](QWidget*, const SettingsCard&) {});
    applyBusy();
    if (typing)
        if (auto* field = cards_->findChild<QLineEdit*>(QStringLiteral("displayNameField"))) field->setFocus();
}

void ConversationSettingsPage::applyBusy() {
    std::erase_if(lockedWhileBusy_, [](const QPointer<QWidget>& control) { return !control; });
    for (const QPointer<QWidget>& control : lockedWhileBusy_) control->setEnabled(!busy_);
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
    return new VeltoCard(row, aroundRow(Theme::of(this)), QMargins(), parent);
}

QCoro::Task<> ConversationSettingsPage::change(Json changes, std::optional<QString> done) {
    if (busy_) co_return;
    busy_ = true;
    redraw();
    try {
        auto saving = guarded(this, chat_.chatSettings().setSettings(userId_, std::move(changes)));
        const ConversationLimits answer = co_await saving;
        limits_ = answer;
        answeredOn(changes);
        redraw();
        if (done) say(*done);
    } catch (const std::exception&) {
        // The controls go back to what the service holds.
        answeredOn(changes);
        say(problemOf(std::current_exception()));
    }
    busy_ = false;
    redraw();
}

void ConversationSettingsPage::answeredOn(const Json& changes) {
    if (!changes.is_object()) return;
    for (auto field = changes.begin(); field != changes.end(); ++field) {
        const QString name = QString::fromStdString(field.key());
        if (name == QLatin1String("maxPerMinute") || name == QLatin1String("unreadLimit"))
            ++answered_[limitsCardKey];
        else if (name.startsWith(QLatin1String("no")))
            ++answered_[refusalsCardKey];
        else if (name == QLatin1String("disappearHours"))
            ++answered_[disappearCardKey];
    }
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

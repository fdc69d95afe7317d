// The four fold cards of the chat settings page: the display name, the limits, the refusals
// and the disappearing time.
#include "chat_ui/src/conversation_settings/conversation_settings_page.h"

#include "chat_ui/src/conversation_settings/settings_words.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/text/emoji_formatter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

namespace {

QWidget* column(QWidget* parent, QVBoxLayout*& layout) {
    auto* body = new QWidget(parent);
    layout = flushColumn(body, Theme::of(parent).metrics.spacing.s);
    return body;
}

QLabel* words(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QWidget* loading(QWidget* parent) {
    auto* bar = new LinearProgress(std::nullopt, parent);
    bar->setAccessibleName(QStringLiteral("Loading"));
    return bar;
}

// The value of the "No limit" entries, sent as null.
constexpr qint64 noLimit = -1;

std::vector<DropdownEntry> entriesOf(const std::vector<settings_words::Choice>& choices) {
    std::vector<DropdownEntry> entries;
    for (const auto& choice : choices)
        entries.push_back({choice.label, QVariant(choice.value.value_or(noLimit))});
    return entries;
}

// A limit's value as the list has it: the "No limit" entry for a value the list does not hold.
QVariant selectedLimit(const std::optional<qint64>& value, const std::vector<settings_words::Choice>& choices) {
    for (const auto& choice : choices)
        if (choice.value && value && *choice.value == *value) return QVariant(*value);
    return QVariant(noLimit);
}

Json valueOf(const QVariant& value) { return value.toLongLong() == noLimit ? Json(nullptr) : Json(value.toLongLong()); }

// The labelled choice of a limit or the disappearing time.
QWidget* choiceRow(const QString& label, const std::optional<QString>& detail, VeltoDropdown* choice, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* labels = new QVBoxLayout;
    labels->addWidget(new QLabel(label, row));
    if (detail) {
        auto* second = new QLabel(*detail, row);
        Theme::of(parent).text.bodySmall.applyTo(second);
        labels->addWidget(second);
    }
    layout->addLayout(labels, 1);
    choice->box()->setAccessibleName(label);
    layout->addWidget(choice);
    return row;
}

}  // namespace

QWidget* ConversationSettingsPage::nameCard(QWidget* parent) {
    QVBoxLayout* layout = nullptr;
    QWidget* body = column(parent, layout);
    layout->addWidget(words(QStringLiteral("What you call them. Only you see it."), body));
    name_->setFormatters({emojiFormatter()});
    auto* field = new TextField(name_.get(), FieldDecoration{.hint = QStringLiteral("Their name, as you like"), .maxLength = 100}, body);
    field->setObjectName(QStringLiteral("displayNameField"));
    field->input()->setObjectName(QStringLiteral("displayNameField"));
    field->input()->setAccessibleName(QStringLiteral("Display name"));
    layout->addWidget(field);
    QString ownName = QStringLiteral("Use their own name");
    if (const std::optional<VeltoFriend> friendRecord = people_.byId(userId_)) {
        const QString nickname = friendRecord->publicNickname.value_or(QString()).trimmed();
        if (!nickname.isEmpty()) ownName += QStringLiteral(" (") + nickname + QLatin1Char(')');
    }
    auto* buttons = new QHBoxLayout;
    auto* save = lockedWhileBusy(new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Save"), {}, body));
    auto* own = lockedWhileBusy(new VeltoButton(VeltoButton::Kind::outlined, ownName, {}, body));
    connect(save, &QPushButton::clicked, this, [this] {
        Json changes{{"displayName", name_->text().trimmed().toStdString()}};
        startOwnedTask(this, QStringLiteral("chat settings"), [this, changes] { return change(changes, QStringLiteral("Name saved.")); });
    });
    connect(own, &QPushButton::clicked, this, [this] {
        name_->clear();
        startOwnedTask(this, QStringLiteral("chat settings"), [this] {
            return change(Json{{"displayName", nullptr}}, QStringLiteral("Their own name is shown again."));
        });
    });
    buttons->addWidget(save);
    buttons->addWidget(own);
    buttons->addStretch();
    layout->addLayout(buttons);
    return new VeltoFoldCard(folds_, QStringLiteral("chat.settings.name"),
                             {.icon = QStringLiteral("badge"), .title = QStringLiteral("Display name"),
                              .subtitle = people_.labelOf(userId_), .body = body},
                             std::nullopt, false, parent);
}

QWidget* ConversationSettingsPage::limitsCard(QWidget* parent) {
    QVBoxLayout* layout = nullptr;
    QWidget* body = column(parent, layout);
    if (!limits_) {
        layout->addWidget(loading(body));
    } else {
        const auto perMinute = settings_words::perMinuteChoices();
        const auto holdMore = settings_words::holdMoreChoices();
        const auto send = [this](std::string key) -> std::function<void(const QVariant&)> {
            return [this, key](const QVariant& value) {
                Json changes = Json::object();
                changes[key] = valueOf(value);
                startOwnedTask(this, QStringLiteral("chat settings"), [this, changes] { return change(changes); });
            };
        };
        layout->addWidget(choiceRow(QStringLiteral("Messages a minute"), std::nullopt,
                                    lockedWhileBusy(new VeltoDropdown(selectedLimit(limits_->maxPerMinute, perMinute),
                                                                      entriesOf(perMinute), send("maxPerMinute"))),
                                    body));
        layout->addWidget(choiceRow(QStringLiteral("Hold more after"), QString::number(limits_->unread) + QStringLiteral(" unseen now"),
                                    lockedWhileBusy(new VeltoDropdown(selectedLimit(limits_->unreadLimit, holdMore),
                                                                      entriesOf(holdMore), send("unreadLimit"))),
                                    body));
    }
    return new VeltoFoldCard(folds_, QStringLiteral("chat.settings.limits"),
                             {.icon = QStringLiteral("hourglass_empty"), .title = QStringLiteral("Slow them down"),
                              .subtitle = limits_ ? settings_words::limitsSummary(*limits_) : QString(), .body = body},
                             std::nullopt, false, parent);
}

QWidget* ConversationSettingsPage::refusalsCard(QWidget* parent) {
    QVBoxLayout* layout = nullptr;
    QWidget* body = column(parent, layout);
    if (!limits_) {
        layout->addWidget(loading(body));
    } else {
        layout->addWidget(words(QStringLiteral("They're told you aren't accepting it."), body));
        layout->addWidget(refusalRow(QStringLiteral("Messages"), QStringLiteral("noMessages"), limits_->noMessages, limits_->noMessagesUntil, body));
        layout->addWidget(refusalRow(QStringLiteral("Calls"), QStringLiteral("noCalls"), limits_->noCalls, limits_->noCallsUntil, body));
        layout->addWidget(refusalRow(QStringLiteral("Pokes"), QStringLiteral("noPings"), limits_->noPings, limits_->noPingsUntil, body));
    }
    return new VeltoFoldCard(folds_, QStringLiteral("chat.settings.refusals"),
                             {.icon = QStringLiteral("block"), .title = QStringLiteral("Refuse messages, calls or pokes"),
                              .subtitle = limits_ ? settings_words::refusalsSummary(*limits_) : QString(), .body = body},
                             std::nullopt, false, parent);
}

QWidget* ConversationSettingsPage::refusalRow(const QString& label, const QString& key, bool on,
                                              const std::optional<Timestamp>& until, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* labels = new QVBoxLayout;
    const QString title = QStringLiteral("No ") + label.toLower();
    labels->addWidget(new QLabel(title, row));
    auto* line = new QLabel(settings_words::refusalLine(label, on, until), row);
    Theme::of(parent).text.bodySmall.applyTo(line);
    labels->addWidget(line);
    layout->addLayout(labels, 1);
    auto* toggle = lockedWhileBusy(new ToggleSwitch(on, row));
    toggle->setAccessibleName(title);
    connect(toggle, &ToggleSwitch::toggled, this, [this, label, key](bool wanted) {
        startOwnedTask(this, QStringLiteral("chat settings"), [this, label, key, wanted] { return refuse(label, key, wanted); });
    });
    layout->addWidget(toggle);
    return row;
}

QCoro::Task<> ConversationSettingsPage::refuse(QString label, QString key, bool on) {
    // Named first: a braced temporary inside a co_await is destroyed twice by g++ 12.
    Json changes = Json::object();
    changes[key.toStdString()] = on;
    if (!on) {
        auto changing = guarded(this, change(std::move(changes)));
        co_await changing;
        co_return;
    }
    const QString what = QStringLiteral("No ") + label.toLower();
    ShowMenuSheet menu;
    menu.title = what + QStringLiteral(" for how long?");
    for (const auto& length : settings_words::refusalLengths()) {
        menu.items.push_back({.icon = *length.value == 0 ? QStringLiteral("all_inclusive") : QStringLiteral("timer"),
                              .title = length.label,
                              .value = QVariant(*length.value)});
    }
    auto asking = guarded(this, showVeltoMenuSheet<qint64>(this, std::move(menu)));
    const std::optional<qint64> hours = co_await asking;
    if (!hours) {
        // Nothing changes: the switch goes back to what the service said.
        ++answered_[refusalsCardKey];
        redraw();
        co_return;
    }
    changes[(key + QStringLiteral("Hours")).toStdString()] = *hours;
    auto changing = guarded(this, change(std::move(changes)));
    co_await changing;
}

QWidget* ConversationSettingsPage::disappearCard(QWidget* parent) {
    QVBoxLayout* layout = nullptr;
    QWidget* body = column(parent, layout);
    const qint64 current = disappearHours();
    const auto choices = settings_words::disappearChoices();
    std::optional<QVariant> selected;
    for (const auto& choice : choices)
        if (*choice.value == current) selected = QVariant(current);
    layout->addWidget(words(QStringLiteral("Messages in the Disappearing thread are deleted after:"), body));
    const auto send = [this](const QVariant& value) {
        Json changes{{"disappearHours", value.toLongLong()}};
        startOwnedTask(this, QStringLiteral("chat settings"), [this, changes] { return change(changes); });
    };
    auto* choice = lockedWhileBusy(new VeltoDropdown(selected, entriesOf(choices), send, settings_words::hours(current), body));
    choice->box()->setAccessibleName(QStringLiteral("Disappearing after"));
    layout->addWidget(choice);
    return new VeltoFoldCard(folds_, QStringLiteral("chat.settings.disappear"),
                             {.icon = QStringLiteral("timer"), .title = QStringLiteral("Disappearing messages"),
                              .subtitle = QStringLiteral("After ") + settings_words::hours(current), .body = body},
                             std::nullopt, false, parent);
}

}  // namespace velto

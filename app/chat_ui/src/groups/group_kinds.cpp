/*
 * Puts a group's kind, welcome text and failed changes into words, and asks the questions that
 * change them. The wording of each kind lives in one function that the tile, the short form and
 * the kind menu all draw on, so they can't disagree. The tiles only show a value and pass on a
 * tap; the ask functions are coroutines that hand back an answer and store nothing. An empty
 * optional from one of them means there is nothing to act on.
 */
#include "chat_ui/src/groups/group_kinds.h"

#include "api_client/src/api_exception.h"
#include "chat_simple/src/server/group_records.h"
#include "chat_ui/src/conversation_settings/ask_who.h"
#include "toolkit/src/fixed_roles.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"

#include <QLabel>

namespace velto {

namespace {

// The returned function runs later, once a tile supplies the parent, so it keeps its own copy of
// the icon name. The colour is taken from that parent's palette when the label is built.
std::function<QWidget*(QWidget*)> glyphAt(const QString& icon) {
    return [icon](QWidget* parent) -> QWidget* {
        auto* label = new QLabel(parent);
        label->setPixmap(VeltoIcons::pixmap(icon, 22, parent->palette().color(QPalette::WindowText)));
        return label;
    };
}

}  // namespace

// Every description has to contain ": ", because groupKindShort cuts the text there.
GroupKindWords groupKindWords(const QString& kind) {
    if (kind == GroupKind::moderated)
        return {QStringLiteral("Moderated"), QStringLiteral("Moderated: posts go to admins first"),
                QStringLiteral("Members' posts go to you and the admins first; you answer publicly or privately."),
                QStringLiteral("shield")};
    if (kind == GroupKind::announcements)
        return {QStringLiteral("Announcements"), QStringLiteral("Announcements: only admins post"),
                QStringLiteral("Only you and the admins post; members read."), QStringLiteral("campaign")};
    return {QStringLiteral("Open"), QStringLiteral("Open: everyone posts and sees all"),
            QStringLiteral("Everyone in a group sees each other and every message."), QStringLiteral("forum")};
}

QString groupKindShort(const QString& kind) {
    const QString description = groupKindWords(kind).description;
    // For "Open: everyone posts and sees all" the separator is at index 4, so the text from index
    // 6 is kept: "everyone posts and sees all". Without a separator indexOf gives -1 and the cut
    // would start at index 1, losing the first letter.
    return description.mid(description.indexOf(QStringLiteral(": ")) + 2);
}

QWidget* groupKindTile(const QString& kind, std::function<void()> onTap, QWidget* parent) {
    const GroupKindWords words = groupKindWords(kind);
    // An empty onTap gives a disabled, display-only row. The item takes a copy, so onTap can still
    // be tested below to decide on the chevron.
    VeltoMenuItem item{.icon = words.icon, .title = QStringLiteral("Group type: ") + words.name,
                       .subtitle = groupKindShort(kind), .onTap = onTap, .enabled = bool(onTap),
                       .popsWithValue = false};
    if (onTap) item.trailing = glyphAt(QStringLiteral("chevron_right"));
    return new VeltoMenuTile(std::move(item), {}, parent);
}

QWidget* groupWelcomeTile(const std::optional<QString>& text, std::function<void()> onTap, QWidget* parent) {
    // A missing text and an empty one look the same to the reader.
    const QString shown = text && !text->isEmpty() ? *text : QStringLiteral("None");
    VeltoMenuItem item{.icon = QStringLiteral("chat_bubble"), .title = QStringLiteral("Welcome message"),
                       .subtitle = shown, .onTap = onTap, .enabled = bool(onTap), .popsWithValue = false};
    if (onTap) item.trailing = glyphAt(QStringLiteral("edit"));
    return new VeltoMenuTile(std::move(item), {}, parent);
}

QCoro::Task<std::optional<QString>> askGroupKind(const QWidget* context, QString current) {
    ShowMenuSheet menu;
    menu.title = QStringLiteral("Group type");
    for (const QString& kind : {GroupKind::open, GroupKind::moderated, GroupKind::announcements}) {
        const GroupKindWords words = groupKindWords(kind);
        VeltoMenuItem row{.icon = words.icon, .colour = FixedRoles::actions.manage, .title = words.name,
                          .subtitle = groupKindShort(kind), .value = kind};
        // Only the row equal to the current kind is ticked; the tick changes nothing about what a
        // tap on that row returns.
        if (kind == current) row.trailing = glyphAt(QStringLiteral("check"));
        menu.items.push_back(std::move(row));
    }
    co_return co_await showVeltoMenuSheet<QString>(context, std::move(menu));
}

QCoro::Task<std::optional<QString>> askGroupWelcome(const QWidget* context, std::optional<QString> current) {
    // allowEmpty is what makes clearing possible: with it, saving an empty box counts as an
    // answer.
    AskTextOptions options{
        .explain = QStringLiteral("Sent privately to each new member as they join. Leave it empty for none."),
        .initial = current.value_or(QString()),
        .okLabel = QStringLiteral("Save"),
        .kind = VeltoTextKind::message,
        .maxLength = 1000,
        .multiline = true,
        .allowEmpty = true,
        .icon = QStringLiteral("chat_bubble"),
    };
    std::optional<QString> answer = co_await askText(context, QStringLiteral("Welcome message"), std::move(options));
    // Cancelling must stay distinct from clearing. Cancel gives no value, while saving "   " gives
    // a present but empty string after trimming.
    if (!answer) co_return std::nullopt;
    co_return answer->trimmed();
}

QString groupFailure(const std::exception& error) {
    // The pointer form of dynamic_cast yields null for other exception types instead of throwing.
    // A message of nothing but spaces counts as none and falls through to the general wording.
    if (const auto* refused = dynamic_cast<const ApiException*>(&error); refused && !refused->message.trimmed().isEmpty())
        return refused->message;
    return friendlyError(error);
}

QCoro::Task<std::optional<QVariant>> askGroupInvitee(const QWidget* context, QString title) {
    AskTextOptions options{.hint = QStringLiteral("Pin (T1001) or @name"),
                           .explain = QStringLiteral("Their public pin or @handle."),
                           .okLabel = QStringLiteral("Add"),
                           .kind = VeltoTextKind::plain,
                           .allowEmpty = true};
    const std::optional<QString> answer = co_await askText(context, std::move(title), std::move(options));
    if (!answer) co_return std::nullopt;
    const std::optional<AskedWho> who = whoOf(*answer);
    if (!who) co_return std::nullopt;
    // The id stays a qint64 inside the variant, since the invite sheet tells ids from typed text
    // by that type alone.
    if (const qint64* userId = std::get_if<qint64>(&*who)) co_return QVariant(*userId);
    co_return QVariant(std::get<QString>(*who));
}

}  // namespace velto

/*
 * Each of the two questions builds a dialog's parts, waits for it to close and turns the outcome
 * into something the caller can use. The first runs a callback after a confirming answer; the
 * second sends the choice through the menu sheet as an int and casts it back. No draft is touched
 * here.
 */
#include "create/src/ui/create_cloud_dialogs.h"
#include "toolkit/src/theme.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

namespace velto {

QCoro::Task<> showCreateFull(const QWidget* context, CreateFullParts parts) {
    // `limit` is called only when no words were given, so a caller that passes `words` may leave
    // it unset.
    VeltoConfirmParts question{.words = parts.words ? *parts.words : createFullWords(parts.limit()),
                               .icon = QStringLiteral("drafts"),
                               .cancelLabel = QStringLiteral("Close"),
                               .confirmLabel = QStringLiteral("Drafts")};
    auto asked = veltoConfirm(context, QStringLiteral("No room for another draft"), std::move(question));
    // `parts` was taken by value and lives in the coroutine, so its callback can still be called
    // after the wait.
    if (co_await asked) parts.openDrafts();
}

QCoro::Task<std::optional<CreateConflictChoice>> askCreateConflict(const QWidget* context, QString name) {
    const QColor primary = Theme::of(context).scheme.primary;
    const auto row = [&](const char* icon, const char* title, const char* second, CreateConflictChoice choice) {
        return VeltoMenuItem{.icon = QString::fromUtf8(icon),
                             .colour = primary,
                             .title = QString::fromUtf8(title),
                             .subtitle = QString::fromUtf8(second),
                             .value = int(choice)};
    };
    ShowMenuSheet sheet{
        .items = {row("smartphone", "Keep this one", "The other device's changes are replaced by these",
                      CreateConflictChoice::keepThis),
                  row("cloud_download", "Use the other one", "The changes made here are replaced by the other device's",
                      CreateConflictChoice::useOther),
                  row("content_copy", "Keep both", "The other device's comes here as a draft of its own",
                      CreateConflictChoice::keepBoth)},
        .title = QStringLiteral("This draft was changed on another device"),
        .explain = QStringLiteral("\"") + name +
                   QStringLiteral("\" was saved on another of your devices since this one last had it. Which do you want?"),
    };
    auto asked = showVeltoMenuSheet<int>(context, std::move(sheet));
    std::optional<int> chosen = co_await asked;
    // The test is on the optional, not on the number, so a choice whose int value is 0 still
    // counts as an answer.
    if (!chosen) co_return std::nullopt;
    co_return static_cast<CreateConflictChoice>(*chosen);
}

}  // namespace velto

#include "chat_ui/src/conversation_settings/ask_who.h"

#include "ui/src/dialogs/velto_text_dialog.h"

namespace velto {

std::optional<AskedWho> whoOf(const QString& answer) {
    const QString typed = answer.trimmed();
    if (typed.isEmpty()) return std::nullopt;
    QString number = typed;
    if (const qsizetype hash = number.indexOf(QLatin1Char('#')); hash >= 0) number.remove(hash, 1);
    bool isNumber = false;
    const qint64 userId = number.toLongLong(&isNumber, 10);
    // 0 and below are nobody's id: the typed text goes to the service, which says so.
    if (isNumber && userId >= 1) return AskedWho(userId);
    return AskedWho(typed);
}

QCoro::Task<std::optional<AskedWho>> askWho(const QWidget* context, QString title) {
    AskTextOptions options;
    options.explain = QStringLiteral("Their public pin or @handle.");
    options.hint = QStringLiteral("Pin (T1001) or @name");
    options.okLabel = QStringLiteral("Add");
    options.kind = VeltoTextKind::plain;
    auto asking = askText(context, std::move(title), std::move(options));
    const std::optional<QString> answer = co_await asking;
    if (!answer) co_return std::nullopt;
    co_return whoOf(*answer);
}

}  // namespace velto

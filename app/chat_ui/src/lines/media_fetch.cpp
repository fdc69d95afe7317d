/*
 * Runs the fetch it is handed for one line and turns each outcome into a path or nothing,
 * reporting failures through the caller's `say`. The set of gone ids is shared by every caller,
 * and it only silences repeats: the fetch itself is still tried.
 */
#include "chat_ui/src/lines/media_fetch.h"

#include "api_client/src/api_exception.h"
#include "chat_services/src/media/chat_media_store.h"
#include "ui/src/friendly_error.h"

namespace velto {

QSet<qint64>& MediaFetch::gone() {
    static QSet<qint64> ids;
    return ids;
}

MediaFetch::Fetch MediaFetch::storePlayable() {
    return [](ChatLine line, bool voice) { return ChatMediaStore::instance().playable(std::move(line), voice); };
}

QCoro::Task<std::optional<QString>> MediaFetch::playable(ChatLine line, bool voice, Fetch fetch, Say say) {
    if (line.serverId == 0) co_return std::nullopt;
    std::exception_ptr failure;
    try {
        const QString path = co_await fetch(line, voice);
        if (path.isEmpty()) co_return std::nullopt;
        co_return path;
    } catch (const ApiException& error) {
        if (error.status == 404 || error.status == 410) {
            // Looked up before the insert, or the first 404 would already count as known and go
            // unsaid. Other failures, such as a 500, are told each time.
            const bool known = gone().contains(line.serverId);
            gone().insert(line.serverId);
            if (known) co_return std::nullopt;
        }
        failure = std::current_exception();
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    say(QStringLiteral("Could not fetch it. ") + friendlyError(failure));
    co_return std::nullopt;
}

}  // namespace velto

/*
 * Fetches the palette posts through a borrowed API client, which must outlive this object, and
 * asks for the token anew at each refresh(). busy_ turns a second call away until the first has
 * ended, and changed() marks both ends of a fetch.
 */
#include "broadcast/src/services/palette_assets.h"

#include "api_client/src/api_client.h"

namespace velto {

PaletteAssets::PaletteAssets(ApiClient& api, std::function<QString()> token, QObject* parent)
    : QObject(parent), api_(api), token_(std::move(token)) {}

QCoro::Task<> PaletteAssets::refresh() {
    const QString token = token_();
    if (busy_ || token.isEmpty()) co_return;
    busy_ = true;
    emit changed();
    try {
        ApiClient::GetOptions options;
        options.token = token;
        auto call = api_.get(QStringLiteral("/api/statuses/assets?kind=palette"), options);
        const Json answer = co_await call;
        posts_ = Broadcast::listIn(answer);
        error_.reset();
    } catch (const ApiException& failure) {
        // A 404 clears the error but leaves posts_ alone, so a list fetched earlier stays.
        if (failure.status == 404)
            error_.reset();
        else
            error_ = failure.message;
    } catch (const std::exception& failure) {
        error_ = QString::fromUtf8(failure.what());
    }
    busy_ = false;
    emit changed();
}

}  // namespace velto

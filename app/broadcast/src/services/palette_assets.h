#pragma once
// The posts the service lists for the palettes they carry (its assets list), apart from the
// feed: what the posts page's palettes filter shows beside the palettes of the member's own
// lists. The posts service owns one.
#include "broadcast/src/models/broadcast.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApiClient;

class PaletteAssets : public QObject {
    Q_OBJECT
public:
    // `token` gives the signed-in device token, or "" while no member is signed in.
    PaletteAssets(ApiClient& api, std::function<QString()> token, QObject* parent);

    const QList<Broadcast>& posts() const { return posts_; }
    bool busy() const { return busy_; }
    const std::optional<QString>& error() const { return error_; }

    // Fetches the list, one fetch at a time and only while signed in. Never fails: a failure
    // lands in error(); a service without the list (404) is no failure.
    QCoro::Task<> refresh();

signals:
    void changed();

private:
    ApiClient& api_;
    std::function<QString()> token_;
    QList<Broadcast> posts_;
    bool busy_ = false;
    std::optional<QString> error_;
};

}  // namespace velto

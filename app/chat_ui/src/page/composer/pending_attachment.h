#pragma once
// One file waiting in the composer to be sent, made by the attach flow, the large-video jobs
// and the paste tool.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <optional>

namespace velto {

struct PendingAttachment {
    QByteArray bytes;
    QString name;
    std::optional<QByteArray> poster{};  // a still of a video, for the tray
    std::optional<std::chrono::milliseconds> length{};
    // True once the file has gone out as a line; false when it was dropped from the composer.
    std::function<void(bool sent)> onSent{};
    quint64 id = 0;  // given by the composer when the file is attached
};

}  // namespace velto

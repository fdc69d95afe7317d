#pragma once
// What the conversation page needs of a front camera: a photo taken at the moment of a send,
// and a selfie video recorded while the member writes. The camera feature makes them through
// the page's hook slots; without one the selfie sends are not offered.
#include <QByteArray>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class SelfieCamera {
public:
    virtual ~SelfieCamera() = default;
    // Plain JPEG bytes, or none when the camera took nothing.
    virtual QCoro::Task<std::optional<QByteArray>> take() = 0;
    virtual QCoro::Task<> startVideo() = 0;
    // The recorded video, or none when nothing was recorded.
    virtual QCoro::Task<std::optional<QByteArray>> stopVideo() = 0;
    virtual QCoro::Task<> close() = 0;
};

}  // namespace velto

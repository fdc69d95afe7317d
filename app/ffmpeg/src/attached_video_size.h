#pragma once
// How large attached videos are sent, a choice kept in the preferences, and the shrinking of
// attached videos, which on this platform makes no smaller copy: callers send the source.
#include "toolkit_core/src/listenable.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;

class AttachedVideoSize {
public:
    enum Value { saver, smaller, original };
    static inline const QString preferenceKey = QStringLiteral("velto_media.attached_video_size");

    static QString name(Value value);
    static QString label(Value value);
    static QString description(Value value);
    // "AttachedVideoSize.saver"
    static QString textOf(Value value);

    // The current choice; listeners hear of every change.
    static ValueNotifier<Value>& current();
    // Reads the stored choice; anything unknown reads as saver.
    static void load(Preferences& preferences);
    static void set(Value value, Preferences& preferences);
};

// The cancel handle of one running shrink.
class ShrinkCancel {
public:
    void cancel();
    bool cancelled() const { return cancelled_; }
    std::optional<QString> jobId;

private:
    bool cancelled_ = false;
};

// A smaller copy of `path`, or none: on this platform always none, at once.
QCoro::Task<std::optional<QString>> shrinkAttachedVideo(QString path, ShrinkCancel* cancel = nullptr,
                                                       std::function<void(double)> onProgress = {},
                                                       std::optional<QString> output = std::nullopt,
                                                       std::optional<AttachedVideoSize::Value> size = std::nullopt);

}  // namespace velto

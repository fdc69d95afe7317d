/*
 * Gives each size choice its stored name and display texts, and keeps the current choice in one
 * notifier shared by the whole process. load fills that notifier from the preferences and set
 * changes both; until load has run, the choice is saver. The shrink coroutine ignores its
 * arguments and finishes with no file.
 */
#include "ffmpeg/src/attached_video_size.h"

#include "platform/src/preferences.h"
#include "toolkit_core/src/platform_channels.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

// set writes this text and load compares against it, so renaming one makes a choice stored earlier
// read as saver.
QString AttachedVideoSize::name(Value value) {
    switch (value) {
    case saver: return QStringLiteral("saver");
    case smaller: return QStringLiteral("smaller");
    case original: return QStringLiteral("original");
    }
    return {};
}

QString AttachedVideoSize::label(Value value) {
    switch (value) {
    case saver: return QStringLiteral("Data saver");
    case smaller: return QStringLiteral("Smaller");
    case original: return QStringLiteral("Original");
    }
    return {};
}

QString AttachedVideoSize::description(Value value) {
    switch (value) {
    case saver: return QStringLiteral("The smallest copy, quick to send");
    case smaller: return QStringLiteral("A reduced copy that still looks sharp");
    case original: return QStringLiteral("The video as recorded");
    }
    return {};
}

QString AttachedVideoSize::textOf(Value value) { return QStringLiteral("AttachedVideoSize.") + name(value); }

ValueNotifier<AttachedVideoSize::Value>& AttachedVideoSize::current() {
    static ValueNotifier<Value> value(saver);
    return value;
}

void AttachedVideoSize::load(Preferences& preferences) {
    const QString stored = preferences.getText(preferenceKey).value_or(QString());
    Value chosen = saver;
    // Nothing stored, or a text that matches no name, leaves saver in place.
    for (Value value : {saver, smaller, original})
        if (name(value) == stored) chosen = value;
    current().setValue(chosen);
}

void AttachedVideoSize::set(Value value, Preferences& preferences) {
    current().setValue(value);
    preferences.setText(preferenceKey, name(value));  // a failed write keeps the choice for this run
}

// The flag is set before the id is looked at, so a cancel that comes before jobId is filled still
// shows through cancelled().
void ShrinkCancel::cancel() {
    cancelled_ = true;
    if (!jobId) return;
    // The id is passed by value and lives in the coroutine's own frame, so the task does not need
    // this object once cancel returns.
    startTask(QStringLiteral("cancel shrink"), [](QString job) -> QCoro::Task<> {
        try {
            Json arguments{{"job", job.toStdString()}};
            co_await PlatformChannels::instance().invoke(PlatformChannels::mediaSave, QStringLiteral("cancelShrink"),
                                                         arguments);
        } catch (...) {
            // The shrink ends by itself; a platform that cannot stop it early changes nothing.
        }
    }(*jobId));
}

QCoro::Task<std::optional<QString>> shrinkAttachedVideo(QString, ShrinkCancel*, std::function<void(double)>,
                                                       std::optional<QString>, std::optional<AttachedVideoSize::Value>) {
    co_return std::nullopt;
}

}  // namespace velto

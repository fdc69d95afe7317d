#pragma once
// The rules for tone values and their names, and the players of chat and call tones. A tone
// value is a text or none: none is the default tone, "phone:default" the phone's default,
// "none" silence, "phone:" and an address a tone of the phone, anything else a tone id.
// The chat add-ons, the conversation page and the call engine use it; this platform plays
// no tones.
#include <QString>
#include <QCoro/QCoroTask>
#include <optional>

namespace velto {

// A tone the member picked from the phone's own tones.
struct PickedTone {
    QString name;
    QString tone;
};

class VeltoRingtones {
public:
    // The tone that actually sounds: the phone's default for none, none when silenced.
    static std::optional<QString> sounding(const std::optional<QString>& value);
    static QString nameOf(const std::optional<QString>& value, const std::optional<QString>& name);

    // Plays a tone once, such as a chat's new-message sound.
    static QCoro::Task<void> play(std::optional<QString> value);
    // Rings the sounding tone of `value` for an incoming call until stop().
    static QCoro::Task<void> ring(std::optional<QString> value);
    static void stop();
    static QCoro::Task<std::optional<PickedTone>> pickFromPhone(std::optional<QString> current);

    static inline const QString phoneDefault = QStringLiteral("phone:default");
    static inline const QString silenced = QStringLiteral("none");
};

}  // namespace velto

/*
 * Turns a tone value into the tone that sounds and the name shown for it, both resting on the same
 * two reserved texts. Playing, ringing and picking finish at once without effect.
 */
#include "ringtones/src/velto_ringtones.h"

namespace velto {

// Not to be applied twice: "none" gives an empty result, and an empty value gives "phone:default",
// so silence would become a sound.
std::optional<QString> VeltoRingtones::sounding(const std::optional<QString>& value) {
    if (!value) return phoneDefault;
    if (*value == silenced) return std::nullopt;
    return value;
}

QString VeltoRingtones::nameOf(const std::optional<QString>& value, const std::optional<QString>& name) {
    if (!value || *value == phoneDefault) return QStringLiteral("Default");
    if (*value == silenced) return QStringLiteral("Silenced");
    return name.value_or(QStringLiteral("On"));
}

QCoro::Task<void> VeltoRingtones::play(std::optional<QString>) { co_return; }

QCoro::Task<void> VeltoRingtones::ring(std::optional<QString> value) {
    // Worked out as on every platform; this one has no player to hand it to.
    [[maybe_unused]] const auto tone = sounding(value);
    co_return;
}

void VeltoRingtones::stop() {}

QCoro::Task<std::optional<PickedTone>> VeltoRingtones::pickFromPhone(std::optional<QString>) {
    co_return std::nullopt;
}

}  // namespace velto

/*
 * Reads the member's setting once, through load(), and lets a failed log-in run that same read
 * through capture(), which keeps no photo.
 */
#include "account/src/ui/intruder_selfies.h"

#include "platform/src/preferences.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

const QString IntruderSelfies::kSettingKey = QStringLiteral("velto_security.intruder_selfie");

IntruderSelfies::IntruderSelfies(Preferences& prefs) : prefs_(prefs) {}
IntruderSelfies::~IntruderSelfies() = default;

IntruderSelfies& IntruderSelfies::instance() {
    // Created on first use and never deleted, so references to it hold until the process ends.
    static IntruderSelfies* selfies = new IntruderSelfies(Preferences::instance());
    return *selfies;
}

void IntruderSelfies::logInFailed(const QString& reason) {
    startTask(QStringLiteral("intruder selfie"), instance().capture(reason));
}

QCoro::Task<> IntruderSelfies::load() {
    if (!load_) {
        // Set before the read and the signal, so a slot that calls load() again waits on this
        // completion instead of starting a second read.
        load_ = std::make_shared<Completion<void>>();
        enabled_ = prefs_.getBool(kSettingKey).value_or(true);
        emit changed();
        load_->complete();
    }
    auto reading = load_->wait();
    co_await reading;
}

QCoro::Task<> IntruderSelfies::capture(QString) {
    if (capturing_) co_return;
    capturing_ = true;
    auto reading = load();
    co_await reading;
    capturing_ = false;
}

}  // namespace velto

/*
 * Answers whether an attachment gets sealed, and whether to ask the user about slow sealing. Both
 * answers come from preferences read anew on each call, so a changed setting counts from the next
 * file.
 */
#include "e2e/src/file_locking.h"

#include "e2e/src/velto_e2e.h"

#include <QElapsedTimer>

namespace velto {

FileLocking::FileLocking(Preferences& prefs, SealTimer timer) : prefs_(prefs), timer_(std::move(timer)) {}

FileLocking& FileLocking::instance() {
    static FileLocking locking(Preferences::instance());
    return locking;
}

QCoro::Task<bool> FileLocking::locks(QString kind, qint64 size) {
    // The limit itself still counts as small: 26,214,400 bytes is sealed outright, one byte more
    // follows the setting.
    if (kind == QLatin1String("image") || size <= sizeLimit) co_return true;
    auto setting = always();
    co_return co_await setting;
}

QCoro::Task<bool> FileLocking::always() { co_return prefs_.getBool(alwaysKey).value_or(true); }

QCoro::Task<void> FileLocking::setAlways(bool on) {
    prefs_.setBool(alwaysKey, on);
    co_return;
}

QCoro::Task<bool> FileLocking::shouldAskAboutSpeed() {
    if (prefs_.getBool(askedKey).value_or(false)) co_return false;
    // An unset preference is not equal to false, so only an explicit off ends here.
    if (prefs_.getBool(alwaysKey) == false) co_return false;
    auto timing = timer_();
    const auto took = co_await timing;
    if (took <= slowSeal) co_return false;
    prefs_.setBool(askedKey, true);
    co_return true;
}

QCoro::Task<std::chrono::nanoseconds> FileLocking::timeSealing() {
    QElapsedTimer clock;
    clock.start();
    const QByteArray zeros(1'048'576, '\0');
    auto sealing = VeltoE2e::sealFile(zeros);
    co_await sealing;
    co_return std::chrono::nanoseconds(clock.nsecsElapsed());
}

}  // namespace velto

/*
 * Keeps fold states in a hash in front of the preferences: load fills it, isOpen reads the hash
 * alone, and set updates both.
 */
#include "ui/src/controls/velto_folds.h"
#include "platform/src/preferences.h"

namespace velto {

namespace {
const QString prefix = "velto.fold.";
}

VeltoFolds::VeltoFolds(Preferences& prefs) : prefs_(prefs) {}

VeltoFolds& VeltoFolds::instance() {
    static VeltoFolds folds(Preferences::instance());
    return folds;
}

void VeltoFolds::load() {
    if (loaded_) return;
    loaded_ = true;
    for (const QString& key : prefs_.keys(prefix)) {
        // The prefix is cut off, so "velto.fold.help" is held as "help"; a key without a boolean
        // value is skipped.
        if (auto value = prefs_.getBool(key)) open_.insert(key.mid(prefix.size()), *value);
    }
}

bool VeltoFolds::isOpen(const QString& foldKey, bool initially) const { return open_.value(foldKey, initially); }

void VeltoFolds::set(const QString& foldKey, bool open) {
    open_.insert(foldKey, open);
    prefs_.setBool(prefix + foldKey, open);
}

}  // namespace velto

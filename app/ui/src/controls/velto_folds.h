#pragma once
// Remembers, per fold key and per device, whether a fold card was left open: a boolean
// preference "velto.fold." + key, read once into memory. Fold cards read and write it.
#include <QHash>
#include <QString>

namespace velto {

class Preferences;

class VeltoFolds {
public:
    explicit VeltoFolds(Preferences& prefs);
    static VeltoFolds& instance();

    // Reads the remembered states the first time; later calls do nothing.
    void load();
    bool isLoaded() const { return loaded_; }
    bool isOpen(const QString& foldKey, bool initially = true) const;
    // Records the state in memory at once, then writes it; a failed write keeps it for this run.
    void set(const QString& foldKey, bool open);

private:
    Preferences& prefs_;
    QHash<QString, bool> open_;
    bool loaded_ = false;
};

}  // namespace velto

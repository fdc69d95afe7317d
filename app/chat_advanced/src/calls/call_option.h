#pragma once
// A call option the member switches in the settings or in a call's More sheet: one flag for the
// process, read from the preferences once and written back on each change.
#include "toolkit_core/src/listenable.h"

#include <QString>

namespace velto {

class CallOption {
public:
    explicit CallOption(QString key) : key_(std::move(key)) {}

    const QString& key() const { return key_; }
    ValueNotifier<bool>& on() { return on_; }
    bool isOn() const { return on_.value(); }
    // Reads the stored flag the first time; a flag that cannot be read leaves the option off.
    void load();
    // Takes the flag at once, then stores it; a failed write keeps it for this run.
    void set(bool on);
    // The next load reads the store again (tests start from what is stored).
    void forget() { loaded_ = false; }

private:
    QString key_;
    ValueNotifier<bool> on_{false};
    bool loaded_ = false;
};

// Stereo sound: this side's microphone delivers two channels in Music mode, and every local
// description declares stereo Opus.
class CallStereo {
public:
    static CallOption& option();
    static ValueNotifier<bool>& on() { return option().on(); }
    static void load() { option().load(); }
    static void set(bool on) { option().set(on); }
    // The description text with stereo Opus declared for receiving and sending, in-band error
    // correction on and discontinuous sending off; a text without an Opus stereo line as it is.
    static QString allowStereo(const QString& sdp);
};

}  // namespace velto

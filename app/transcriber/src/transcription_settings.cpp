/*
 * Keeps the transcription preferences in memory and writes changes through to the stored ones.
 * load() runs readAll through loading_; it reads the keys in one pass, logs a failure instead of
 * passing it on, and emits changed either way. The getters answer from the fields alone, so before
 * load() they give the defaults unless a setter has run.
 */
#include "transcriber/src/transcription_settings.h"

#include "platform/src/preferences.h"
#include "toolkit_core/src/debug_line.h"

#include <stdexcept>

namespace velto {

namespace {

const QString voiceNotesKey = QStringLiteral("transcription.voiceNotes");
const QString callRecordingsKey = QStringLiteral("transcription.callRecordings");
const QString videosKey = QStringLiteral("transcription.videos");
const QString voicemailsKey = QStringLiteral("transcription.voicemails");
const QString recordingsKey = QStringLiteral("transcription.recordings");
const QString preferDeviceKey = QStringLiteral("transcription.preferDevice");
const QString autoDownloadKey = QStringLiteral("transcription.autoDownload");
const QString languageKey = QStringLiteral("transcription.language");

void logFailure(const QString& error) { debugLine(QStringLiteral("transcription settings: ") + error); }

std::runtime_error wrongType(const QString& key) {
    return std::runtime_error(QStringLiteral("%1 holds a value of another type").arg(key).toStdString());
}

// A missing key reads as `fallback`; a key of another type stops the load.
bool readBool(const Preferences& prefs, const QString& key, bool fallback) {
    if (!prefs.contains(key)) return fallback;
    const auto value = prefs.getBool(key);
    // The key is known to exist here, so an empty answer is taken to mean another type, not a
    // missing value.
    if (!value) throw wrongType(key);
    return *value;
}

QString readText(const Preferences& prefs, const QString& key, const QString& fallback) {
    if (!prefs.contains(key)) return fallback;
    const auto value = prefs.getText(key);
    if (!value) throw wrongType(key);
    return *value;
}

}  // namespace

QString modelName(TranscriptionModel model) {
    switch (model) {
    case TranscriptionModel::base:
        return QStringLiteral("base");
    }
    // Reached only by a value outside the enum; with no default case, the compiler can warn when a
    // new model has no name here.
    return {};
}

QString modelText(TranscriptionModel model) { return QStringLiteral("TranscriptionModel.") + modelName(model); }

// Only a reference to prefs is kept, so prefs must outlive this object.
TranscriptionSettings::TranscriptionSettings(Preferences& prefs, QObject* parent) : QObject(parent), prefs_(prefs) {}

TranscriptionSettings& TranscriptionSettings::instance() {
    static TranscriptionSettings settings(Preferences::instance());
    return settings;
}

QCoro::Task<> TranscriptionSettings::load() {
    return loading_.run([this] { return readAll(); });
}

QCoro::Task<> TranscriptionSettings::readAll() {
    try {
        readPreferences();
    } catch (const std::exception& error) {
        logFailure(QString::fromUtf8(error.what()));
    }
    emit changed();
    co_return;
}

void TranscriptionSettings::readPreferences() {
    // The fields are set one by one, so the order decides what a bad key costs: if the voicemails
    // key holds text, the first three values are already read, and the language stays "auto" even
    // when its own key is fine.
    voiceNotes_ = readBool(prefs_, voiceNotesKey, true);
    callRecordings_ = readBool(prefs_, callRecordingsKey, true);
    videos_ = readBool(prefs_, videosKey, true);
    voicemails_ = readBool(prefs_, voicemailsKey, true);
    recordings_ = readBool(prefs_, recordingsKey, true);
    preferDevice_ = readBool(prefs_, preferDeviceKey, true);
    model_ = TranscriptionModel::base;
    autoDownload_ = readBool(prefs_, autoDownloadKey, true);
    language_ = readText(prefs_, languageKey, QStringLiteral("auto"));
}

void TranscriptionSettings::storeBool(const QString& key, bool value) {
    // A failed store is only logged: the new value holds in memory but is not there after a
    // restart.
    if (!prefs_.setBool(key, value)) logFailure(QStringLiteral("could not store ") + key);
}

void TranscriptionSettings::setVoiceNotes(bool on) {
    voiceNotes_ = on;
    emit changed();
    storeBool(voiceNotesKey, on);
}

void TranscriptionSettings::setCallRecordings(bool on) {
    callRecordings_ = on;
    emit changed();
    storeBool(callRecordingsKey, on);
}

void TranscriptionSettings::setVideos(bool on) {
    videos_ = on;
    emit changed();
    storeBool(videosKey, on);
}

void TranscriptionSettings::setVoicemails(bool on) {
    voicemails_ = on;
    emit changed();
    storeBool(voicemailsKey, on);
}

void TranscriptionSettings::setLanguage(const QString& code) {
    // The code is taken unchecked; the settings card copes with one it does not list.
    language_ = code;
    emit changed();
    if (!prefs_.setText(languageKey, code)) logFailure(QStringLiteral("could not store ") + languageKey);
}

void TranscriptionSettings::setAutoDownload() {
    // A caller that shows this state has to redraw itself, as the card's install() does.
    autoDownload_ = true;
    storeBool(autoDownloadKey, true);
}

}  // namespace velto

#pragma once
// The member's transcription preferences on this device: which recordings are written down,
// whether the device's own speech engine goes first, the language and the Whisper model. One
// process-wide instance, read by the transcribers and shown by the transcriber settings card;
// every value lives in the preferences under "transcription.".
#include "toolkit_core/src/tasks.h"

#include <QObject>
#include <QString>

namespace velto {

class Preferences;

enum class TranscriptionModel { base };

// "base" for base: the name in the model's file and in what the runner is asked for.
QString modelName(TranscriptionModel model);
// "TranscriptionModel.base".
QString modelText(TranscriptionModel model);

class TranscriptionSettings : public QObject {
    Q_OBJECT
public:
    explicit TranscriptionSettings(Preferences& prefs, QObject* parent = nullptr);
    static TranscriptionSettings& instance();

    // Reads the preferences once per process; every later call shares that read. Never fails:
    // a key that cannot be read leaves it and the keys after it at their defaults.
    QCoro::Task<> load();

    bool voiceNotes() const { return voiceNotes_; }
    bool callRecordings() const { return callRecordings_; }
    bool videos() const { return videos_; }
    bool voicemails() const { return voicemails_; }
    bool recordings() const { return recordings_; }
    bool preferDevice() const { return preferDevice_; }
    TranscriptionModel model() const { return model_; }
    bool autoDownload() const { return autoDownload_; }
    QString language() const { return language_; }

    // Each changes the value and tells listeners before it is stored, so screens redraw at once.
    void setVoiceNotes(bool on);
    void setCallRecordings(bool on);
    void setVideos(bool on);
    void setVoicemails(bool on);
    void setLanguage(const QString& code);
    // Turns automatic installing on without telling listeners.
    void setAutoDownload();

signals:
    void changed();

private:
    QCoro::Task<> readAll();
    void readPreferences();
    void storeBool(const QString& key, bool value);

    Preferences& prefs_;
    SharedRun<void> loading_{true};
    bool voiceNotes_ = true;
    bool callRecordings_ = true;
    bool videos_ = true;
    bool voicemails_ = true;
    bool recordings_ = true;
    bool preferDevice_ = true;
    TranscriptionModel model_ = TranscriptionModel::base;
    bool autoDownload_ = true;
    QString language_ = QStringLiteral("auto");
};

}  // namespace velto

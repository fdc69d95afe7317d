#pragma once
// The voice auto-responder. While the app is signed in as its one configured account, every
// line another member sends that account in a one-to-one chat gets a recording notice at once
// and then a voice note of its words, spoken by a voice service on this computer's loopback
// interface. A watch every 20 s follows whether that service is up: while it is down a sticky
// banner offers to start it; while it is up, new members of the service are greeted by name
// (parody_voice_welcome.cpp). Answers and greetings run one at a time on one queue.
//
// The app's entry point calls install() once at start; it builds the add-on from the built-in
// settings and the app's services. Tests build one with settings and parts of their own.
#include "chat_simple/src/server/server_message.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "toolkit_core/src/timestamp.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace velto {

class VeltoAccount;

struct ParodyVoiceSettings {
    qint64 accountId = 0;  // the account the add-on acts for; 0 acts for nobody
    QUrl api;              // the voice service
    QString folder;        // holds logs/, output/ and the start script
    QString startScript;   // a file name inside the folder
    QString windowTitle;   // of the console the start script runs in
    QString fallbackName;
    QString noteTitle;
    QString noteName;      // the voice notes' file names without their extension
    QString tooLong;       // the words spoken back for a line over the limit
    // Puts the heard words into the log. Off in every build: a developer's switch only.
    bool logWords = false;

    // This build's settings; the folder is "parody_voice" in the app's support folder.
    // VELTO_VOICE_ACCOUNT and VELTO_VOICE_URL replace the account (none built in) and the
    // service's address.
    static ParodyVoiceSettings builtIn();
};

class ParodyVoice {
public:
    static constexpr int lineLimit = 2000;
    static constexpr std::chrono::seconds watchEvery{20};
    static constexpr int sendTries = 5;
    static const std::vector<std::chrono::seconds> sendWaits;  // before tries 2 to 5
    static constexpr int startChecks = 90;
    static constexpr std::chrono::seconds startCheckEvery{2};
    static constexpr int greetingTries = 5;

    using Listener = std::function<void(const QString& key, const ServerMessage& message)>;
    // What the add-on needs of the chat engine; install() fills it from VeltoChat.
    struct Chat {
        std::vector<Listener>* listeners = nullptr;
        // A text line sent at once; the new line's id, or none when nothing was sent.
        std::function<QCoro::Task<std::optional<QString>>(QString key, QString text)> sendNow;
        // A voice note with this title; its server id, 0 when there is no such conversation.
        // Every try of one note carries that note's client id.
        std::function<QCoro::Task<qint64>(QString key, QByteArray bytes, QString fileName, qint64 seconds,
                                          QString title, QString clientId)>
            sendVoiceNote;
    };
    struct Parts {
        Chat chat;
        // Runs the start script detached, in a console window with this title on Windows.
        std::function<void(const QString& script, const QString& title)> launch;
        // Where the banner shows; none while there is no root navigator yet.
        std::function<const QWidget*()> overlay;
    };

    ParodyVoice(ParodyVoiceSettings settings, VeltoAccount& account, Parts parts);
    ~ParodyVoice();
    ParodyVoice(const ParodyVoice&) = delete;
    ParodyVoice& operator=(const ParodyVoice&) = delete;

    // Once per process, from the entry point; later calls do nothing. The client driver of the
    // tests installs it with settings of its own.
    static void install();
    static void install(ParodyVoiceSettings settings);
    // Opens the log, listens to the chat, starts the watch and reads the kept reply.
    void start();

    // The greeting's clips in upload order: (clip name, words).
    static std::vector<std::pair<QString, QString>> nameClips(const QString& name);
    // The length of a WAV file in whole seconds from its header, 1 to 3600.
    static qint64 wavSeconds(const QByteArray& wav);
    // The "x-audio-seconds" header in whole seconds, 1 to 3600; 1 when absent or not a number.
    static qint64 spokenSeconds(const std::optional<QByteArray>& header);
    // The banner's notice while the voice service is down, and the sticky banner that shows it
    // with "Start it" over `overlay`.
    QString downNotice() const;
    void showDownBanner(const QWidget* overlay);
    QString logPath() const;
    QString keptReplyPath() const;
    QString scriptPath() const;
    // No job queued or running and no watch running.
    bool isIdle() const { return queue_.isIdle() && !watching_; }

private:
    struct Spoken {
        QByteArray mp3;
        qint64 seconds = 1;
    };
    enum class ApiState { unknown, up, down };

    bool acting() const;
    QString token() const;
    void write(const QString& line);
    void heard(const QString& key, const ServerMessage& message);
    QCoro::Task<> recordingNotice(QString key);
    QCoro::Task<QString> myName();
    QCoro::Task<> answerJob(QString key, QString text);
    QCoro::Task<> answer(QString key, QString text);
    QCoro::Task<> sendNote(QString key, QByteArray bytes, QString fileName, qint64 seconds, Timestamp started);
    QCoro::Task<Spoken> say(QString words);
    QCoro::Task<bool> apiUp(bool quiet);
    QCoro::Task<> startApi();
    void watchTick();
    QCoro::Task<> watch();
    QCoro::Task<> startFromBar();

    // Greetings of new members.
    QCoro::Task<> welcomeNew();
    QCoro::Task<> welcomeJob(qint64 id, QString name);
    QCoro::Task<> welcome(qint64 id, QString name);

    ParodyVoiceSettings settings_;
    VeltoAccount& account_;
    Parts parts_;
    bool started_ = false;
    std::unique_ptr<QFile> log_;
    std::optional<QByteArray> kept_;
    std::optional<QString> name_;
    ApiState state_ = ApiState::unknown;
    bool watching_ = false;
    SerialQueue queue_;
    Timer watchTimer_;
    QSet<qint64> welcoming_;
    QHash<qint64, int> welcomeTries_;
};

}  // namespace velto

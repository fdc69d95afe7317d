#include "parody_voice/src/parody_voice.h"

#include "account/src/services/account_service.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/device_id.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/chat_signals.h"
#include "parody_voice/src/loopback_http.h"
#include "parody_voice/src/seconds_since.h"
#include "platform/src/app_folders.h"
#include "platform/src/json.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/nav_history.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velto {

using namespace std::chrono_literals;

const std::vector<std::chrono::seconds> ParodyVoice::sendWaits{5s, 15s, 30s, 60s};

namespace {

constexpr qint64 kMostSeconds = 3600;
constexpr auto kHealthConnect = 3s;
constexpr auto kHealthHead = 5s;
constexpr auto kSayConnect = 10s;
constexpr auto kSayHead = 900s;

[[noreturn]] void fail(const QString& sentence) { throw std::runtime_error(sentence.toStdString()); }

// The words for the log line: runs of white space made one space, and cut after 80.
QString shortened(const QString& text) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString words = QString(text).replace(space, QStringLiteral(" "));
    if (words.size() > 80) words = words.left(80) + QStringLiteral("…");
    return words;
}

QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

void launchDetached(const QString& script, const QString& title) {
#ifdef Q_OS_WIN
    QProcess::startDetached(QStringLiteral("cmd"), {QStringLiteral("/c"), QStringLiteral("start"),
                                                    QLatin1Char('"') + title + QLatin1Char('"'), QStringLiteral("/min"),
                                                    script});
#else
    (void)title;
    QProcess::startDetached(QStringLiteral("sh"), {script}, QFileInfo(script).absolutePath());
#endif
}

}  // namespace

ParodyVoiceSettings ParodyVoiceSettings::builtIn() {
    ParodyVoiceSettings settings;
    // Like the service's address, the account and the voice service's address can be given
    // for a run by the environment (a staff computer, the window tests); read once, at start.
    settings.accountId = qEnvironmentVariable("VELTO_VOICE_ACCOUNT").toLongLong();
    const QString api = qEnvironmentVariable("VELTO_VOICE_URL").trimmed();
    settings.api = QUrl(api.isEmpty() ? QStringLiteral("http://127.0.0.1:9881") : api);
    settings.folder = QDir(AppFolders::support()).filePath(QStringLiteral("parody_voice"));
#ifdef Q_OS_WIN
    settings.startScript = QStringLiteral("start_voice_api.bat");
#else
    settings.startScript = QStringLiteral("start_voice_api.sh");
#endif
    settings.windowTitle = QStringLiteral("Velto voice service");
    settings.fallbackName = QStringLiteral("Velto");
    settings.noteTitle = QStringLiteral("Synthetic voice (AI)");
    settings.noteName = QStringLiteral("voice_reply");
    settings.tooLong = QStringLiteral("Your message is too long for me to take in. Please send a shorter one.");
    return settings;
}

ParodyVoice::ParodyVoice(ParodyVoiceSettings settings, VeltoAccount& account, Parts parts)
    : settings_(std::move(settings)), account_(account), parts_(std::move(parts)) {}

ParodyVoice::~ParodyVoice() = default;

void ParodyVoice::install() { install(ParodyVoiceSettings::builtIn()); }

void ParodyVoice::install(ParodyVoiceSettings settings) {
    static ParodyVoice* installed = nullptr;
    if (installed) return;
    Parts parts;
    VeltoChat& chat = VeltoChat::instance();
    parts.chat.listeners = &chat.lineListeners;
    parts.chat.sendNow = [&chat](QString key, QString text) -> QCoro::Task<std::optional<QString>> {
        ChatSendOptions options;
        options.now = true;
        auto sending = chat.send(key, text, options);
        const std::optional<ChatLine> line = co_await sending;
        co_return line ? std::optional<QString>(line->id) : std::nullopt;
    };
    parts.chat.sendVoiceNote = [&chat](QString key, QByteArray bytes, QString fileName, qint64 seconds,
                                       QString title, QString clientId) -> QCoro::Task<qint64> {
        auto sending =
            chat.voiceAndLocations().sendVoiceNote(key, bytes, fileName, seconds, title, QString(), std::nullopt, clientId);
        co_return co_await sending;
    };
    parts.launch = launchDetached;
    parts.overlay = []() -> const QWidget* { return NavHistory::navigator(); };
    installed = new ParodyVoice(std::move(settings), VeltoAccount::instance(), std::move(parts));
    installed->start();
}

QString ParodyVoice::logPath() const {
    return QDir(QDir(settings_.folder).filePath(QStringLiteral("logs"))).filePath(QStringLiteral("velto_parody_voice.log"));
}

QString ParodyVoice::keptReplyPath() const {
    return QDir(QDir(settings_.folder).filePath(QStringLiteral("output"))).filePath(QStringLiteral("too_long_reply.wav"));
}

QString ParodyVoice::scriptPath() const { return QDir(settings_.folder).filePath(settings_.startScript); }

QString ParodyVoice::downNotice() const {
    return QStringLiteral("The local voice API is closed and requires manual intervention: run ") + settings_.startScript;
}

void ParodyVoice::start() {
    if (started_) return;
    started_ = true;
    const QString logs = QDir(settings_.folder).filePath(QStringLiteral("logs"));
    auto file = std::make_unique<QFile>(logPath());
    if (QDir().mkpath(logs) && file->open(QIODevice::Append | QIODevice::Text))
        log_ = std::move(file);
    else
        debugLine(QStringLiteral("ParodyVoice: no log file: ") + file->errorString());

    if (parts_.chat.listeners)
        parts_.chat.listeners->push_back([this](const QString& key, const ServerMessage& message) { heard(key, message); });
    watchTimer_ = Timer::periodic(watchEvery, [this] { watchTick(); });

    QFile kept(keptReplyPath());
    if (kept.exists() && kept.open(QIODevice::ReadOnly)) {
        QByteArray bytes = kept.readAll();
        if (kept.error() == QFileDevice::NoError) kept_ = std::move(bytes);
    }

    const qint64 signedIn = account_.account() ? account_.account()->userId : 0;
    write(QStringLiteral("installed (pid %1, exe %2); answers Velto ID %3; signed in now as %4; handlers %5; limit %6; "
                         "too-long reply %7")
              .arg(QCoreApplication::applicationPid())
              .arg(QCoreApplication::applicationFilePath())
              .arg(settings_.accountId)
              .arg(signedIn)
              .arg(parts_.chat.listeners ? qsizetype(parts_.chat.listeners->size()) : 0)
              .arg(lineLimit)
              .arg(kept_ ? QStringLiteral("kept, %1 bytes").arg(kept_->size())
                         : QStringLiteral("NOT kept (made on first use)")));
}

bool ParodyVoice::acting() const {
    return settings_.accountId > 0 && account_.signedIn() && account_.account()->userId == settings_.accountId;
}

QString ParodyVoice::token() const { return account_.deviceToken(); }

void ParodyVoice::write(const QString& line) {
    debugLine(QStringLiteral("ParodyVoice: ") + line);
    if (!log_) return;
    log_->write((Clock::nowLocal().toString(Qt::ISODate) + QStringLiteral("  ") + line + QLatin1Char('\n')).toUtf8());
    log_->flush();
}

// Hearing -------------------------------------------------------------------------------------

void ParodyVoice::heard(const QString& key, const ServerMessage& message) {
    if (!acting()) return;
    const QString text = message.body.trimmed();
    // The words stay out of the log: the log file would otherwise keep opened messages on disk.
    QString line = QStringLiteral("heard line %1 in %2 from %3 (%4), %5 chars, me=%6, backlog=%7, group=%8, audio=%9")
                       .arg(message.id)
                       .arg(key)
                       .arg(message.fromUserId)
                       .arg(message.fromNickname.value_or(QString()))
                       .arg(text.size())
                       .arg(settings_.accountId)
                       .arg(yesNo(message.backlog))
                       .arg(message.groupId)
                       .arg(yesNo(message.audio.has_value()));
    if (settings_.logWords) line += QStringLiteral(": \"") + shortened(text) + QLatin1Char('"');
    write(line);
    if (text.isEmpty()) {
        write(QStringLiteral("  skipped: no words"));
        return;
    }
    if (ChatSignals::isControl(text)) {
        write(QStringLiteral("  skipped: control line"));
        return;
    }
    if (!(text.size() > lineLimit && kept_)) startTask(QStringLiteral("parody voice notice"), recordingNotice(key));
    startTask(QStringLiteral("parody voice answer"), answerJob(key, text));
}

QCoro::Task<> ParodyVoice::recordingNotice(QString key) {
    // The name is never a failure: without one the fallback name is used.
    auto naming = myName();
    const QString name = co_await naming;
    auto sending = attempt(parts_.chat.sendNow(key, name + QStringLiteral(" is recording a voice note…")));
    const Attempt<std::optional<QString>> id = co_await sending;
    if (id)
        write(QStringLiteral("  notice sent to ") + key + QStringLiteral(": ") +
              (*id ? **id : QStringLiteral("NOT sent (null)")));
    else
        write(QStringLiteral("  notice FAILED for ") + key + QStringLiteral(": ") + errorText(id.failure()));
}

QCoro::Task<QString> ParodyVoice::myName() {
    if (name_) co_return *name_;
    auto reading = attempt(account_.service().profile(token()));
    const Attempt<ServerProfile> profile = co_await reading;
    if (profile) {
        QString name = profile->publicNickname.value_or(QString()).trimmed();
        if (name.isEmpty()) name = settings_.fallbackName;
        name_ = name;
        write(QStringLiteral("  my name: \"") + name + QLatin1Char('"'));
        co_return name;
    }
    const QString failure = errorText(profile.failure());
    write(QStringLiteral("  my name not read (") + failure + QStringLiteral("); using \"") + settings_.fallbackName +
          QLatin1Char('"'));
    co_return settings_.fallbackName;
}

// Answering -----------------------------------------------------------------------------------

QCoro::Task<> ParodyVoice::answerJob(QString key, QString text) {
    auto queued =
        attempt(queue_.submit<void>(std::function<QCoro::Task<>()>([this, key, text] { return answer(key, text); })));
    const Attempt<> answered = co_await queued;
    if (!answered) write(QStringLiteral("  FAILED for ") + key + QStringLiteral(": ") + errorText(answered.failure()));
}

QCoro::Task<> ParodyVoice::answer(QString key, QString text) {
    const Timestamp started = Clock::nowUtc();
    const bool tooLong = text.size() > lineLimit;
    const QString words = tooLong ? settings_.tooLong : text;
    write(QStringLiteral("  answering ") + key +
          (tooLong ? QStringLiteral(" (too long: %1 > %2)").arg(text.size()).arg(lineLimit) : QString()));
    if (tooLong && kept_) {
        write(QStringLiteral("  using the kept too-long reply"));
        auto sending = sendNote(key, *kept_, settings_.noteName + QStringLiteral(".wav"), wavSeconds(*kept_), started);
        co_await sending;
        co_return;
    }
    auto checking = apiUp(false);
    if (!co_await checking) {
        write(QStringLiteral("  voice API not answering; starting ") + scriptPath());
        const Timestamp starting = Clock::nowUtc();
        auto launching = startApi();
        co_await launching;
        write(QStringLiteral("  voice API up after %1 s").arg(secondsSince(starting)));
    }
    const Timestamp speaking = Clock::nowUtc();
    auto saying = say(words);
    const Spoken spoken = co_await saying;
    write(QStringLiteral("  voice made: %1 bytes MP3, %2 s of speech, in %3 s")
              .arg(spoken.mp3.size())
              .arg(spoken.seconds)
              .arg(secondsSince(speaking)));
    auto sending = sendNote(key, spoken.mp3, settings_.noteName + QStringLiteral(".mp3"), spoken.seconds, started);
    co_await sending;
}

QCoro::Task<> ParodyVoice::sendNote(QString key, QByteArray bytes, QString fileName, qint64 seconds, Timestamp started) {
    // One id for all tries: a try whose answer was lost after the service kept the note makes
    // the next try find that note instead of sending a second one.
    const QString clientId = DeviceId::generate();
    for (int attempt = 1;; ++attempt) {
        auto sending = velto::attempt([&] { return parts_.chat.sendVoiceNote(key, bytes, fileName, seconds, settings_.noteTitle, clientId); });
        const Attempt<qint64> sent = co_await sending;
        if (sent && *sent != 0) {
            write(QStringLiteral("  voice note sent to %1: server id %2, %3 s after it started%4")
                      .arg(key)
                      .arg(*sent)
                      .arg(secondsSince(started))
                      .arg(attempt > 1 ? QStringLiteral(", on try %1").arg(attempt) : QString()));
            co_return;
        }
        const QString failure = sent ? QStringLiteral("no chat ") + key + QStringLiteral(" to send to") : errorText(sent.failure());
        if (attempt == sendTries) fail(failure);
        const std::chrono::seconds wait = sendWaits[std::size_t(attempt - 1)];
        write(QStringLiteral("  upload try %1 failed (%2); again in %3 s").arg(attempt).arg(failure).arg(wait.count()));
        co_await delay(wait);
    }
}

qint64 ParodyVoice::wavSeconds(const QByteArray& wav) {
    if (wav.size() < 44) return 1;
    const auto* bytes = reinterpret_cast<const uchar*>(wav.constData());
    const qint64 channels = qFromLittleEndian<quint16>(bytes + 22);
    const qint64 rate = qFromLittleEndian<quint32>(bytes + 24);
    const qint64 bits = qFromLittleEndian<quint16>(bytes + 34);
    const qint64 perSecond = channels * rate * bits / 8;
    if (perSecond == 0) return 1;
    const double seconds = std::round(double(wav.size() - 44) / double(perSecond));
    return std::clamp(qint64(seconds), qint64(1), kMostSeconds);
}

qint64 ParodyVoice::spokenSeconds(const std::optional<QByteArray>& header) {
    if (!header) return 1;
    bool ok = false;
    const double value = QString::fromLatin1(*header).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return 1;
    return qint64(std::round(std::clamp(value, 1.0, double(kMostSeconds))));
}

// The voice service ---------------------------------------------------------------------------

QCoro::Task<ParodyVoice::Spoken> ParodyVoice::say(QString words) {
    LoopbackRequest request;
    request.method = "POST";
    request.url = settings_.api.resolved(QUrl(QStringLiteral("/say")));
    request.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf-8"));
    request.body = json::dump(Json{{"text", words.toStdString()}, {"format", "mp3"}});
    request.connectLimit = kSayConnect;
    request.headLimit = kSayHead;
    auto asking = loopbackRequest(request);
    const HttpAnswer answer = co_await asking;
    if (answer.status != 200)
        fail(QStringLiteral("voice API %1: %2").arg(answer.status).arg(QString::fromUtf8(answer.body)));
    Spoken spoken;
    spoken.mp3 = answer.body;
    spoken.seconds = spokenSeconds(answer.hasHeader("x-audio-seconds") ? std::optional(answer.header("x-audio-seconds"))
                                                                       : std::nullopt);
    co_return spoken;
}

QCoro::Task<bool> ParodyVoice::apiUp(bool quiet) {
    LoopbackRequest request;
    request.url = settings_.api.resolved(QUrl(QStringLiteral("/health")));
    request.connectLimit = kHealthConnect;
    request.headLimit = kHealthHead;
    auto asking = attempt(loopbackRequest(request));
    const Attempt<HttpAnswer> answer = co_await asking;
    if (answer) {
        if (!quiet)
            write(QStringLiteral("  voice API health: %1 %2").arg(answer->status).arg(QString::fromUtf8(answer->body)));
        co_return answer->status == 200;
    }
    if (!quiet) write(QStringLiteral("  voice API health: no answer (") + errorText(answer.failure()) + QLatin1Char(')'));
    co_return false;
}

QCoro::Task<> ParodyVoice::startApi() {
    const QString script = scriptPath();
    if (!QFileInfo::exists(script)) fail(QStringLiteral("voice API not running and ") + script + QStringLiteral(" not found"));
    parts_.launch(script, settings_.windowTitle);
    for (int check = 0; check < startChecks; ++check) {
        co_await delay(startCheckEvery);
        auto checking = apiUp(false);
        if (co_await checking) co_return;
    }
    fail(QStringLiteral("voice API did not start"));
}

// The watch -----------------------------------------------------------------------------------

void ParodyVoice::watchTick() {
    if (watching_ || !acting()) return;
    watching_ = true;
    startTask(QStringLiteral("parody voice watch"), watch());
}

QCoro::Task<> ParodyVoice::watch() {
    struct Mark {
        bool& running;
        ~Mark() { running = false; }
    } mark{watching_};
    auto checking = apiUp(true);
    const bool up = co_await checking;
    const ApiState now = up ? ApiState::up : ApiState::down;
    if (now != state_) write(QStringLiteral("voice API is now ") + (up ? QStringLiteral("UP") : QStringLiteral("DOWN")));
    state_ = now;
    const QString notice = downNotice();
    if (up) {
        if (NotificationBar::showing(notice)) NotificationBar::hide(notice);
        auto greeting = welcomeNew();
        co_await greeting;
        co_return;
    }
    const QWidget* overlay = parts_.overlay ? parts_.overlay() : nullptr;
    if (overlay && !NotificationBar::showing(notice)) showDownBanner(overlay);
}

void ParodyVoice::showDownBanner(const QWidget* overlay) {
    BannerOptions options;
    options.sticky = true;
    options.action = BannerAction{QStringLiteral("Start it"),
                                  [this] { startTask(QStringLiteral("parody voice start"), startFromBar()); }};
    NotificationBar::show(overlay, downNotice(), std::move(options));
}

QCoro::Task<> ParodyVoice::startFromBar() {
    auto launching = attempt(startApi());
    const Attempt<> launched = co_await launching;
    if (launched) write(QStringLiteral("voice API started from the bar"));
    else write(QStringLiteral("start from the bar FAILED: ") + errorText(launched.failure()));
}

}  // namespace velto

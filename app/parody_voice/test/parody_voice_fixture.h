#pragma once
// The add-on signed in as its own account against the test service, with a fake chat engine
// that records what is sent, the stand-in voice service in tone mode on a free port, a
// temporary working folder and the virtual clock.
#include "parody_voice/src/parody_voice.h"

#include "app/account/test/member_test_support.h"
#include "routes/account_book.h"
#include "toolkit_core/src/clock.h"
#include "voice_stand_in.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

namespace velto::testing_support {

// Listeners, and every notice and note sent, in order.
struct FakeChat {
    struct Sent {
        QString kind;  // "notice" or "note"
        QString key;
        QString text;  // the notice's words, or the note's file name
        QByteArray bytes;
        qint64 seconds = 0;
        QString title;
        qint64 atSeconds = 0;  // on the virtual clock, from the test's start
    };
    std::vector<ParodyVoice::Listener> listeners;
    QList<Sent> sent;
    QList<qint64> noteTries;  // the virtual second of every try
    QStringList noteIds;      // the client id of every try
    int failNotes = 0;        // the next tries that throw
    bool noConversation = false;
    qint64 nextId = 100;
    Timestamp start = Clock::nowUtc();

    qint64 now() const { return (Clock::nowUtc().micros() - start.micros()) / 1000000; }
    QList<Sent> of(const QString& kind) const {
        QList<Sent> found;
        for (const Sent& one : sent)
            if (one.kind == kind) found.append(one);
        return found;
    }

    ParodyVoice::Chat chat() {
        ParodyVoice::Chat parts;
        parts.listeners = &listeners;
        parts.sendNow = [this](QString key, QString text) -> QCoro::Task<std::optional<QString>> {
            sent.append({QStringLiteral("notice"), key, text, {}, 0, {}, now()});
            co_return QStringLiteral("line-%1").arg(nextId++);
        };
        parts.sendVoiceNote = [this](QString key, QByteArray bytes, QString fileName, qint64 seconds,
                                     QString title, QString clientId) -> QCoro::Task<qint64> {
            noteTries.append(now());
            noteIds.append(clientId);
            if (failNotes > 0) {
                --failNotes;
                throw std::runtime_error("upload broke");
            }
            if (noConversation) co_return 0;
            sent.append({QStringLiteral("note"), key, fileName, bytes, seconds, title, now()});
            co_return nextId++;
        };
        return parts;
    }
};

class ParodyVoiceTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        me = signUp("voice");
        ASSERT_TRUE(voice.start());
        settings.accountId = me;
        settings.api = QUrl(voice.address());
        settings.folder = folder.path();
        settings.startScript = QStringLiteral("start_voice.sh");
        settings.windowTitle = QStringLiteral("Voice service");
        settings.fallbackName = QStringLiteral("The voice");
        settings.noteTitle = QStringLiteral("Synthetic voice (AI)");
        settings.noteName = QStringLiteral("reply");
        settings.tooLong = QStringLiteral("That is too long for me.");
        chat.start = Clock::nowUtc();
    }
    void TearDown() override {
        if (addOn) settle([&] { return addOn->isIdle(); }, std::chrono::seconds(400));
        addOn.reset();
        SignedInTest::TearDown();
    }

    void make() {
        ParodyVoice::Parts parts;
        parts.chat = realChat ? *realChat : chat.chat();
        parts.launch = [this](const QString& script, const QString& title) {
            launches.append({script, title});
            if (onLaunch) onLaunch();
        };
        parts.overlay = [this]() -> const QWidget* { return overlay; };
        addOn = std::make_unique<ParodyVoice>(settings, *account, std::move(parts));
        addOn->start();
    }
    void setNickname(const QString& nickname) {
        AccountBook::of(service)->byId(me)->profile["public_nickname"] = nickname.toStdString();
    }
    void hear(const QString& body, qint64 from = 77, qint64 id = 0) {
        ServerMessage message;
        message.id = id ? id : ++lastId;
        message.fromUserId = from;
        message.fromNickname = QStringLiteral("Sam");
        message.body = body;
        const QString key = QStringLiteral("u%1").arg(from);
        for (const auto& listener : chat.listeners) listener(key, message);
    }
    // Lets real events in (the sockets) and moves the virtual clock on in steps until
    // `condition` holds or `within` has passed on it.
    bool settle(const std::function<bool()>& condition, std::chrono::milliseconds within = std::chrono::seconds(5),
                std::chrono::milliseconds step = std::chrono::milliseconds(500)) {
        const qint64 until = Clock::nowUtc().micros() + within.count() * 1000;
        for (;;) {
            if (QTest::qWaitFor(condition, 30)) return true;
            if (Clock::nowUtc().micros() >= until) return condition();
            time.advance(step);
        }
    }
    QString log() const {
        QFile file(addOn->logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool logHas(const QString& part) const { return log().contains(part); }
    void writeScript() {
        QFile script(QDir(folder.path()).filePath(settings.startScript));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n");
    }
    int healthChecks() const {
        int n = 0;
        for (const auto& request : voice.heard) n += request.path == "/health";
        return n;
    }
    QList<VoiceStandIn::Heard> says() const {
        QList<VoiceStandIn::Heard> found;
        for (const auto& request : voice.heard)
            if (request.path == "/say") found.append(request);
        return found;
    }

    VirtualTime time;
    QTemporaryDir folder;
    VoiceStandIn voice{VoiceStandIn::Voice::tone};
    ParodyVoiceSettings settings;
    FakeChat chat;
    std::optional<ParodyVoice::Chat> realChat;  // used instead of the fake when set
    std::unique_ptr<ParodyVoice> addOn;
    QList<QPair<QString, QString>> launches;
    std::function<void()> onLaunch;
    const QWidget* overlay = nullptr;
    qint64 me = 0;
    qint64 lastId = 0;
};

}  // namespace velto::testing_support

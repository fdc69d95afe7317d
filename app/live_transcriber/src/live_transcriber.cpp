/*
 * Runs dictation and recordings through one decoder that lives on a worker thread. Work for the
 * decoder is queued to that thread in call order (load, begin, chunks, end), and results are
 * queued back, so the state here is touched on this object's own thread. A session number, raised
 * by each start and each recording's begin, end or cancel, marks answers that come too late.
 * listening_ and recording_ are not true together: start refuses during a recording, and
 * beginRecording stops a dictation first.
 */
#include "live_transcriber/src/live_transcriber.h"

#include "live_transcriber/src/sphinx_listener.h"
#include "platform/src/microphone_input.h"
#include "toolkit_core/src/debug_line.h"
#include "transcriber/src/english_model.h"

#include "toolkit_core/src/tasks.h"

#include <QMetaObject>

namespace velto {

LiveTranscriber::LiveTranscriber(std::function<QString()> modelFolder, QObject* parent)
    : Listenable(parent), modelFolder_(std::move(modelFolder)), listener_(new SphinxListener) {
    // The listener has no parent because Qt does not move an object with a parent to another
    // thread; the destructor deletes it instead. With the two objects on different threads, the
    // connections below deliver queued.
    listener_->moveToThread(&thread_);
    connect(listener_, &SphinxListener::heard, this, &LiveTranscriber::listenerHeard);
    connect(listener_, &SphinxListener::enough, this, &LiveTranscriber::stop);
}

LiveTranscriber::~LiveTranscriber() {
    // The input stops first so that no new chunks come, and the thread must have ended before the
    // listener is deleted, or a decode could still be using it.
    if (input_) input_->stop();
    thread_.quit();
    thread_.wait();
    delete listener_;
}

LiveTranscriber& LiveTranscriber::instance() {
    static LiveTranscriber transcriber(&EnglishModel::folder);
    return transcriber;
}

void LiveTranscriber::start(OnWords onWords, OnTrouble onTrouble) {
    if (listening_) return;
    if (recording_) {
        if (onTrouble) onTrouble(Trouble::busy);
        return;
    }
    if (failed_) {
        if (onTrouble) onTrouble(Trouble::noRecogniser);
        return;
    }
    onWords_ = std::move(onWords);
    onTrouble_ = std::move(onTrouble);
    words_.clear();
    listening_ = true;
    const int session = ++session_;
    if (!thread_.isRunning()) thread_.start();
    // Asked on the caller's thread; the queued work gets a copy of the path.
    const QString folder = modelFolder_();
    QMetaObject::invokeMethod(listener_, [this, listener = listener_, folder, session] {
        const bool loaded = listener->load(folder);
        QMetaObject::invokeMethod(this, [this, session, loaded] { ready(session, loaded); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    emit changed();
}

void LiveTranscriber::ready(int session, bool loaded) {
    // Set before the session test, because a load outcome holds for later sessions too. The test
    // itself keeps a stale load from opening a microphone: after start, stop and start, the answer
    // for session 1 finds session_ at 2 and returns.
    failed_ = !loaded;
    if (session != session_ || !listening_) return;
    if (!loaded) {
        fail(Trouble::noRecogniser);
        return;
    }
    auto input = std::make_unique<MicrophoneInput>();
    try {
        input->start(SphinxDecoder::sampleRate, 1);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("live transcriber listen: ") + QString::fromUtf8(error.what()));
        fail(Trouble::noMicrophone);
        return;
    }
    // Queued onto the listener's thread, the utterance first and then the chunks in the order
    // the device delivered them.
    QMetaObject::invokeMethod(listener_, [listener = listener_, session] { listener->begin(session); }, Qt::QueuedConnection);
    connect(input.get(), &MicrophoneInput::heard, listener_, &SphinxListener::feed);
    // Set only once the utterance has been queued: stop() takes a null input_ to mean that there
    // is nothing to decode.
    input_ = std::move(input);
}

void LiveTranscriber::fail(Trouble trouble) {
    listening_ = false;
    onWords_ = {};
    // The callback is moved out and called last, when the state is already settled, so it may call
    // start again.
    const OnTrouble tell = std::exchange(onTrouble_, {});
    emit changed();
    if (tell) tell(trouble);
}

void LiveTranscriber::listenerHeard(int session, const QString& words) {
    if (session != session_) return;
    if (!recording_) {
        heard(words);
        return;
    }
    if (onRecordingWords_) onRecordingWords_(words);
}

void LiveTranscriber::heard(const QString& words) {
    // stop() does not raise session_, so partial words still queued pass the session test and are
    // dropped here, before they could follow the end of listening.
    if (!listening_) return;
    words_ = words;
    if (onWords_) onWords_(words_, false);
    emit changed();
}

void LiveTranscriber::finished(const QString& words, const OnWords& tell) {
    // A new dictation may have started while the last one was decoded; words_ then belongs to the
    // new one, though the old callback still gets its final words.
    if (!listening_) words_ = words;
    if (tell) tell(words, true);
    emit changed();
}

void LiveTranscriber::stop() {
    // Also keeps the listener's enough() from ending a recording, as listening_ is false while one
    // runs.
    if (!listening_) return;
    listening_ = false;
    onTrouble_ = {};
    // Taken out of the member so that the final words go to this dictation's callback even if
    // another start replaces onWords_ meanwhile.
    const OnWords tell = std::exchange(onWords_, {});
    if (!input_) {
        // Stopped while the model loaded: nothing was heard.
        emit changed();
        finished(QString(), tell);
        return;
    }
    input_->stop();  // hands on what the device still held
    input_.reset();
    emit changed();
    // After the chunks already queued: the decoder ends the utterance on its thread.
    QMetaObject::invokeMethod(listener_, [this, listener = listener_, tell] {
        const QString final = listener->end();
        QMetaObject::invokeMethod(this, [this, final, tell] { finished(final, tell); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

QCoro::Task<bool> LiveTranscriber::beginRecording(std::function<void(const QString&)> onWords) {
    if (recording_ || failed_) co_return false;
    // Queues the dictation's end ahead of the load and begin below, so its utterance is closed
    // before the recording's opens.
    stop();
    recording_ = true;
    onRecordingWords_ = std::move(onWords);
    const int session = ++session_;
    if (!thread_.isRunning()) thread_.start();
    auto ready = std::make_shared<Completion<bool>>();
    const QString folder = modelFolder_();
    QMetaObject::invokeMethod(listener_, [this, listener = listener_, folder, session, ready] {
        const bool loaded = listener->load(folder);
        if (loaded) listener->begin(session);
        QMetaObject::invokeMethod(this, [ready, loaded] { ready->complete(loaded); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    emit changed();
    const bool loaded = co_await ready->wait();
    failed_ = !loaded;
    // The session is compared as well as the flag: if recording 1 is cancelled (session_ 2) and
    // another begins (3), recording_ is true again, and the first call must leave the new one's
    // state alone.
    if (session != session_ || !recording_) co_return false;  // cancelled while the model loaded
    if (!loaded) {
        recording_ = false;
        onRecordingWords_ = {};
        emit changed();
    }
    co_return loaded;
}

void LiveTranscriber::feedRecording(const QByteArray& pcm) {
    // recording_ is true from the call of beginRecording, so chunks fed while the model loads are
    // queued behind begin and not lost.
    if (!recording_) return;
    QMetaObject::invokeMethod(listener_, [listener = listener_, pcm] { listener->feed(pcm); }, Qt::QueuedConnection);
}

QCoro::Task<LiveTranscriber::Heard> LiveTranscriber::endRecording() {
    if (!recording_) co_return Heard{};
    recording_ = false;
    onRecordingWords_ = {};
    ++session_;  // words still on their way reach no one
    auto done = std::make_shared<Completion<Heard>>();
    // After the chunks already queued.
    QMetaObject::invokeMethod(listener_, [this, listener = listener_, done] {
        // Braces evaluate left to right, which matters here: end() fills the list that
        // timedWords() returns.
        Heard heard{listener->end(), listener->timedWords()};
        QMetaObject::invokeMethod(this, [done, heard] { done->complete(heard); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    emit changed();
    co_return co_await done->wait();
}

void LiveTranscriber::cancelRecording() {
    if (!recording_) return;
    recording_ = false;
    onRecordingWords_ = {};
    ++session_;
    // Still ends the utterance, behind any load, begin and chunks already queued, so the next
    // begin does not find it open.
    QMetaObject::invokeMethod(listener_, [listener = listener_] { listener->end(); }, Qt::QueuedConnection);
    emit changed();
}

}  // namespace velto

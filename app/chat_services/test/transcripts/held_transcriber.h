/*
 * Turns every transcription into an entry in a list that waits for the test. A range run or a
 * whole-recording run pushes its arguments together with a completion and suspends on it; the test
 * then inspects the newest entry and answers it with cues or with nothing. The recording's length
 * and the transcriber's readiness are plain fields, read at each call, so a test sets them before
 * it starts a run.
 */
#pragma once
// A fake on-device transcriber for the transcript tests: it fills the transcriber slots while it
// lives, records every ask, and holds each answer back until the test gives it.
#include "chat_services/src/transcripts/local_transcripts.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace velto::testing {

using Cues = LocalTranscripts::Cues;

inline TimedWords part(qint64 startMs, qint64 endMs, const QString& text) {
    return TimedWords(std::chrono::milliseconds(startMs), std::chrono::milliseconds(endMs), text);
}

struct HeldTranscriber {
    // Declared first, so the real hooks are saved before the constructor overwrites them and are
    // put back last.
    ScopedRestore<LocalTranscripts::Hooks> transcriptHooks{LocalTranscripts::hooks};

    struct Ask {
        QString path;
        double start = 0;
        double length = 0;
        bool fresh = false;
        WholeTranscriber::Progress progress;
        // Shared because asks are copied into the list: the waiting run and the test must hold the
        // same completion.
        std::shared_ptr<Completion<std::optional<Cues>>> answer = std::make_shared<Completion<std::optional<Cues>>>();
    };
    std::vector<Ask> asks;
    std::optional<double> seconds = 12.2;
    std::optional<QString> problem;

    // Fills the transcriber slots for the object's life.
    HeldTranscriber() {
        LocalTranscripts::hooks.secondsOf = [this](QString) -> QCoro::Task<std::optional<double>> {
            const std::optional<double> length = seconds;
            co_return length;
        };
        LocalTranscripts::hooks.transcribeRange = [this](QString path, double start, double length) {
            return range(std::move(path), start, length);
        };
        LocalTranscripts::hooks.chunkedTranscriber = WholeTranscriber{
            [this]() -> QCoro::Task<std::optional<QString>> {
                const std::optional<QString> reason = problem;
                co_return reason;
            },
            [this](QString path, bool fresh, WholeTranscriber::Progress progress) {
                return whole(std::move(path), fresh, std::move(progress));
            }};
    }
    HeldTranscriber(const HeldTranscriber&) = delete;
    HeldTranscriber& operator=(const HeldTranscriber&) = delete;

    // Answers only the newest ask, so at least one must have been made.
    void answer(std::optional<Cues> cues) { asks.back().answer->complete(std::move(cues)); }
    // Ends every run still waiting, with no words.
    void releaseAll() {
        for (const Ask& ask : asks) ask.answer->complete(std::nullopt);
    }

    QCoro::Task<std::optional<Cues>> range(QString path, double start, double length) {
        Ask ask;
        ask.path = path;
        ask.start = start;
        ask.length = length;
        asks.push_back(ask);
        // Taken before suspending, as later asks can move the list's entries.
        auto waiting = asks.back().answer->wait();
        co_return co_await waiting;
    }

    QCoro::Task<Cues> whole(QString path, bool fresh, WholeTranscriber::Progress progress) {
        Ask ask;
        ask.path = path;
        ask.fresh = fresh;
        ask.progress = std::move(progress);
        asks.push_back(ask);
        auto waiting = asks.back().answer->wait();
        const std::optional<Cues> cues = co_await waiting;
        // A whole run has no empty answer to return, so no cues becomes an exception, whereas a
        // range run hands the nullopt on.
        if (!cues) throw std::runtime_error("The transcriber stopped.");
        co_return *cues;
    }
};

}  // namespace velto::testing

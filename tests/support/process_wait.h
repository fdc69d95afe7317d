#pragma once
// Waiting on another process from a test. The waits run the event loop, so a service inside
// the test process keeps answering, and end at a real time limit, since the other side is a
// separate program.
#include <QProcess>
#include <chrono>
#include <functional>

namespace velto {

constexpr std::chrono::milliseconds kProcessWait{30000};

// Runs the event loop until `done` answers true, checking it whenever the process prints or
// ends; false when the limit passes or the process has ended without `done`.
bool runProcessUntil(QProcess& process, const std::function<bool()>& done,
                     std::chrono::milliseconds limit);
// Asks `done` again every few tens of milliseconds, running the event loop in between, until
// it answers true; false when the limit passes. For a state only a question can show.
bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
// Terminates the process, and kills it when it does not end within a few seconds.
void stopProcess(QProcess& process);

}  // namespace velto

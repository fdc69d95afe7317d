/*
 * Answers readers from maps keyed by the sealed text, so open() is a lookup that never decrypts.
 */
#include "e2e/src/opened_texts.h"

namespace velto {

QString OpenedTexts::open(const QString& sealed, std::optional<qint64> from) const {
    // A recorded failure wins over an opened text until remember() or forgetFailures() removes it.
    if (auto failure = failures_.find(sealed); failure != failures_.end()) return *failure;
    auto opened = opened_.find(sealed);
    if (opened == opened_.end()) return locked_;
    if (!from || *from < 1 || *from == senders_.value(sealed)) return *opened;
    return unproved_;
}

void OpenedTexts::remember(const QString& sealed, const QString& text, qint64 sender) {
    // Tested before the insert: with a limit of 100 the map reaches 101, and the next call empties
    // all three maps together.
    if (opened_.size() > maxOpened_) {
        opened_.clear();
        senders_.clear();
        failures_.clear();
    }
    opened_.insert(sealed, text);
    senders_.insert(sealed, sender);
    failures_.remove(sealed);
}

void OpenedTexts::wait(const QString& sealed) {
    if (!waiting_.contains(sealed)) waiting_.append(sealed);
}

void OpenedTexts::trimWaiting() {
    if (waiting_.size() > maxWaiting_) waiting_.clear();
}

}  // namespace velto

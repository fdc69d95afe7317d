#pragma once
// The sealed texts this device opened, each with the member it was proved to come from; the
// sentence shown in place of a text that could not be proved; and the bodies that wait for keys
// not here yet. The key manager (device_keys.h) fills it while it prepares an answer, so that
// readers open every text synchronously.
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace velto {

class OpenedTexts {
public:
    // `locked` stands for a text not opened here, `unproved` for one from another sender than
    // the reader expects.
    OpenedTexts(int maxOpened, int maxWaiting, QString locked, QString unproved)
        : maxOpened_(maxOpened), maxWaiting_(maxWaiting), locked_(std::move(locked)), unproved_(std::move(unproved)) {}

    // What a reader sees of a sealed text; `from`: the member the reader expects it from.
    QString open(const QString& sealed, std::optional<qint64> from) const;
    bool has(const QString& sealed) const { return opened_.contains(sealed); }
    // Past `maxOpened` texts every text is opened again.
    void remember(const QString& sealed, const QString& text, qint64 sender);
    void failed(const QString& sealed, const QString& shown) { failures_[sealed] = shown; }
    void forgetOpened() { opened_.clear(); }
    void forgetFailures() { failures_.clear(); }

    // Counts a failed proof of the text; how many so far.
    int proofFailed(const QString& sealed) { return ++proofTries_[sealed]; }
    void proofEnded(const QString& sealed) { proofTries_.remove(sealed); }

    // Keeps the body, once, until keys come.
    void wait(const QString& sealed);
    QStringList takeWaiting() { return std::exchange(waiting_, {}); }
    // Drops every waiting body once there are more than `maxWaiting`.
    void trimWaiting();

private:
    int maxOpened_;
    int maxWaiting_;
    QString locked_;
    QString unproved_;
    QHash<QString, QString> opened_;
    QHash<QString, qint64> senders_;
    QHash<QString, QString> failures_;
    QHash<QString, int> proofTries_;
    QStringList waiting_;  // in arrival order, each once
};

}  // namespace velto

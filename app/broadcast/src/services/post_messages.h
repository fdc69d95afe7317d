#pragma once
// A post sent as ordinary direct chat messages, one private chat per person: the title and the
// text as words, every picture and video as one album. The composer and the create studio show
// the result's words to the member.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace velto {

class VeltoChat;

struct PostMessagesResult {
    QList<qint64> sent;  // in the order the people were given
    int skipped = 0;     // people this member appears offline to
    QStringList failed;  // labels of the people whose send failed

    QString words() const;
};

// A picture or video that could not be read; nothing was sent.
class PostMediaUnreadable : public std::runtime_error {
public:
    explicit PostMediaUnreadable(QString cause);
    QString cause;
};

// What the send reads and tells of the people it goes to: who the member appears offline to
// (and who refused a message for it), their names, and the circles' log of what was sent.
class PostRecipients {
public:
    virtual bool hidesFrom(qint64 userId) const = 0;
    virtual QCoro::Task<> refusedBy(qint64 userId) = 0;
    virtual QString labelOf(qint64 userId) const = 0;
    virtual QCoro::Task<> logFor(QList<qint64> people, QString kind, QString text) = 0;

protected:
    ~PostRecipients() = default;
};

// What the send reads and tells besides the chat engine.
struct PostMessageServices {
    VeltoChat& chat;
    // None: nobody is skipped, people are named by their ids, nothing is logged.
    PostRecipients* recipients = nullptr;

    // The app's one chat engine, appear-offline state, friends list and circles.
    static PostMessageServices app();
};

// Fails with PostMediaUnreadable before anything is sent when a file cannot be read. People are
// served one after another; one person's failure never stops the others.
QCoro::Task<PostMessagesResult> sendPostAsMessages(QStringList files, QList<qint64> people, QString text, QString title);
QCoro::Task<PostMessagesResult> sendPostAsMessages(PostMessageServices services, QStringList files, QList<qint64> people,
                                                   QString text, QString title);

// The circle history text of a send: the first line of the words, or the count of the files.
QString postMessagesLogText(const QString& words, int files);

}  // namespace velto

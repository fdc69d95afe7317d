#pragma once
// Reads the keys of one frame's body, one key each: an absent key (or null) gives its default; a
// value of the wrong type throws WireFrameError. A reader is a view: it lives within the frame
// it reads, as a local of the function that reads it.
#include "device/src/contact_card.h"
#include "session_share/src/models/member_info.h"
#include "session_share/src/models/story_prompt.h"
#include "session_share/src/models/wire_message.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace velto {

class WireReader {
public:
    explicit WireReader(const WireMessage& frame)
        : body_(frame.body), texts_(frame.texts.get()),
          textsKey_(!texts_ ? nullptr : frame.type == WireType::digest ? "hashes" : "labels") {}
    explicit WireReader(WireMessage&&) = delete;

    QString from() const;
    QString to() const;
    QString text() const;
    QString number() const;
    QString digest() const;
    QString deviceKey() const;
    QString photo() const;
    QString id() const;
    QString device() const;
    QString token() const;
    QString proof() const;
    QString name() const;  // "Peer" when absent
    qint64 waiting() const;  // 1 when absent
    bool accepted() const;
    bool remember() const;
    bool shareNames() const;
    qint64 userId() const;
    qint64 accountDevice() const;
    QStringList hashes() const;
    QStringList tellers() const;
    QStringList tellerIds() const;
    QMap<QString, QString> labels() const;
    ContactCard card() const;
    const Json& cardObject() const;  // "card" as it came; an empty object when absent
    StoryPrompt prompt() const;
    QList<MemberInfo> members() const;
    MemberInfo memberInfo() const;
    QString publicKey() const;    // "p"
    QString locked() const;      // "c"
    // Whether the body holds the key (bye frames tell "no reason" from an empty one).
    bool has(const char* key) const;

private:
    const Json& body_;
    const WireTexts* texts_;  // a digest's or labels frame's texts, when read straight
    const char* textsKey_;    // and the key they stand for
};

}  // namespace velto

#pragma once
// A push message as the push service delivers it, and the response to a tapped notice. The
// shell's push handlers and the call alerts read them.
#include <QMap>
#include <QString>

namespace velto {

// The data map of a push: texts; "type" names its kind.
using PushData = QMap<QString, QString>;

struct PushMessage {
    PushData data;
};

struct NoticeResponse {
    QString payload;   // the notice's own payload
    QString actionId;  // the tapped action's id; empty for a tap on the notice itself
};

}  // namespace velto

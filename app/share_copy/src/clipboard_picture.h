#pragma once
// A picture taken from the clipboard: its encoded bytes and a file name for it. The text tools'
// paste hook hands it to the page that pastes.
#include <QByteArray>
#include <QString>

namespace velto {

struct ClipboardPicture {
    QByteArray bytes;
    QString name;
};

}  // namespace velto

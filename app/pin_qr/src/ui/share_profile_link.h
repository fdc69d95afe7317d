#pragma once
// Sharing a profile's link: inside the app's chats when the caller can do that, else (or when
// the member picks it) through the system's share sheet.
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

using ShareInChats = std::function<QCoro::Task<>(QWidget* context, QString text)>;

QCoro::Task<> shareProfileLink(QWidget* context, QString text, QString title, ShareInChats inChats = {});

}  // namespace velto

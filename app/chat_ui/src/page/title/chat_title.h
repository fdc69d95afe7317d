#pragma once
// The title area of the conversation page's top bar: the chat's picture and name, a friend's
// blocked badge and friend-request button, the muted mark, a group's member count. A tap opens
// the friend's member page or the group's info page.
#include <QString>

class QWidget;

namespace velto {

class ChatPageView;

QWidget* chatTitle(ChatPageView& page, const QString& name, QWidget* parent = nullptr);

}  // namespace velto

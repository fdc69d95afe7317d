#pragma once
// Which media the chat media page lists: the items kept in the chat media store and the media
// of the lines the engine still holds, merged by store key (a kept item wins) and newest first,
// without hidden or expired media, files, and other people's reaction pictures.
#include "chat_services/src/media/chat_media.h"
#include "chat_simple/src/models/conversation.h"

#include <vector>

namespace velto {

namespace chat_media_items {

// Whether an item may show on the page at all.
bool shown(const ChatMedia& item);

// The media of the chat's lines that may show, in line order: sent lines (or lines kept only
// here), neither hidden nor expired.
std::vector<ChatMedia> lineMedia(const Conversation& chat, const Timestamp& now);

// `kept`: the store's unexpired items of the page's chat (or of all chats), newest first;
// `chats`: the conversations whose lines are read.
std::vector<ChatMedia> merged(const std::vector<ChatMedia>& kept, const std::vector<const Conversation*>& chats,
                              const Timestamp& now);
// The same from each chat's lineMedia, read beforehand.
std::vector<ChatMedia> merged(const std::vector<ChatMedia>& kept, const std::vector<const std::vector<ChatMedia>*>& lineLists);

inline bool inPhotos(const ChatMedia& item) { return !item.voice && (item.isPicture() || item.isVideo()); }
inline bool inAudio(const ChatMedia& item) { return item.isSound(); }

}  // namespace chat_media_items

}  // namespace velto

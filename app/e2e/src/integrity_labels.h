#pragma once
// The fixed labels that bind every key derivation, seal and signature of the sealed formats to
// its one use. Every client must use these exact bytes; the sealed texts, backups, files and
// session frames of all devices depend on them, so they never change.
#include <QByteArray>
#include <string_view>

namespace velto::labels {

// Additional data of the message seal of a direct sealed text.
inline constexpr std::string_view message = "velto-e2e message v1";
// Followed directly by the receiving device id; ends in ":" so an id cannot run into it.
inline constexpr std::string_view keyWrap = "velto-e2e wrap 1:";
// Prefix of the signed form of every sealed text.
inline constexpr std::string_view sender = "velto-e2e sender v1\n";
inline constexpr std::string_view group = "velto-e2e group v1";
// First line of the signed text of a device list.
inline constexpr std::string_view deviceList = "velto-e2e devices v1";
inline constexpr std::string_view safety = "velto-e2e safety v1";
inline constexpr std::string_view backup = "velto-e2e backup v1";
inline constexpr std::string_view file = "velto-e2e file v1";
inline constexpr std::string_view session = "velto-session v1";
inline constexpr std::string_view toHub = " to-hub ";
inline constexpr std::string_view toMember = " to-member ";
inline constexpr std::string_view frame = "velto-session frame v1";

static_assert(message.size() == 20);
static_assert(keyWrap.size() == 17);
static_assert(sender.size() == 20 && sender.back() == '\n');
static_assert(group.size() == 18);
static_assert(deviceList.size() == 20);
static_assert(safety.size() == 19);
static_assert(backup.size() == 19);
static_assert(file.size() == 17);
static_assert(session.size() == 16);
static_assert(toHub.size() == 8);
static_assert(toMember.size() == 11);
static_assert(frame.size() == 22);

inline QByteArray bytes(std::string_view label) { return QByteArray(label.data(), qsizetype(label.size())); }

}  // namespace velto::labels

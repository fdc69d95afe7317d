#pragma once
// The one-line state of a draft's copy in the account, as the Create tab shows it under each
// draft, and the member's answer when a draft was changed on two devices.
#include <QString>
#include <array>

namespace velto {

enum class CreateCloudKind { none, pending, uploading, saved, waiting, conflict, full, refused, remote, downloading };

inline constexpr std::array createCloudKinds{
    CreateCloudKind::none,     CreateCloudKind::pending, CreateCloudKind::uploading, CreateCloudKind::saved,
    CreateCloudKind::waiting,  CreateCloudKind::conflict, CreateCloudKind::full,     CreateCloudKind::refused,
    CreateCloudKind::remote,   CreateCloudKind::downloading};

struct CreateCloudState {
    CreateCloudKind kind = CreateCloudKind::none;
    QString words{};  // what the line shows, possibly empty

    bool operator==(const CreateCloudState&) const = default;
};

enum class CreateConflictChoice {
    keepThis,  // this device's version wins
    useOther,  // the account's version replaces this one
    keepBoth,  // the account's version comes in as a draft of its own, this one goes up as another
};

// The lines of a draft saved in the account and of one waiting to be sent.
inline const QString createSavedWords = QStringLiteral("Saved to your account");
inline const QString createNoConnectionWords = QStringLiteral("Waiting for a connection");

// "You can keep " followed by the limit and " drafts. Delete one to start another.": what the
// member is told when there is no room for another draft.
QString createFullWords(int limit);

}  // namespace velto

#pragma once
// One entry of the local drafts' index: what the Create tab lists for a draft without opening
// its project.
#include "create/src/create_project.h"
#include "toolkit_core/src/json_value.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace velto {

struct CreateDraftInfo {
    QString id{};
    QString name{};
    QDateTime changed{};
    double seconds = 0;  // the project's total
    int clips = 0;
    std::optional<QDateTime> published{};
    std::optional<QString> thumb{};  // full path of the cover picture
    bool thumbIsVideo = false;
    QString thumbText{};  // the words of a text-screen cover
    quint32 thumbColour = 0;  // the background of a text-screen cover

    // The entry of `project`, with `thumb` as the cover picture unless the cover is a text
    // screen or there is no clip. The cover is the `coverClip`, else the first clip.
    static CreateDraftInfo of(const CreateProject& project, const std::optional<QString>& thumb);
    // The cover clip as `of` finds it, or none.
    static const CreateClip* coverOf(const CreateProject& project);

    Json toJson() const;
    // None unless "id" and "name" are strings and "changed" is an integer.
    static std::optional<CreateDraftInfo> fromJson(const Json& value);

    bool operator==(const CreateDraftInfo&) const = default;
};

}  // namespace velto

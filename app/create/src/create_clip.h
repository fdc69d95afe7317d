#pragma once
// One clip of a create project's strip: a photo, a video cut or a text screen (coloured
// background with words, no media file), shown for its length one after another.
#include "create/src/create_kinds.h"
#include "toolkit_core/src/json_value.h"

#include <QColor>
#include <QString>
#include <optional>

namespace velto {

struct CreateClip {
    QString id{};  // unique within the project (made by CreateProject::nextId)
    ClipKind kind = ClipKind::photo;
    // A name in the project's media folder, a full path or a "blob:" reference; empty for text.
    QString file{};
    double seconds = 3;       // how long a photo or text screen shows
    double sourceLength = 0;  // the video file's length; 0 when reading it failed
    double trimStart = 0;
    double trimEnd = 0;
    double volume = 1;  // the clip's own sound: 1 as recorded, 0 off
    QString filter = QStringLiteral("original");
    bool fill = true;  // fill the frame and crop, or fit inside it with black bars
    // Text screens only.
    QString text{};
    quint32 background = 0xFF7B1FA2;
    quint32 textColour = 0xFFFFFFFF;
    double textSize = 0.07;  // a fraction of the frame width
    bool bold = true;

    // A video lasts its cut but at least 0.1 s; a photo or text screen its seconds but at
    // least 0.5 s. Every time in a project counts clips by this.
    double length() const;
    QColor wordsColour() const;
    QColor backgroundColour() const;

    // A clip equal to this one (through its JSON) but for its id: a duplicated or split clip.
    CreateClip copy(const QString& newId) const;

    Json toJson() const;
    // None unless the value is an object with a string "id" and a known "kind".
    static std::optional<CreateClip> fromJson(const Json& value);

    bool operator==(const CreateClip&) const = default;
};

}  // namespace velto

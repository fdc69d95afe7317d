#pragma once
// A colour palette: a named, ordered list of named contact colours. Its JSON form is what the
// palette store keeps; its wire line ("BWPAL1 " and the base64 of its compact JSON without the
// id) is how a palette travels as the last line of a post's text. The four built-in palettes
// are made once, on first use.
#include "device_contacts/src/models/contact_colour.h"
#include "platform/src/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace velto {

struct PaletteColour {
    QString name;  // may be empty
    ContactColour colour;

    bool operator==(const PaletteColour&) const = default;
};

// What copyWith replaces; an empty member keeps the old value.
struct ContactPaletteChanges {
    std::optional<QString> id{};
    std::optional<QString> name{};
    std::optional<bool> builtIn{};
};

struct ContactPaletteSplit;

struct ContactPalette {
    // "bright", "pastel", "bold_dark", "ocean" for the built-ins; "c" and microseconds for own
    // palettes; empty for a palette read from a post.
    QString id;
    QString name;
    QList<PaletteColour> colours;
    bool builtIn = false;

    // What a palette read from JSON holds at most, counted in user-perceived characters.
    static constexpr int maxColours = 24;
    static constexpr int maxColourName = 20;
    static constexpr int maxName = 40;
    // The first word of a wire line, with its space.
    static inline const QString wireMark = QStringLiteral("BWPAL1 ");

    // None for anything that is no object and for a palette without one readable colour. A
    // given id replaces the JSON's own "id".
    static std::optional<ContactPalette> fromJson(const Json& json, std::optional<QString> id = std::nullopt);
    // {"id", "n", "c"}, each colour as [name, fill RRGGBB, outline RRGGBB].
    Json toJson() const;
    // The JSON's text as the palette store keeps it.
    QString toJsonText() const;

    QString toWire() const;
    // The post text with this palette's wire line as its last line.
    QString carriedIn(const QString& text) const;

    // The first readable palette line of a post's text, and the text without that line (trimmed).
    // With no readable line the text comes back as it was.
    static ContactPaletteSplit split(const QString& text);

    // The new palette shares the old one's colour list.
    ContactPalette copyWith(const ContactPaletteChanges& changes) const;

    static const ContactPalette& bright();
    static const ContactPalette& pastel();
    static const ContactPalette& boldDark();
    static const ContactPalette& ocean();
    // The four in their order: bright, pastel, bold dark, ocean.
    static const QList<ContactPalette>& builtIns();

private:
    // Trimmed, each run of white space made one space, cut to `max` user-perceived characters.
    static QString clip(const QString& text, int max);
};

struct ContactPaletteSplit {
    QString text;
    std::optional<ContactPalette> palette;
};

}  // namespace velto

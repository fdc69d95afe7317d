// The four palettes every member has, each beginning with blue grey.
#include "device_contacts/src/models/contact_palette.h"

#include <initializer_list>

namespace velto {

namespace {

// A row of a palette table: a Latin-1 name, then fill and outline as 0xRRGGBB. The values carry no
// alpha of their own; opaqueRgb gives them full alpha when the row becomes a ContactColour.
struct Named {
    const char* name;
    QRgb fill;
    QRgb outline;
};

// Puts blue grey first, so a table lists the other colours only: the 19 rows of bright make 20
// colours, the 10 rows of each other table make 11. Nothing is clipped here, as that happens in
// fromJson. A new row must therefore keep to maxColourName itself, and a table to 23 rows, or the
// palette would come back shortened after a trip through a post.
ContactPalette makeBuiltIn(const char* id, const char* name, std::initializer_list<Named> colours) {
    ContactPalette palette;
    palette.id = QString::fromLatin1(id);
    palette.name = QString::fromLatin1(name);
    palette.builtIn = true;
    palette.colours.append({QStringLiteral("Blue grey"), ContactColour::blueGrey()});
    for (const Named& colour : colours)
        palette.colours.append({QString::fromLatin1(colour.name), {opaqueRgb(colour.fill), opaqueRgb(colour.outline)}});
    return palette;
}

}  // namespace

// Built on the first call and shared from then on; the language lets one thread build a local
// static while others wait. ContactPalettes starts with this palette's id as the one in use.
const ContactPalette& ContactPalette::bright() {
    static const ContactPalette palette = makeBuiltIn("bright", "Bright", {
        {"Ruby", 0xFF4D6D, 0xA4133C},
        {"Coral Reef", 0xFF7A63, 0xB83220},
        {"Tangerine", 0xFF9A3C, 0xB85400},
        {"Mango", 0xFFB627, 0xA86400},
        {"Sunflower", 0xFFD93D, 0x8F6B00},
        {"Lime Punch", 0xC6F432, 0x4F7A00},
        {"Neon Green", 0x3DFF8F, 0x00803A},
        {"Mint Pop", 0x7CF5CC, 0x00805F},
        {"Turquoise", 0x2EE6D0, 0x00776B},
        {"Aqua", 0x4DD9FF, 0x00718F},
        {"Sky", 0x7CC8FF, 0x0B5E9E},
        {"Electric Blue", 0x3D8BFF, 0x0036B8},
        {"Ocean", 0x6C7DFF, 0x2A35A3},
        {"Royal Purple", 0x8F6BFF, 0x44209E},
        {"Grape", 0xB266FF, 0x6418A8},
        {"Orchid", 0xE07CFF, 0x8E1FA8},
        {"Magenta", 0xFF5CE1, 0xA0057F},
        {"Hot Pink", 0xFF5FA2, 0xB0005E},
        {"Flamingo", 0xFF9EBB, 0xC2185B},
    });
    return palette;
}

// The id is what gets stored as the choice, so another text than "pastel" here would leave a
// stored choice naming no palette.
const ContactPalette& ContactPalette::pastel() {
    static const ContactPalette palette = makeBuiltIn("pastel", "Pastel", {
        {"Blush", 0xF8C8D4, 0xB5536F},
        {"Peach", 0xFFD3B6, 0xB8693A},
        {"Butter", 0xFFF1A8, 0x8C7A10},
        {"Pistachio", 0xD4F0B4, 0x5E8A2E},
        {"Mint", 0xBFF0DC, 0x3C8C6C},
        {"Powder Blue", 0xC4E4FF, 0x3A73A8},
        {"Periwinkle", 0xCCD2FF, 0x4B55A8},
        {"Lavender", 0xE2CCFF, 0x7246A8},
        {"Lilac", 0xF3C9F5, 0x93429A},
        {"Rose", 0xFFC4D8, 0xA83A64},
    });
    return palette;
}

// Id and name differ by more than case, so neither can be worked out from the other.
const ContactPalette& ContactPalette::boldDark() {
    static const ContactPalette palette = makeBuiltIn("bold_dark", "Bold Dark", {
        {"Crimson", 0xE53950, 0x7A0F1F},
        {"Burnt Orange", 0xE8702A, 0x7A3300},
        {"Gold", 0xE0A800, 0x6B4E00},
        {"Forest", 0x2FA35A, 0x0F4D25},
        {"Teal", 0x14A396, 0x06463F},
        {"Cobalt", 0x2D6CDF, 0x0F2F70},
        {"Indigo", 0x5A4FCF, 0x251C66},
        {"Plum", 0x9C3FB8, 0x4A1259},
        {"Berry", 0xC4246E, 0x5C0A31},
        {"Slate", 0x5F7387, 0x2A3542},
    });
    return palette;
}

// Bright has a colour of this name too; palette and colour names never meet, so the two don't
// clash.
const ContactPalette& ContactPalette::ocean() {
    static const ContactPalette palette = makeBuiltIn("ocean", "Ocean", {
        {"Lagoon", 0x4DE0D0, 0x007A6E},
        {"Seafoam", 0x9FF2D8, 0x1F8065},
        {"Surf", 0x6FD3FF, 0x006A99},
        {"Tide", 0x4A9EFF, 0x0A4CA0},
        {"Deep Sea", 0x4A6CF0, 0x1A2B80},
        {"Coral", 0xFF8A73, 0xB23A24},
        {"Sand", 0xF2D49B, 0x8A6A2A},
        {"Kelp", 0x8CCB5E, 0x3D6B1E},
        {"Pearl", 0xE3EEF5, 0x5A7385},
        {"Shell", 0xFFC9B8, 0xA85A45},
    });
    return palette;
}

// The first call also builds whichever of the four is not made yet. The list holds copies, which
// share their colour lists with the originals.
const QList<ContactPalette>& ContactPalette::builtIns() {
    static const QList<ContactPalette> palettes = {bright(), pastel(), boldDark(), ocean()};
    return palettes;
}

}  // namespace velto

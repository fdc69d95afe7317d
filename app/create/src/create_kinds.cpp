/*
 * Translates the enumerations of a create project into stored names, shown words and pixel sizes,
 * and stored names back into members. The reverse lookups search the member lists by calling
 * nameOf, so each stored name is spelled in one place. Picker rows and aspects are likewise built
 * from the label, ratio and frameSize switches.
 */
#include "create/src/create_kinds.h"

namespace velto {

QString nameOf(ClipKind kind) {
    switch (kind) {
    case ClipKind::photo: return QStringLiteral("photo");
    case ClipKind::video: return QStringLiteral("video");
    case ClipKind::text: return QStringLiteral("text");
    }
    // Reached only by a value outside the enumeration, such as one made by a cast.
    return {};
}

// Saved as a project's "shape". If a word changed, older saves would no longer match it and
// CreateProject::fromJson would read them as tall.
QString nameOf(CreateShape shape) {
    switch (shape) {
    case CreateShape::tall: return QStringLiteral("tall");
    case CreateShape::portrait: return QStringLiteral("portrait");
    case CreateShape::square: return QStringLiteral("square");
    case CreateShape::wide: return QStringLiteral("wide");
    }
    return {};
}

QString nameOf(OverlayStyle style) {
    switch (style) {
    case OverlayStyle::shadow: return QStringLiteral("shadow");
    case OverlayStyle::box: return QStringLiteral("box");
    case OverlayStyle::outline: return QStringLiteral("outline");
    }
    return {};
}

namespace {
// Picks the nameOf overload by the member type and compares exactly: "tall" finds the member,
// "Tall" does not. A member left out of its list could be written to JSON but not read back.
template <typename Member, std::size_t N>
std::optional<Member> memberNamed(const std::array<Member, N>& members, const QString& name) {
    for (Member member : members)
        if (nameOf(member) == name) return member;
    return std::nullopt;
}
}  // namespace

std::optional<ClipKind> clipKindNamed(const QString& name) { return memberNamed(clipKinds, name); }
std::optional<CreateShape> createShapeNamed(const QString& name) { return memberNamed(createShapes, name); }
std::optional<OverlayStyle> overlayStyleNamed(const QString& name) { return memberNamed(overlayStyles, name); }

QString label(CreateShape shape) {
    switch (shape) {
    case CreateShape::tall: return QStringLiteral("Tall");
    case CreateShape::portrait: return QStringLiteral("Portrait");
    case CreateShape::square: return QStringLiteral("Square");
    case CreateShape::wide: return QStringLiteral("Wide");
    }
    return {};
}

QString label(OverlayStyle style) {
    switch (style) {
    case OverlayStyle::shadow: return QStringLiteral("Shadow");
    case OverlayStyle::box: return QStringLiteral("Box");
    case OverlayStyle::outline: return QStringLiteral("Outline");
    }
    return {};
}

// These words must agree with the sizes in frameSize: 720 / 900 is 0.8, which is 4:5.
QString ratio(CreateShape shape) {
    switch (shape) {
    case CreateShape::tall: return QStringLiteral("9:16");
    case CreateShape::portrait: return QStringLiteral("4:5");
    case CreateShape::square: return QStringLiteral("1:1");
    case CreateShape::wide: return QStringLiteral("16:9");
    }
    return {};
}

QString pickerRow(CreateShape shape) { return label(shape) + QLatin1Char(' ') + ratio(shape); }

// The shorter side is 720 in every shape, so only the longer one varies.
QSize frameSize(CreateShape shape) {
    switch (shape) {
    case CreateShape::tall: return {720, 1280};
    case CreateShape::portrait: return {720, 900};
    case CreateShape::square: return {720, 720};
    case CreateShape::wide: return {1280, 720};
    }
    return {};
}

double aspect(CreateShape shape) {
    // Converted to double before dividing, since whole numbers would turn 720 / 1280 into 0
    // instead of 0.5625.
    const QSize size = frameSize(shape);
    return double(size.width()) / double(size.height());
}

}  // namespace velto

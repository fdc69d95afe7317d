#pragma once
// The enumerations of a create project: what a clip is, the frame shape of the post and how an
// overlay's words stand off the picture. Each is stored in JSON by its member's name; the
// lists give the declaration order, which is also the order pickers show.
#include <QSize>
#include <QString>
#include <array>
#include <optional>

namespace velto {

enum class ClipKind { photo, video, text };
enum class CreateShape { tall, portrait, square, wide };
enum class OverlayStyle { shadow, box, outline };

inline constexpr std::array clipKinds{ClipKind::photo, ClipKind::video, ClipKind::text};
inline constexpr std::array createShapes{CreateShape::tall, CreateShape::portrait, CreateShape::square,
                                         CreateShape::wide};
inline constexpr std::array overlayStyles{OverlayStyle::shadow, OverlayStyle::box, OverlayStyle::outline};

// The member names used in JSON, and the members they name (none for any other text).
QString nameOf(ClipKind kind);
QString nameOf(CreateShape shape);
QString nameOf(OverlayStyle style);
std::optional<ClipKind> clipKindNamed(const QString& name);
std::optional<CreateShape> createShapeNamed(const QString& name);
std::optional<OverlayStyle> overlayStyleNamed(const QString& name);

// "Tall", "Portrait", ...; "Shadow", "Box", "Outline".
QString label(CreateShape shape);
QString label(OverlayStyle style);
// "9:16", "4:5", "1:1", "16:9".
QString ratio(CreateShape shape);
// A picker row: the label, a space and the ratio ("Tall 9:16").
QString pickerRow(CreateShape shape);
// The pixel size of a made frame (720 × 1280 for tall).
QSize frameSize(CreateShape shape);
// Width divided by height, as the frame is shown on screen.
double aspect(CreateShape shape);

}  // namespace velto

#pragma once
// A person's name on one line, cut with "…" when it does not fit, in the bold name style of
// the given base style (the large body style when none is given) and in their colour when given.
#include "toolkit/src/text_style.h"
#include "toolkit/src/ui/elided_text.h"
#include <optional>

namespace velto {

class VeltoNameText : public ElidedText {
    Q_OBJECT
public:
    explicit VeltoNameText(const QString& name, std::optional<QColor> colour = std::nullopt,
                           std::optional<TextStyle> style = std::nullopt, QWidget* parent = nullptr);
};

}  // namespace velto

#pragma once
// One "BWCALL1 " chat line read once into its parts: "BWCALL1 ", a header (call id, full stop,
// type and maybe a full stop and a last word), a space, "i/n", a space, and piece i of n of a
// sealed signal.
#include <QString>
#include <optional>

namespace velto {

struct CallPiece {
    static inline const QString prefix = QStringLiteral("BWCALL1 ");
    // A longer count is refused, so a line cannot make the reassembly hold a huge table.
    static constexpr int maxCount = 256;

    QString header{};
    int index = 0;  // from 1
    int count = 0;
    QString piece{};

    QString text() const;
    // None for a line of another kind, of other than three parts, or with a count that is not
    // 1 <= i <= n <= maxCount.
    static std::optional<CallPiece> read(const QString& line);
};

}  // namespace velto

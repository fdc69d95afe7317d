#pragma once
// Reads vCard text of the common versions (2.1, 3.0, 4.0, as phones, mail programs and web
// address books export them) into cards: a name, the phone numbers and the suite's own two
// fields. It never fails on odd input: what it cannot read it skips.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velto {

struct VCardContact {
    QString name;  // FN, else N joined; may be empty
    QStringList phones;  // TEL values in file order, not normalised
    std::optional<qint64> veltoContactId;
    qint64 frequency = 0;

    QString toString() const;
};

class VCardParser {
public:
    // The cards that end with END and hold a name or a phone, in file order. A card inside
    // another (a 2.1 AGENT) is skipped whole and the outer one kept.
    QList<VCardContact> parse(const QString& text) const;

    // Logical lines: folded lines and quoted-printable soft breaks joined; a soft break never
    // joins the line of the next property (BEGIN, END and the rest) to the value.
    static QStringList unfold(const QString& text);
    // "\n" and "\N" as a line break, any other escaped character as itself.
    static QString unescape(const QString& text);
    // Hexadecimal "=XX" bytes decoded as UTF-8; a malformed sequence gives U+FFFD.
    static QString quotedPrintable(const QString& text);
    // Lone surrogates replaced by U+FFFD.
    static QString wellFormed(const QString& text);
};

}  // namespace velto

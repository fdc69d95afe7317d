#include "device/src/vcard_parser.h"

#include <QRegularExpression>

namespace velto {

namespace {

// The card being read: what its lines gave so far, and the cards that ended inside it.
struct OpenCard {
    QStringList phones;
    std::optional<qint64> id;
    qint64 frequency = 0;
    std::optional<QString> structuredName;
    std::optional<QString> formattedName;
    QList<VCardContact> inside;
};

bool asksQuotedPrintable(const QStringList& parameters) {
    for (const QString& parameter : parameters)
        if (parameter.contains(QLatin1String("QUOTED-PRINTABLE"))) return true;
    return false;
}

// Pieces split at semicolons that are not escaped; the escapes stay in the pieces.
QStringList splitUnescaped(const QString& value) {
    QStringList pieces;
    QString piece;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\' && i + 1 < value.size()) {
            piece += c;
            piece += value[++i];
        } else if (c == u';') {
            pieces.append(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces.append(piece);
    return pieces;
}

QString decoded(const QString& value, const QStringList& parameters, bool splitComponents = false) {
    const QString text = asksQuotedPrintable(parameters) ? VCardParser::quotedPrintable(value) : value;
    if (!splitComponents) return VCardParser::unescape(text);
    // N is family;given;additional;prefix;suffix, shown as prefix given additional family suffix.
    QStringList pieces = splitUnescaped(text);
    for (QString& piece : pieces) piece = VCardParser::unescape(piece).trimmed();
    while (pieces.size() < 5) pieces.append(QString());
    QStringList shown;
    for (int index : {3, 1, 2, 0, 4})
        if (!pieces[index].isEmpty()) shown.append(pieces[index]);
    return shown.join(QLatin1Char(' '));
}

// A property value as the suite's fields hold it: decoded, unescaped and trimmed.
QString plainValue(const QString& value, const QStringList& parameters) {
    return VCardParser::unescape(asksQuotedPrintable(parameters) ? VCardParser::quotedPrintable(value) : value)
        .trimmed();
}

std::optional<qint64> wholeNumber(const QString& text) {
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    if (!ok) return std::nullopt;
    return number;
}

std::optional<qint64> contactId(const QString& text) {
    const auto number = wholeNumber(text);
    if (number && *number >= 1) return number;
    return std::nullopt;
}

// A line that starts a property of a card (BEGIN, END, a known property or an X- one, with or
// without a group prefix) ends a quoted-printable value instead of continuing it.
bool startsProperty(QStringView line) {
    static const QRegularExpression property(
        QStringLiteral("^([A-Z0-9-]+\\.)?(BEGIN|END|VERSION|FN|N|NICKNAME|PHOTO|BDAY|ANNIVERSARY|GENDER|ADR|LABEL|TEL|"
                       "EMAIL|MAILER|IMPP|LANG|TZ|GEO|TITLE|ROLE|LOGO|AGENT|ORG|MEMBER|RELATED|CATEGORIES|NOTE|PRODID|"
                       "REV|SORT-STRING|SOUND|UID|CLIENTPIDMAP|URL|KEY|FBURL|CALADRURI|CALURI|XML|KIND|SOURCE|NAME|"
                       "PROFILE|CLASS|X-[A-Z0-9-]+)[;:]"),
        QRegularExpression::CaseInsensitiveOption);
    return property.match(line).hasMatch();
}

// The colon that ends a line's name and parameters: the first one outside a quoted parameter
// value (LABEL="Desk: 2"). A quote left open falls back to the first colon.
qsizetype headEnd(const QString& line) {
    bool parameters = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"') quoted = false;
        } else if (c == u':') {
            return i;
        } else if (c == u';') {
            parameters = true;
        } else if (c == u'"' && parameters) {
            quoted = true;
        }
    }
    return quoted ? line.indexOf(u':') : -1;
}

int hexValue(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

}  // namespace

QString VCardContact::toString() const {
    return QStringLiteral("VCardContact(%1, %2 phones)").arg(name).arg(phones.size());
}

QStringList VCardParser::unfold(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    auto take = [&lines](QStringView line) {
        if (!lines.isEmpty() && !line.isEmpty() && (line[0] == u' ' || line[0] == u'\t')) {
            lines.last() += line.mid(1);
        } else if (!lines.isEmpty() && lines.last().endsWith(u'=') &&
                   lines.last().contains(QLatin1String("QUOTED-PRINTABLE"), Qt::CaseInsensitive) &&
                   !startsProperty(line)) {
            lines.last().chop(1);  // a soft line break inside a quoted-printable value
            lines.last() += line;
        } else {
            lines.append(line.toString());
        }
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        take(QStringView(text).mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    take(QStringView(text).mid(start));
    return lines;
}

QString VCardParser::unescape(const QString& text) {
    if (!text.contains(u'\\')) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size() && text[i + 1] != u'\n' && text[i + 1] != u'\r') {
            const QChar next = text[++i];
            out += next == u'n' || next == u'N' ? QChar(u'\n') : next;
        } else {
            out += c;
        }
    }
    return out;
}

QString VCardParser::quotedPrintable(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'=' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes.append(char(high * 16 + low));
                i += 2;
                continue;
            }
        }
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        bytes.append(wellFormed(text.mid(i, length)).toUtf8());
        i += length - 1;
    }
    return QString::fromUtf8(bytes);
}

QString VCardParser::wellFormed(const QString& text) {
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i].isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) ++i;
        else if (out[i].isSurrogate()) out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QList<VCardContact> VCardParser::parse(const QString& text) const {
    QList<VCardContact> cards;
    // The cards open at this line, the outermost first. A card inside another (a 2.1 AGENT, a
    // stray one) is read on its own and dropped when the outer card ends, so the outer one keeps
    // its lines and is kept. An outer card that never ends was one whose END is missing: the
    // cards read inside it then stand on their own.
    QList<OpenCard> open;
    for (const QString& line : unfold(text)) {
        const qsizetype colon = headEnd(line);
        if (colon <= 0) continue;
        const QString value = line.mid(colon + 1);
        QStringList parameters = line.left(colon).split(u';');
        QString name = parameters.takeFirst().toUpper();
        if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0) name = name.mid(dot + 1);  // a group prefix
        for (QString& parameter : parameters) parameter = parameter.toUpper();

        if (name == QLatin1String("BEGIN") && value.trimmed().toUpper() == QLatin1String("VCARD")) {
            open.append(OpenCard());
            continue;
        }
        if (open.isEmpty()) continue;
        OpenCard& card = open.last();
        if (name == QLatin1String("END")) {
            QString shown = card.formattedName ? card.formattedName->trimmed() : QString();
            if (shown.isEmpty() && card.structuredName) shown = card.structuredName->trimmed();
            shown = wellFormed(shown);
            std::optional<VCardContact> closed;
            if (!card.phones.isEmpty() || !shown.isEmpty()) closed = VCardContact{shown, card.phones, card.id, card.frequency};
            open.removeLast();
            if (closed) (open.isEmpty() ? cards : open.last().inside).append(*closed);
        } else if (name == QLatin1String("FN")) {
            card.formattedName = decoded(value, parameters);
        } else if (name == QLatin1String("N")) {
            card.structuredName = decoded(value, parameters, true);
        } else if (name == QLatin1String("TEL")) {
            QString phone = plainValue(value, parameters);
            if (phone.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive)) {
                phone = phone.mid(4);
                if (const qsizetype semicolon = phone.indexOf(u';'); semicolon >= 0) phone.truncate(semicolon);
            }
            if (!phone.isEmpty()) card.phones.append(wellFormed(phone));
        } else if (name == QLatin1String("X-VELTOCONTACTID")) {
            card.id = contactId(plainValue(value, parameters));
        } else if (name == QLatin1String("X-QUILLMARSHFREQUENCY")) {
            card.frequency = contactId(plainValue(value, parameters)).value_or(0);
        } else if (name == QLatin1String("IMPP")) {
            const QString address = plainValue(value, parameters);
            const QLatin1String scheme("veltocontactid:");
            if (address.startsWith(scheme, Qt::CaseInsensitive))
                card.id = contactId(address.mid(scheme.size()).trimmed());
        }
    }
    while (!open.isEmpty()) {
        const QList<VCardContact> inside = open.takeLast().inside;
        (open.isEmpty() ? cards : open.last().inside).append(inside);
    }
    return cards;
}

}  // namespace velto

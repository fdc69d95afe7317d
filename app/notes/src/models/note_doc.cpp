#include "notes/src/models/note_doc.h"

#include "notes/src/models/note_patterns.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace velto {

namespace {

const QLatin1String fence("```");
const QLatin1String sheetFence("```sheet");

template <class... Visitors>
struct Overloaded : Visitors... {
    using Visitors::operator()...;
};
template <class... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

std::optional<ListItem> itemOf(const QString& line) {
    // Most lines are not items; the pattern runs only on lines that start like one.
    qsizetype start = 0;
    while (start < line.size() && note_patterns::isEcmaSpace(line.at(start))) ++start;
    if (start + 2 >= line.size() || (line.at(start) != u'-' && line.at(start) != u'*') ||
        line.at(start + 1) != u' ' || line.at(start + 2) != u'[')
        return std::nullopt;
    const QRegularExpressionMatch match = note_patterns::item().match(line);
    if (!match.hasMatch()) return std::nullopt;
    return ListItem{match.captured(2), match.capturedView(1) != u" "};
}

bool startsBracketed(const QString& line) {
    for (QChar c : line)
        if (!c.isSpace()) return c == u'[';
    return false;
}

std::optional<QString> listTitleOf(const QString& line) {
    if (!startsBracketed(line)) return std::nullopt;
    const QRegularExpressionMatch match = note_patterns::listTitle().match(line.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).trimmed();
}

std::optional<DocBlock> documentOf(const QString& line) {
    if (!startsBracketed(line)) return std::nullopt;
    const QRegularExpressionMatch match = note_patterns::document().match(line.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    return DocBlock{match.captured(1), match.captured(2).split(u',', Qt::SkipEmptyParts)};
}

// The title of an opening sheet fence ("" when it has none), or none for any other line.
std::optional<QString> sheetTitleOf(const QString& line) {
    if (!line.startsWith(sheetFence)) return std::nullopt;
    const QString rest = note_patterns::trimmedEnd(line).mid(sheetFence.size());
    if (rest.isEmpty()) return QString();
    if (rest.at(0) != u' ' && rest.at(0) != u'\t') return std::nullopt;
    return rest.trimmed();
}

bool isClosingFence(QStringView line) {
    if (!line.startsWith(fence)) return false;
    return std::all_of(line.begin() + fence.size(), line.end(), [](QChar c) { return c.isSpace(); });
}

Sheet sheetOf(const QStringList& lines, qsizetype first, qsizetype end) {
    QList<QStringList> rows;
    rows.reserve(end - first);
    qsizetype columns = 1;
    for (qsizetype i = first; i < end; ++i) {
        rows.append(lines.at(i).split(u'\t'));
        columns = std::max(columns, rows.last().size());
    }
    for (QStringList& row : rows)
        while (row.size() < columns) row.append(QString());
    return Sheet(std::move(rows));
}

// What read keeps between lines: the blocks made so far and the pending lines and items.
struct Reader {
    QList<NoteBlock> blocks;
    QStringList lines;
    QList<ListItem> items;
    QString title;

    void flushLines() {
        if (lines.isEmpty()) return;
        blocks.append(TextBlock{lines.join(u'\n')});
        lines.clear();
    }
    void flushItems() {
        if (items.isEmpty()) return;
        blocks.append(ListBlock{items, title});
        items.clear();
    }
    // A line that belongs to no list ends the pending one, title and all.
    void endList() {
        if (items.isEmpty()) return;
        flushItems();
        title.clear();
    }
};

// Every run of carriage returns and line feeds becomes one space.
QString oneLine(const QString& text) {
    if (!text.contains(u'\n') && !text.contains(u'\r')) return text;
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r') {
            line.append(c);
        } else if (i == 0 || (text.at(i - 1) != u'\n' && text.at(i - 1) != u'\r')) {
            line.append(u' ');
        }
    }
    return line;
}

// The words of an item: besides line feeds, the other line terminators would end the item
// pattern early and turn the whole line into plain text.
QString itemText(const QString& text) {
    QString words = oneLine(text);
    words.replace(QChar(0x2028), u' ').replace(QChar(0x2029), u' ');
    return words;
}

// A cell as a row holds it: line breaks as in oneLine, and tabs, become spaces.
void appendCell(QString& row, const QString& cell) {
    const bool plain = std::none_of(cell.begin(), cell.end(), [](QChar c) { return c == u'\t' || c == u'\n' || c == u'\r'; });
    if (plain) {
        row.append(cell);
        return;
    }
    row.append(oneLine(cell).replace(u'\t', u' '));
}

QString cleaned(const QString& title, QStringView spaced) {
    QString text = oneLine(title);
    for (QChar c : spaced) text.replace(c, u' ');
    return text.trimmed();
}

bool isPageString(const QString& page) {
    static const QString allowed = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:_+/=~-");
    return !page.isEmpty() && std::all_of(page.begin(), page.end(), [](QChar c) { return allowed.contains(c); });
}

void writeList(const ListBlock& list, QStringList& out) {
    if (list.items.isEmpty()) return;
    const QString title = cleaned(list.title, u"]");
    if (!title.isEmpty()) out.append(QStringLiteral("[[list:") + title + QStringLiteral("]]"));
    for (const ListItem& item : list.items)
        out.append((item.done ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ")) + itemText(item.text));
}

void writeSheet(const SheetBlock& block, QStringList& out) {
    const QString title = cleaned(block.title, u"`");
    out.append(title.isEmpty() ? QString(sheetFence) : sheetFence + u' ' + title);
    for (const QStringList& cells : block.sheet.cells()) {
        QString line;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0) line.append(u'\t');
            appendCell(line, cells.at(i));
        }
        // A row that reads as the closing fence would end the sheet there.
        if (isClosingFence(line)) line.replace(u'`', u' ');
        out.append(line);
    }
    out.append(fence);
}

void writeDocument(const DocBlock& doc, QStringList& out) {
    // A page that is no page string would turn the whole line, and every page on it, into
    // plain text; it is left out.
    QStringList pages;
    for (const QString& page : doc.pages)
        if (isPageString(page)) pages.append(page);
    out.append(QStringLiteral("[[document:") + cleaned(doc.title, u"|]") + u'|' + pages.join(u',') +
               QStringLiteral("]]"));
}

}  // namespace

QList<NoteBlock> NoteDoc::read(const QString& text) {
    const QStringList lines = text.split(u'\n');
    // The first closing fence below each line, lines.size() when there is none; found once,
    // so that many unclosed fences cost no more than one.
    std::vector<qsizetype> closingBelow(lines.size());
    for (qsizetype i = lines.size() - 1, next = lines.size(); i >= 0; --i) {
        closingBelow[i] = next;
        if (isClosingFence(lines.at(i))) next = i;
    }

    Reader reader;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (std::optional<ListItem> item = itemOf(line)) {
            reader.flushLines();
            reader.items.append(*item);
            continue;
        }
        if (std::optional<QString> title = listTitleOf(line); title && i + 1 < lines.size() && itemOf(lines.at(i + 1))) {
            reader.flushLines();
            reader.flushItems();
            reader.title = *title;
            continue;
        }
        if (std::optional<DocBlock> doc = documentOf(line)) {
            reader.flushLines();
            reader.endList();
            reader.blocks.append(*doc);
            continue;
        }
        if (std::optional<QString> title = sheetTitleOf(line); title && closingBelow[i] < lines.size()) {
            reader.flushLines();
            reader.endList();
            reader.blocks.append(SheetBlock{sheetOf(lines, i + 1, closingBelow[i]), *title});
            i = closingBelow[i];
            continue;
        }
        reader.endList();
        reader.lines.append(line);
    }
    reader.flushItems();
    reader.flushLines();
    return reader.blocks;
}

QString NoteDoc::write(const QList<NoteBlock>& blocks) {
    QStringList out;
    for (const NoteBlock& block : blocks) {
        std::visit(Overloaded{
                       [&](const TextBlock& b) { out.append(b.text); },
                       [&](const ListBlock& b) { writeList(b, out); },
                       [&](const SheetBlock& b) { writeSheet(b, out); },
                       [&](const DocBlock& b) { writeDocument(b, out); },
                   },
                   block);
    }
    return out.join(u'\n');
}

NoteCounts NoteDoc::count(const QString& text) {
    NoteCounts counts;
    for (const NoteBlock& block : read(text)) {
        if (std::holds_alternative<ListBlock>(block)) ++counts.lists;
        if (std::holds_alternative<SheetBlock>(block)) ++counts.sheets;
    }
    return counts;
}

QSet<QString> NoteDoc::files(const QString& text) {
    QSet<QString> references;
    for (const NoteBlock& block : read(text)) {
        if (const DocBlock* doc = std::get_if<DocBlock>(&block))
            for (const QString& page : doc->pages)
                for (const QString& reference : DocBlock::filesOf(page)) references.insert(reference);
    }
    return references;
}

}  // namespace velto

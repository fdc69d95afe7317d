#include "notes/src/ui/note_pdf.h"

#include "media/src/picture_decoding.h"
#include "notes/src/models/note_doc.h"
#include "notes/src/models/sheet_values.h"
#include "notes/src/services/note_files.h"
#include "notes/src/ui/pdf_jpeg.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <stdexcept>

namespace velto {

namespace {

const QColor grey(0x61, 0x61, 0x61);
const QColor errorRed(0xC6, 0x28, 0x28);
const QColor boxLine(0x42, 0x42, 0x42);
const QColor tickColour(0x21, 0x21, 0x21);
const QColor tableLine(0x9E, 0x9E, 0x9E);

constexpr double flowMargin = 48;
constexpr double pictureMargin = 24;

// The family of a face in the resources, loaded once per run; empty when no folder holds it.
QString familyOf(const QStringList& folders, const QString& file) {
    static QHash<QString, QString> loaded;
    for (const QString& folder : folders) {
        const QString key = folder + file;
        if (auto found = loaded.constFind(key); found != loaded.constEnd()) return *found;
        QFile font(QStringLiteral(":/") + key);
        if (!font.open(QIODevice::ReadOnly)) continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(
            QFontDatabase::addApplicationFontFromData(font.readAll()));
        if (families.isEmpty()) continue;
        loaded.insert(key, families.first());
        return families.first();
    }
    return {};
}

QFont sized(QFont font, double size, bool bold = false) {
    font.setPointSizeF(size);
    if (bold) font.setWeight(QFont::Bold);
    return font;
}

// One piece of a flow: a line of a paragraph, a gap, a list line or a row of a table. The last
// two may be taller than a page: `cut` then gives the part of them that fits in `room` (none when
// not one line does) and the part that carries on on the next page.
struct Slice {
    double height = 0;
    std::function<void(QPainter&, QPointF)> draw;
    std::function<std::optional<std::pair<Slice, Slice>>(double room)> cut;
};

Slice gap(double height) { return {height, {}, {}}; }

// Text wrapped into lines of `width`, each line a slice; the last one has `below` under it.
QList<Slice> paragraph(const QString& text, const QFont& font, QPaintDevice* device, double width, QColor colour,
                       double spacing, double below) {
    auto layout = std::make_shared<QTextLayout>(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    QList<Slice> slices;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
        const int index = line.lineNumber();
        slices.append(Slice{line.height() + spacing, [layout, index, colour](QPainter& painter, QPointF at) {
                           painter.setPen(colour);
                           layout->lineAt(index).draw(&painter, at);
                       },
                       {}});
    }
    layout->endLayout();
    if (slices.isEmpty()) slices.append(gap(QFontMetricsF(font, device).height() + spacing));
    slices.last().height += below - spacing;
    return slices;
}

// A laid-out block of text, for list lines and table cells, drawn in runs of whole lines.
struct TextBox {
    std::shared_ptr<QTextLayout> layout;
    double height = 0;
    double widest = 0;

    int lines() const { return layout->lineCount(); }
    // The top of line `index`; the box's height past the last line.
    double top(int index) const { return index < lines() ? layout->lineAt(index).y() : height; }
    // The height of lines [from, to); an empty text is one line high.
    double span(int from, int to) const { return lines() == 0 ? height : top(to) - top(from); }
    // The end of the lines from `from` on that fit in `room`.
    int fitting(int from, double room) const {
        int to = from;
        while (to < lines() && top(to + 1) - top(from) <= room) ++to;
        return to;
    }
    // Lines [from, to) with line `from` at `at`.
    void draw(QPainter& painter, QPointF at, int from, int to) const {
        const QPointF shift = at - QPointF(0, top(from));
        for (int index = from; index < to; ++index) layout->lineAt(index).draw(&painter, shift);
    }
};

TextBox textBox(const QString& text, const QFont& font, QPaintDevice* device, double width) {
    TextBox box{std::make_shared<QTextLayout>(text, font, device)};
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box.layout->setTextOption(option);
    box.layout->beginLayout();
    for (QTextLine line = box.layout->createLine(); line.isValid(); line = box.layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, box.height));
        box.height += line.height();
        box.widest = std::max(box.widest, line.naturalTextWidth());
    }
    box.layout->endLayout();
    if (box.layout->lineCount() == 0) box.height = QFontMetricsF(font, device).height();
    return box;
}

// The cells of one table row, laid out in their columns.
struct TableRow {
    QList<TextBox> boxes;
    QList<CellValue> values;
    QList<double> widths;
};

// The lines of a table row from `from` on in each column: every cell framed, each carrying on in
// its own column when the row goes on over pages.
Slice rowPart(const std::shared_ptr<const TableRow>& row, const QList<int>& from) {
    const auto drawn = [row, from](const QList<int>& to) {
        double height = 0;
        for (int column = 0; column < row->boxes.size(); ++column)
            height = std::max(height, row->boxes[column].span(from[column], to[column]) + 6);
        return Slice{height, [row, from, to, height](QPainter& painter, QPointF at) {
                         double x = at.x();
                         for (int column = 0; column < row->boxes.size(); ++column) {
                             const TextBox& box = row->boxes[column];
                             const QRectF cell(x, at.y(), row->widths[column], height);
                             painter.setBrush(Qt::NoBrush);
                             painter.setPen(QPen(tableLine, 0.5));
                             painter.drawRect(cell);
                             const CellValue& value = row->values[column];
                             painter.setPen(value.isError() ? errorRed : QColor(Qt::black));
                             const double indent =
                                 value.isNumber() && box.lines() == 1 ? cell.width() - 4 - box.widest : 4;
                             box.draw(painter, QPointF(cell.left() + indent, cell.top() + 3), from[column], to[column]);
                             x += row->widths[column];
                         }
                     },
                     {}};
    };
    QList<int> ends;
    for (const TextBox& box : row->boxes) ends.append(box.lines());
    Slice slice = drawn(ends);
    slice.cut = [row, from, drawn](double room) -> std::optional<std::pair<Slice, Slice>> {
        QList<int> to;
        bool any = false;
        for (int column = 0; column < row->boxes.size(); ++column) {
            to.append(row->boxes[column].fitting(from[column], room - 6));
            any = any || to.last() > from[column];
        }
        if (!any) return std::nullopt;
        return std::pair(drawn(to), rowPart(row, to));
    };
    return slice;
}

class PdfNote {
public:
    PdfNote(QPdfWriter& writer, const NotePdfTheme& theme) : writer_(writer), theme_(theme) {
        page_ = writer.pageLayout().fullRectPoints();
        width_ = page_.width() - 2 * flowMargin;
    }

    void text(const QString& text) {
        QStringList lines = text.split(QLatin1Char('\n'));
        while (!lines.isEmpty() && lines.first().trimmed().isEmpty()) lines.removeFirst();
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
        for (const QString& line : lines) {
            if (line.trimmed().isEmpty()) collected_.append(gap(9.6));
            else collected_.append(paragraph(line, sized(theme_.base, 12), &writer_, width_, Qt::black, 2, 3));
        }
    }

    void list(const ListBlock& block) {
        collected_.append(gap(6));
        heading(block.title);
        for (const ListItem& item : block.items) listLine(item);
        collected_.append(gap(6));
    }

    void sheet(const SheetBlock& block) {
        const QList<Slice> rows = table(block.sheet);
        const QString title = block.title.trimmed();
        if (rows.isEmpty() && title.isEmpty()) return;
        collected_.append(gap(6));
        heading(title);
        if (rows.isEmpty()) notice(QStringLiteral("(An empty spreadsheet.)"));
        else collected_.append(rows);
        collected_.append(gap(10));
    }

    // The pictures of one document, each on a page of its own; `pictures` holds the bytes of
    // the pages this device has, in order.
    void document(const DocBlock& block, const QList<QByteArray>& pictures, int missing) {
        flush();
        const QString title = block.title.trimmed();
        bool first = true;
        for (const QByteArray& bytes : pictures) {
            // A JPEG drawn as it stands goes in as its own bytes; any other picture upright as
            // the photo's EXIF orientation says, as the page shows it.
            const std::optional<QSize> jpeg = pdf_jpeg::embeddable(bytes);
            std::optional<QImage> decoded;
            if (!jpeg) decoded = decodePictureNow(bytes, PictureBound{});
            if (!jpeg && !decoded) throw std::runtime_error("A page picture of the document could not be read.");
            const QSize pixels = jpeg ? *jpeg : decoded->size();
            newPage();
            QRectF room = page_.marginsRemoved(QMarginsF(pictureMargin, pictureMargin, pictureMargin, pictureMargin));
            if (first && !title.isEmpty()) {
                const TextBox heading = textBox(title, sized(theme_.bold, 11, true), &writer_, room.width());
                painter_.setPen(Qt::black);
                heading.layout->draw(&painter_, room.topLeft());
                room.setTop(room.top() + heading.height + 6);
            }
            first = false;
            const double scale = std::min(room.width() / pixels.width(), room.height() / pixels.height());
            const QSizeF size(pixels.width() * scale, pixels.height() * scale);
            const QRectF target(room.center() - QPointF(size.width() / 2, size.height() / 2), size);
            if (jpeg) {
                painter_.drawImage(target, pdf_jpeg::standIn());
                jpegs_.append(bytes);
            } else {
                painter_.drawImage(target, *decoded);
            }
            ++pages_;
        }
        if (missing > 0)
            notice(QStringLiteral("%1 %2 of \"%3\" could not be loaded (is the internet on?).")
                       .arg(missing)
                       .arg(missing == 1 ? QStringLiteral("page") : QStringLiteral("pages"), title));
    }

    // Puts the collected items on pages of their own, broken where the next slice no longer fits.
    // A slice taller than a page fills the rest of this one and carries on over the next.
    void flush() {
        if (collected_.isEmpty()) return;
        newPage();
        const double top = page_.top() + flowMargin;
        const double bottom = page_.bottom() - flowMargin;
        const double left = page_.left() + flowMargin;
        double y = top;
        for (Slice slice : std::as_const(collected_)) {
            while (y + slice.height > bottom) {
                std::optional<std::pair<Slice, Slice>> parts;
                if (slice.height > bottom - top && slice.cut) parts = slice.cut(bottom - y);
                if (parts) {
                    parts->first.draw(painter_, QPointF(left, y));
                    slice = std::move(parts->second);
                } else if (y == top) {
                    break;  // not one line of it fits a page
                }
                newPage();
                y = top;
            }
            if (slice.draw) slice.draw(painter_, QPointF(left, y));
            y += slice.height;
        }
        collected_.clear();
        ++pages_;
    }

    void finish() {
        flush();
        // A note with nothing to print still gets its (empty) page.
        if (pages_ == 0) newPage();
        painter_.end();
    }

private:
    void newPage() {
        if (!painter_.isActive()) {
            if (!painter_.begin(&writer_)) throw std::runtime_error("The PDF writer did not start.");
            painter_.setRenderHint(QPainter::Antialiasing);
            painter_.setRenderHint(QPainter::SmoothPixmapTransform);
        } else if (!writer_.newPage()) {
            throw std::runtime_error("The PDF writer could not add a page.");
        }
    }

    void heading(const QString& title) {
        const QString trimmed = title.trimmed();
        if (!trimmed.isEmpty()) collected_.append(paragraph(trimmed, sized(theme_.bold, 14, true), &writer_, width_, Qt::black, 0, 6));
    }

    void notice(const QString& words) {
        collected_.append(paragraph(words, sized(theme_.base, 10), &writer_, width_, grey, 0, 0));
    }

    void listLine(const ListItem& item) {
        QFont font = sized(theme_.base, 12);
        font.setStrikeOut(item.done);
        collected_.append(listPart(textBox(item.text, font, &writer_, width_ - 19), item.done, 0));
    }

    // The lines of a list item from `from` on; the tick box stands beside its first line.
    static Slice listPart(const TextBox& words, bool done, int from) {
        const auto drawn = [words, done, from](int to) {
            const bool first = from == 0;
            return Slice{std::max(words.span(from, to), first ? 14.0 : 0.0) + 4,
                         [words, done, from, to, first](QPainter& painter, QPointF at) {
                             if (first) tickBox(painter, at, done);
                             painter.setPen(done ? grey : QColor(Qt::black));
                             words.draw(painter, at + QPointF(19, 0), from, to);
                         },
                         {}};
        };
        Slice slice = drawn(words.lines());
        slice.cut = [words, done, from, drawn](double room) -> std::optional<std::pair<Slice, Slice>> {
            const int to = words.fitting(from, room - 4);
            if (to == from) return std::nullopt;
            return std::pair(drawn(to), listPart(words, done, to));
        };
        return slice;
    }

    static void tickBox(QPainter& painter, QPointF at, bool done) {
        const QRectF box(at + QPointF(0, 3), QSizeF(11, 11));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(boxLine, 1));
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        if (!done) return;
        // The tick's points are in a 9 × 9 area whose y grows upwards.
        const auto point = [&](double x, double y) { return QPointF(box.left() + 1 + x, box.top() + 1 + 9 - y); };
        QPainterPath tick(point(1.5, 4.5));
        tick.lineTo(point(3.8, 1.8));
        tick.lineTo(point(7.8, 7.5));
        painter.setPen(QPen(tickColour, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
    }

    QList<Slice> table(const Sheet& sheet) const;

public:
    // The JPEGs drawn as stand-ins, in order, for pdf_jpeg::withJpegs once the writer is done.
    QList<QByteArray> jpegs_;

private:
    QPdfWriter& writer_;
    const NotePdfTheme& theme_;
    QPainter painter_;
    QRectF page_;
    double width_ = 0;
    QList<Slice> collected_;
    int pages_ = 0;
};

// The used part of the sheet as rows of a table, every cell framed; none without a used cell.
QList<Slice> PdfNote::table(const Sheet& sheet) const {
    int rows = 0;
    int columns = 0;
    for (int row = 0; row < sheet.rowCount(); ++row) {
        for (int column = 0; column < sheet.width(); ++column) {
            if (sheet.raw(row, column).trimmed().isEmpty()) continue;
            rows = row + 1;
            columns = std::max(columns, column + 1);
        }
    }
    if (rows == 0) return {};
    SheetValues values(sheet);
    const QFont font = sized(theme_.base, columns <= 6 ? 10 : 8);
    const QFontMetricsF metrics(font, &writer_);
    QList<QList<CellValue>> shown(rows);
    QList<double> widths(columns, 8);
    QList<double> longestWord(columns, 8);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            shown[row].append(values.at(row, column));
            const QString text = shown[row].last().shown();
            const double whole = metrics.horizontalAdvance(text) + 8 + 1;
            widths[column] = std::max(widths[column], whole);
            double word = whole;
            if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); })) {
                static const QRegularExpression blanks(QStringLiteral("\\s+"));
                word = 0;
                for (const QString& piece : text.split(blanks, Qt::SkipEmptyParts))
                    word = std::max(word, metrics.horizontalAdvance(piece) + 8 + 1);
            }
            longestWord[column] = std::max(longestWord[column], word);
        }
    }
    double total = 0;
    for (double width : std::as_const(widths)) total += width;
    // Columns too wide for the line together keep each at least its longest word (up to an equal
    // share of the line) and share the rest in proportion to what they want beyond that, so a
    // long cell wraps while the short columns beside it stay readable.
    if (total > width_) {
        double least = 0;
        double wanted = 0;
        for (int column = 0; column < columns; ++column) {
            longestWord[column] = std::min({longestWord[column], widths[column], width_ / columns});
            least += longestWord[column];
            wanted += widths[column] - longestWord[column];
        }
        const double spare = width_ - least;
        for (int column = 0; column < columns; ++column)
            widths[column] = longestWord[column] + (wanted > 0 ? (widths[column] - longestWord[column]) * spare / wanted : 0);
    }
    QList<Slice> slices;
    for (int row = 0; row < rows; ++row) {
        auto cells = std::make_shared<TableRow>();
        cells->values = shown[row];
        cells->widths = widths;
        for (int column = 0; column < columns; ++column)
            cells->boxes.append(textBox(shown[row][column].shown(), font, &writer_, std::max(1.0, widths[column] - 8)));
        slices.append(rowPart(cells, QList<int>(columns, 0)));
    }
    return slices;
}

// Each page the document shows, with the bytes of those this device has or can fetch.
struct FetchedDocument {
    QList<QByteArray> pictures;
    int missing = 0;
};

QCoro::Task<FetchedDocument> fetch(const DocBlock block, NoteFiles& files) {
    FetchedDocument fetched;
    for (const QString& page : block.pages) {
        auto loading = files.bytes(DocBlock::shown(page));
        const std::optional<QByteArray> bytes = co_await loading;
        if (bytes) fetched.pictures.append(*bytes);
        else ++fetched.missing;
    }
    co_return fetched;
}

}  // namespace

const NotePdfTheme& NotePdfTheme::shared() {
    static const NotePdfTheme theme = from({QStringLiteral("packages/velto_notes/assets/fonts/"),
                                            QStringLiteral("assets/fonts/")});
    return theme;
}

NotePdfTheme NotePdfTheme::from(const QStringList& folders) {
    NotePdfTheme theme;
    const QString regular = familyOf(folders, QStringLiteral("NotoSans-Regular.ttf"));
    if (regular.isEmpty()) {
        theme.base = QFont(QStringLiteral("Sans Serif"));
        theme.base.setStyleHint(QFont::SansSerif);
        theme.bold = theme.base;
        return theme;
    }
    theme.embedded = true;
    theme.base = QFont(regular);
    theme.base.setStyleStrategy(QFont::NoFontMerging);
    const QString bold = familyOf(folders, QStringLiteral("NotoSans-Bold.ttf"));
    theme.bold = bold.isEmpty() ? theme.base : QFont(bold);
    theme.bold.setStyleStrategy(QFont::NoFontMerging);
    if (bold.isEmpty()) theme.bold.setWeight(QFont::Normal);
    return theme;
}

QCoro::Task<QByteArray> NotePdf::build(QString text, QString title, NoteFiles& files, const NotePdfTheme& theme) {
    const QList<NoteBlock> blocks = NoteDoc::read(text);
    QList<FetchedDocument> documents;
    for (const NoteBlock& block : blocks) {
        if (const auto* doc = std::get_if<DocBlock>(&block)) {
            auto fetching = fetch(*doc, files);
            documents.append(co_await fetching);
        }
    }
    QByteArray bytes;
    QList<QByteArray> jpegs;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        if (!title.isEmpty()) writer.setTitle(title);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        PdfNote note(writer, theme);
        int document = 0;
        for (const NoteBlock& block : blocks) {
            if (const auto* words = std::get_if<TextBlock>(&block)) note.text(words->text);
            else if (const auto* list = std::get_if<ListBlock>(&block)) note.list(*list);
            else if (const auto* sheet = std::get_if<SheetBlock>(&block)) note.sheet(*sheet);
            else if (const auto* doc = std::get_if<DocBlock>(&block)) {
                note.document(*doc, documents[document].pictures, documents[document].missing);
                ++document;
            }
        }
        note.finish();
        jpegs = std::move(note.jpegs_);
    }
    co_return pdf_jpeg::withJpegs(bytes, jpegs);
}

QString NotePdf::fileName(const QString& title) {
    QString name = title;
    for (QChar& character : name) {
        if (character.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(character)) character = QLatin1Char(' ');
    }
    name = name.trimmed();
    if (name.size() > 80) name = name.left(80).trimmed();
    if (name.isEmpty()) name = QStringLiteral("Note");
    return name + QStringLiteral(".pdf");
}

}  // namespace velto

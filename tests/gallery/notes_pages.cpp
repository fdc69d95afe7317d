// The notes' pages: the signature pad (empty and with ink), the document page with pages,
// without pages and read-only, the page menu of a signed page, the place-signature page and
// the two questions that remove things.
#include "gallery.h"
#include "gallery_helpers.h"
#include "notes/src/services/note_files.h"
#include "notes/src/ui/document_page.h"
#include "notes/src/ui/note_page_image.h"
#include "notes/src/ui/place_signature_page.h"
#include "notes/src/ui/sheet_editor.h"
#include "notes/src/ui/signature_pad.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using namespace velto;

namespace {

// A page of a typed letter: a heading and grey lines of text on white.
QByteArray letterPage(const QString& heading) {
    // Draws with fixed sizes and no chance values, so the same heading gives the same letter each
    // time. sampleDocument() relies on this when it draws the "Signatures" page a second time to
    // sign it.
    QImage page(600, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(28);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x22, 0x22, 0x22));
    painter.drawText(QRect(60, 50, 480, 50), Qt::AlignLeft | Qt::AlignVCenter, heading);
    for (int line = 0; line < 22; ++line) {
        const int length = 480 - (line % 4 == 3 ? 180 : (line * 37) % 60);
        painter.fillRect(QRect(60, 130 + line * 26, length, 8), QColor(0xC8, 0xC8, 0xC8));
    }
    painter.fillRect(QRect(360, 720, 180, 2), QColor(0x88, 0x88, 0x88));
    return gallery::imageFileBytes(page);
}

// Two strokes in widget coordinates, used both to render a signature and to play the mouse. The
// first is a wave from x 40 to 200 that also climbs 24 pixels on its way; the second is a zigzag
// of four points.
QList<QPolygonF> sampleStrokes() {
    QPolygonF first;
    for (int i = 0; i <= 40; ++i) first << QPointF(40 + i * 4, 110 + 28 * std::sin(i / 4.0) - i * 0.6);
    QPolygonF second({QPointF(120, 70), QPointF(140, 140), QPointF(170, 90), QPointF(230, 120)});
    return {first, second};
}

QByteArray sampleSignature() { return SignatureInk::render(sampleStrokes(), SignatureInk::inks[0]); }

// A letter of two pages, the second signed.
DocBlock sampleDocument() {
    NoteFiles& files = NoteFiles::instance();
    const QString first = waitForTask(files.add(letterPage("Tenancy agreement"), "image/png"));
    const QString second = waitForTask(files.add(letterPage("Signatures"), "image/png"));
    const QImage page = QImage::fromData(letterPage("Signatures"));
    // The decoder chooses the format of a loaded picture, so it is turned into one that QPainter
    // can surely draw on with transparency.
    QImage signedPage = page.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // The braces end this painter before the page is encoded below.
        QPainter painter(&signedPage);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage signature = QImage::fromData(sampleSignature());
        // The width is fixed to that of the signature rule and the height follows from the
        // picture's shape: a signature of 300 by 100 would be 60 high and end at y 700, just above
        // the rule at 720.
        painter.drawImage(QRectF(360, 640, 180, 180.0 * signature.height() / signature.width()), signature);
    }
    const QString signedRef = waitForTask(files.add(gallery::imageFileBytes(signedPage), "image/png"));
    // The second page holds two references joined by "~": the signed picture first, then the same
    // page without the signature.
    return DocBlock{"Tenancy agreement", {first, signedRef + "~" + second}};
}

void drawInto(QWidget* page) {
    auto* box = page->findChild<SignatureBox*>();
    if (!box) return;
    for (const QPolygonF& stroke : sampleStrokes()) {
        // sendEvent() delivers before it returns, so the event can live on the stack and the ink
        // is in the box when drawInto() ends. The position is given both within the box and on the
        // screen.
        const auto send = [box](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, box->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(box, &event);
        };
        // Each stroke gets its own press and release, which keeps the two apart. The button counts
        // as held through the moves and as let go in the release.
        send(QEvent::MouseButtonPress, stroke.first(), Qt::LeftButton);
        for (const QPointF& point : stroke) send(QEvent::MouseMove, point, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, stroke.last(), Qt::NoButton);
    }
}

// Until every page picture has loaded.
void pictures(QWidget* page) {
    // Only the loading state holds this up, so a page with no pictures passes at once.
    gallery::spinUntil([page] {
        for (NotePageImage* picture : page->findChildren<NotePageImage*>())
            if (picture->state() == NotePageImage::State::loading) return false;
        return true;
    });
}

// Waits for a visible menu tile with this title and then chooses it. The menu need not be inside
// the page, so all top-level windows are searched. The first search only answers yes or no; the
// second finds the tile again and returns at once after choosing, as that may close the menu.
void choose(const QString& title) {
    gallery::spinUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (VeltoMenuTile* tile : top->findChildren<VeltoMenuTile*>())
                if (tile->isVisible() && tile->item().title == title) return true;
        return false;
    });
    for (QWidget* top : QApplication::topLevelWidgets())
        for (VeltoMenuTile* tile : top->findChildren<VeltoMenuTile*>())
            if (tile->isVisible() && tile->item().title == title) {
                tile->choose();
                return;
            }
}

void openPageMenu(QWidget* page, bool thenUnsign) {
    auto* document = qobject_cast<DocumentPage*>(page);
    if (!document) return;
    pictures(page);
    // Pages count from 0, so 1 is the signed second page. The menu is started as a task and not
    // waited for: it stays open until a choice is made, and the choice comes only from choose()
    // below.
    startTask("gallery", document->pageMenu(1));
    if (thenUnsign) choose("Remove signature");
}

void pressRemoveDocument(QWidget* page) {
    pictures(page);
    for (BarAction* action : page->findChildren<BarAction*>())
        if (action->label() == "Remove this document") action->run();
}

QWidget* placing(QWidget* host) {
    // The function that would supply another signature answers with none, so the page keeps the
    // sample one.
    auto* page = new PlaceSignaturePage(letterPage("Signatures"), sampleSignature(),
                                        []() -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; }, host);
    gallery::spinUntil([page] { return page->ready(); });
    return page;
}

// A household budget with sums, a division by zero and the total's formula selected, in an
// editor that keeps the grids it hands on, as the note editor does.
QWidget* budgetSheet(QWidget* host, bool readOnly) {
    auto* page = new QWidget(host);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    // The header is row 1, so the totals are D2 = 850, D3 = 12.50*30 = 375 and D4 = 2.80*44 =
    // 123.20, and D5 adds them up to 1348.20. D6 divides that by the 0 in C6.
    const Sheet budget(QList<QStringList>{{"Item", "Cost", "Times", "Total"},
                                          {"Rent", "850", "1", "=B2*C2"},
                                          {"Food", "12.50", "30", "=B3*C3"},
                                          {"Bus fare", "2.80", "44", "=B4*C4"},
                                          {"All", "", "", "=SUM(D2:D4)"},
                                          {"Per guest", "", "0", "=D5/C6"}});
    auto shown = std::make_shared<SheetEditor*>(nullptr);
    std::function<void()> remove;
    if (!readOnly) remove = [] {};
    // The callback needs the editor that is only now being made, so it holds a shared slot that is
    // filled on the next statement. Until then the slot is null, so the callback must not run
    // during construction.
    auto* editor = new SheetEditor(budget, [shown](const Sheet& next) { (*shown)->setSheet(next); }, readOnly,
                                   std::move(remove), page);
    *shown = editor;
    column->addWidget(editor);
    column->addStretch(1);
    // Rows and columns count from 0, so this is cell D5, the sum over D2 to D4.
    editor->choose(4, 3);
    return page;
}

// Opens the menu of the row or column that crosses at the chosen cell: row 4 is "All" and column 3
// is "Total".
void openSheetMenu(QWidget* page, bool rows) {
    auto* editor = page->findChild<SheetEditor*>();
    if (!editor) return;
    startTask("gallery", rows ? editor->rowMenu(4) : editor->columnMenu(3));
}

// The optional last function of a row runs on the built page. The two signature pads are built
// alike and differ only by drawInto; the document pages that show pictures wait for them there.
[[maybe_unused]] const bool notesPages = gallery::addPages(
    "notes",
    {
        {"signature-pad-empty", [](QWidget* host) { return new SignaturePage(host); }, gallery::windowHeight},
        {"signature-pad-ink", [](QWidget* host) { return new SignaturePage(host); }, gallery::windowHeight, drawInto},
        {"document-pages", [](QWidget* host) { return new DocumentPage(sampleDocument(), false, NoteFiles::instance(), host); },
         gallery::windowHeight, pictures},
        {"document-no-pages",
         [](QWidget* host) { return new DocumentPage(DocBlock{"Receipts", {}}, false, NoteFiles::instance(), host); },
         gallery::windowHeight},
        {"document-read-only",
         [](QWidget* host) { return new DocumentPage(sampleDocument(), true, NoteFiles::instance(), host); },
         gallery::windowHeight, pictures},
        {"document-page-menu-signed",
         [](QWidget* host) { return new DocumentPage(sampleDocument(), false, NoteFiles::instance(), host); },
         gallery::windowHeight, [](QWidget* page) { openPageMenu(page, false); }},
        {"document-remove-signature",
         [](QWidget* host) { return new DocumentPage(sampleDocument(), false, NoteFiles::instance(), host); },
         gallery::windowHeight, [](QWidget* page) { openPageMenu(page, true); }},
        {"document-remove",
         [](QWidget* host) { return new DocumentPage(sampleDocument(), false, NoteFiles::instance(), host); },
         gallery::windowHeight, pressRemoveDocument},
        {"place-signature", placing, gallery::windowHeight},
        {"sheet-editor", [](QWidget* host) { return budgetSheet(host, false); }, gallery::windowHeight},
        {"sheet-row-menu", [](QWidget* host) { return budgetSheet(host, false); }, gallery::windowHeight,
         [](QWidget* page) { openSheetMenu(page, true); }},
        {"sheet-column-menu", [](QWidget* host) { return budgetSheet(host, false); }, gallery::windowHeight,
         [](QWidget* page) { openSheetMenu(page, false); }},
        {"sheet-read-only", [](QWidget* host) { return budgetSheet(host, true); }, gallery::windowHeight},
    });

}  // namespace

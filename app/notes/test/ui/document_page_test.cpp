// The document page over note files in a temporary folder: its page menu, signing and taking a
// signature off, moving and removing pages, scanning pictures in, leaving, and its PDF.
#include "notes/src/ui/document_page.h"

#include "media/src/platform_sharing.h"
#include "media/src/ui/open_file_dialog.h"
#include "media/src/ui/save_file_to_device.h"
#include "notes/src/ui/document_pages.h"
#include "notes/src/ui/note_page_image.h"
#include "notes/src/ui/place_signature_page.h"
#include "notes/src/ui/signature_pad.h"
#include "notes_screen.h"
#include "turned_photo.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

namespace velto {
namespace {

using testing_support::NotesScreen;

// The buffer writes straight into `bytes`, so nothing touches the disk. PNG loses nothing, which
// lets a test compare a decoded pixel with the exact colour it painted.
QByteArray png(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

QByteArray plainPage(QColor colour = Qt::white, QSize size = QSize(200, 300)) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return png(picture);
}

// Gives the standard output alone, whatever the exit code. A program that cannot be started gives
// an empty text, so a caller notices through the text or file it looks for next, not here.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// False also when qpdf cannot be started or runs longer than 30 seconds, as waitForFinished gives
// false for both. qpdf ends with a code other than 0 for mere warnings too, so a PDF that passes
// has neither errors nor warnings.
bool qpdfPasses(const QString& path) {
    QProcess check;
    check.start("qpdf", {"--check", path});
    return check.waitForFinished(30000) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
}

struct DocumentScreen : NotesScreen {
    // Replaced by each open. `done` turns true once that page has closed, and `value` stays empty
    // when the page was left without a change.
    std::shared_ptr<testing_support::Answer<DocBlock>> answer;

    // With a signature remembered, the sign rows lead straight to the placing page, with no
    // drawing first. The stroke is a flat V, 80 wide and 10 high.
    DocumentScreen() {
        DocumentPage::rememberedSignature() =
            SignatureInk::render({QPolygonF({QPointF(0, 0), QPointF(40, 10), QPointF(80, 0)})}, Qt::black);
    }
    // The signature and the hooks are static and outlive the fixture. The choosers and the share
    // backend hold variables of a test body by reference, so one left in place would write into
    // dead variables when a later test saves or shares.
    ~DocumentScreen() override {
        DocumentPage::rememberedSignature().reset();
        OpenFileDialog::hooks.severalChooser = {};
        SaveFileDialog::hooks.chooser = {};
        ShareSheet::hooks.backend = {};
    }
    // The outcome of the wait is not checked here: a page that does not appear gives null, which a
    // test can assert on. The window owns the page, so the pointer is good only until the page
    // closes.
    DocumentPage* open(const DocBlock& block, bool readOnly = false) {
        answer = start(DocumentPage::open(home, block, readOnly, files));
        settle([&] { return shown<DocumentPage>() != nullptr; });
        return shown<DocumentPage>();
    }
    DocBlock threePages() {
        return DocBlock{"Lease", {add(plainPage(Qt::red)), add(plainPage(Qt::green)), add(plainPage(Qt::blue))}};
    }
    // Counts from 0, while the page's own texts count from 1: menu(2) opens the menu of "Page 3".
    // The task is started and not waited for, since the menu stays open until a row is chosen or
    // Escape is pressed.
    void menu(int index) {
        startTask("test", shown<DocumentPage>()->pageMenu(index));
        settle([&] { return shown<VeltoMenuSheet>() != nullptr; });
    }
    // Hidden tiles are passed over, so that a sheet which is closed but not yet deleted cannot
    // lend its row. Null when no visible row has the title.
    VeltoMenuTile* row(const QString& title) const {
        for (VeltoMenuTile* tile : window.findChildren<VeltoMenuTile*>())
            if (tile->isVisible() && tile->item().title == title) return tile;
        return nullptr;
    }
    // Calls the tile itself instead of clicking on the window, and does not look at whether the
    // row is enabled. False for a missing row, so that a test fails there and does not use a null
    // tile.
    bool choose(const QString& title) {
        VeltoMenuTile* tile = row(title);
        if (!tile) return false;
        tile->choose();
        return true;
    }
    // Signs the first page with the remembered signature, as placed at first. The signed
    // picture is encoded off the UI loop in real time, while the wait counts virtual time in
    // steps of a real moment each: a large scan on a busy machine needs a longer wait.
    void signFirst(DocumentPage* page, const QString& rowTitle,
                   std::chrono::milliseconds within = std::chrono::seconds(20)) {
        // A signed page gets a new reference, so a difference from this one tells that the signing
        // has ended. That holds for signing again too, where the signed half changes and the
        // unsigned half stays.
        const QString before = page->now().pages[0];
        menu(0);
        ASSERT_TRUE(choose(rowTitle));
        // The placing page can be on the screen before its picture is, so Sign is pressed only
        // once it says it is ready. A failed assertion here ends this helper alone; the test that
        // called it goes on.
        ASSERT_TRUE(settle([&] { return shown<PlaceSignaturePage>() && shown<PlaceSignaturePage>()->ready(); }));
        ASSERT_TRUE(probe.click("Sign", QAccessible::Button));
        ASSERT_TRUE(settle([&] { return page->now().pages[0] != before; }, within));
    }
    bool leave() {
        probe.press(Qt::Key_Escape);
        return settle([&] { return answer->done; });
    }
};

TEST_F(DocumentScreen, SigningAgainReplacesTheSignedPictureAndRemovingTheSignatureGoesBack) {
    const DocBlock block = threePages();
    const QString first = block.pages[0];
    DocumentPage* page = open(block);
    ASSERT_TRUE(page);
    EXPECT_TRUE(probe.find("Page 1 of 3"));

    signFirst(page, "Sign this page");
    const QString signedOnce = page->now().pages[0];
    // The reference of a signed page still leads to the picture it was made from, which is what
    // taking the signature off relies on.
    EXPECT_EQ(DocBlock::unsignedPage(signedOnce), first);
    EXPECT_TRUE(NotificationBar::showing("Page 1 signed."));
    const QImage signedPicture = QImage::fromData(*bytesOf(DocBlock::shown(signedOnce)));
    EXPECT_EQ(signedPicture.size(), QSize(200, 300));
    // The signature lies at 0.7 across and 0.85 down, 0.3 of the width across.
    EXPECT_NE(signedPicture.pixelColor(140, 255).rgb(), QColor(Qt::red).rgb());
    // The mark is 60 pixels wide (0.3 × 200) and sits at 140 across and 255 down, so the point 20,
    // 20 lies well clear of it and must keep the page's exact red.
    EXPECT_EQ(signedPicture.pixelColor(20, 20).rgb(), QColor(Qt::red).rgb());
    EXPECT_TRUE(probe.find("Page 1 of 3, signed"));

    signFirst(page, "Sign this page again");
    const QString signedTwice = page->now().pages[0];
    // The second signing starts from the unsigned picture, not from the signed one. Otherwise
    // signatures would pile up and `first` could no longer be reached.
    EXPECT_EQ(DocBlock::unsignedPage(signedTwice), first);
    EXPECT_FALSE(bytesOf(DocBlock::shown(signedOnce))) << "the earlier signed picture is gone";

    menu(0);
    ASSERT_TRUE(choose("Remove signature"));
    ASSERT_TRUE(settle([&] { return probe.shows("Remove the signature from page 1?"); }));
    ASSERT_TRUE(probe.click("Remove signature", QAccessible::Button));
    ASSERT_TRUE(settle([&] { return page->now().pages[0] == first; }));
    EXPECT_FALSE(bytesOf(DocBlock::shown(signedTwice)));
    EXPECT_TRUE(bytesOf(first));
    EXPECT_TRUE(NotificationBar::showing("Signature removed from page 1."));

    ASSERT_TRUE(leave());
    // A block comes back although its pages equal those the page was opened with: signing and
    // taking the signature off count as a change, unlike a visit where nothing was done.
    ASSERT_TRUE(answer->value);
    EXPECT_EQ(answer->value->pages, block.pages);
}

TEST_F(DocumentScreen, MovingIsOfferedOnlyWhereThereIsRoomAndRemovingAPageTakesBothPictures) {
    DocBlock block = threePages();
    const QString signedPicture = add(plainPage(Qt::black));
    // A signed page is written as the signed picture, "~" and the unsigned one, so this makes page
    // 3 signed without going through the placing page.
    block.pages[2] = signedPicture + "~" + block.pages[2];
    DocumentPage* page = open(block);
    struct Case {
        int index;
        bool up;
        bool down;
    };
    for (const Case& c : {Case{0, false, true}, Case{1, true, true}, Case{2, true, false}}) {
        SCOPED_TRACE(c.index);
        menu(c.index);
        // Both rows are there on every page and are merely disabled where there is no room. The
        // first of the three pages cannot go up and the last cannot go down.
        EXPECT_EQ(row("Move up")->item().enabled, c.up);
        EXPECT_EQ(row("Move down")->item().enabled, c.down);
        probe.press(Qt::Key_Escape);
        // Without this wait the next menu() could find the old sheet still showing, return at
        // once, and the rows of the page before would be checked.
        settle([&] { return shown<VeltoMenuSheet>() == nullptr; });
    }
    menu(0);
    ASSERT_TRUE(choose("Move down"));
    ASSERT_TRUE(settle([&] { return page->now().pages[0] == block.pages[1]; }));
    // Moving down swaps the page with its neighbour: red, green, blue becomes green, red, blue.
    // Page 3 keeps its place, so menu(2) below still opens the signed one.
    EXPECT_EQ(page->now().pages[1], block.pages[0]);

    menu(2);
    EXPECT_TRUE(probe.shows("Page 3 (signed)"));
    ASSERT_TRUE(choose("Remove this page"));
    ASSERT_TRUE(settle([&] { return page->now().pages.size() == 2; }));
    // Both files go as soon as the page is removed, before the document page is left.
    for (const QString& reference : DocBlock::filesOf(block.pages[2])) EXPECT_FALSE(bytesOf(reference));
}

TEST_F(DocumentScreen, LeavingUnchangedGivesNothingAndRemovingTheDocumentGivesABlockWithoutPages) {
    const DocBlock block = threePages();
    open(block);
    ASSERT_TRUE(leave());
    EXPECT_FALSE(answer->value);

    open(block);
    ASSERT_TRUE(probe.click("Remove this document"));
    ASSERT_TRUE(settle([&] { return probe.shows("Remove this document from the note?"); }));
    ASSERT_TRUE(probe.click("Remove", QAccessible::Button));
    ASSERT_TRUE(settle([&] { return answer->done; }));
    ASSERT_TRUE(answer->value);
    // The title stays while the list of pages is empty. That tells a removed document apart from
    // an unchanged one, for which no block comes back at all.
    EXPECT_EQ(answer->value->title, "Lease");
    EXPECT_TRUE(answer->value->pages.isEmpty());
    for (const QString& reference : block.pages) EXPECT_FALSE(bytesOf(reference));
}

TEST_F(DocumentScreen, ScanningAddsPicturesTypedByTheirFirstByteAndAPictureOverTheLimitAddsNone) {
    const QString small = dir.filePath("small.jpg");
    const QString tiny = dir.filePath("tiny.png");
    const QString huge = dir.filePath("huge.jpg");
    {
        QFile file(small);
        file.open(QIODevice::WriteOnly);
        // PNG bytes under a .jpg name: the type expected below is image/png, so it must come from
        // the bytes and not from the name.
        file.write(plainPage());
    }
    {
        QFile file(tiny);
        file.open(QIODevice::WriteOnly);
        // Three bytes begin a PNG signature but do not complete it. The type expected below is
        // image/jpeg in spite of the .png name.
        file.write("\x89PN");
    }
    {
        QFile file(huge);
        file.open(QIODevice::WriteOnly);
        // Setting the length is enough: one byte over the limit, with nothing written.
        file.resize(NoteFiles::maxBytes + 1);
    }
    QStringList picked;
    // Reads `picked` by reference each time it is called, so the test changes the choice between
    // two scans without setting the hook again.
    OpenFileDialog::hooks.severalChooser = [&](FileTypeGroup types, QString) -> QCoro::Task<std::optional<QStringList>> {
        EXPECT_EQ(types.label, "Pictures of pages");
        co_return picked;
    };
    DocumentPage* page = open(DocBlock{"Scans", {}});
    ASSERT_TRUE(probe.find("Scan pages", QAccessible::Button));

    // The good picture comes before the one over the limit, so that a scan which stored its
    // pictures one by one and then stopped would leave a file behind. A scan adds all its pictures
    // or none.
    picked = {small, huge};
    ASSERT_TRUE(probe.click("Scan pages", QAccessible::Button));
    ASSERT_TRUE(settle([&] { return NotificationBar::showing("Could not scan: A page may be at most 15 MB."); }));
    EXPECT_TRUE(page->now().pages.isEmpty());
    EXPECT_TRUE(QDir(dir.filePath("notes_files")).entryList(QDir::Files).isEmpty()) << "the small one went too";

    picked = {small, tiny};
    ASSERT_TRUE(probe.click("Scan pages", QAccessible::Button));
    ASSERT_TRUE(settle([&] { return page->now().pages.size() == 2; }));
    // The types of all files are kept in one JSON text, by file id, so each check looks for the id
    // followed by its type. The pages keep the order in which they were picked.
    const QString types = *prefs.getText(NoteFiles::typesKey);
    EXPECT_TRUE(types.contains(NoteFiles::parse(page->now().pages[0]).first + "\":\"image/png\""));
    EXPECT_TRUE(types.contains(NoteFiles::parse(page->now().pages[1]).first + "\":\"image/jpeg\""));
}

TEST_F(DocumentScreen, ALargeScanIsSignedWithinTheLimit) {
    // A scan of 2400 × 2400 of noise as JPEG fits; a PNG of the same pixels would not.
    QImage scan(2400, 2400, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < scan.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(scan.scanLine(y));
        // RGB32 holds one pixel in 32 bits, the top byte being 0xff, so a row can be filled as
        // whole numbers. The 24 random bits hardly compress: 2400 × 2400 × 3 is 17,280,000 bytes,
        // more than the 15 MB a page may have.
        for (int x = 0; x < scan.width(); ++x) line[x] = 0xff000000u | (random->generate() & 0xffffffu);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    scan.save(&buffer, "JPEG", 80);
    ASSERT_LE(bytes.size(), NoteFiles::maxBytes);
    // Without this the test would prove nothing: if the PNG fitted as well, signing could ignore
    // the limit and still pass.
    ASSERT_GT(png(scan).size(), NoteFiles::maxBytes);
    DocumentPage* page = open(DocBlock{"Scan", {add(bytes)}});
    signFirst(page, "Sign this page", std::chrono::minutes(3));
    const std::optional<QByteArray> signedPage = bytesOf(DocBlock::shown(page->now().pages[0]));
    ASSERT_TRUE(signedPage);
    EXPECT_LE(signedPage->size(), NoteFiles::maxBytes);
    EXPECT_EQ(document_pages::typeOf(*signedPage), "image/jpeg");
    // The limit is met through the encoding, not by shrinking the page: all 2400 × 2400 pixels are
    // still there.
    EXPECT_EQ(QImage::fromData(*signedPage).size(), QSize(2400, 2400));
}

TEST(DocumentFileName, TitlesBecomeFileNames) {
    struct Case {
        QString title;
        QString name;
    };
    // Each character that cannot stand in a file name, and each tab or line break, becomes one
    // space; then the ends are trimmed. When nothing is left, as for "  \t<>  ", the name is
    // "Document". Letters and signs beyond ASCII stay.
    const QList<Case> cases = {
        {"Lease 2024", "Lease 2024.pdf"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a b c d e f g h i j.pdf"},
        {"  \t<>  ", "Document.pdf"},
        {"", "Document.pdf"},
        {QString("Tab\tand\nline"), "Tab and line.pdf"},
        {"Résumé ✓", "Résumé ✓.pdf"},
    };
    for (const Case& c : cases) EXPECT_EQ(document_pages::fileName(c.title), c.name) << c.title.toStdString();
}

TEST_F(DocumentScreen, SavingThePdfGivesOneA4PagePerPictureHereAndSharingSaysWhyItCannot) {
    QImage halves(100, 200, QImage::Format_RGB32);
    halves.fill(Qt::red);
    for (int y = 100; y < 200; ++y)
        for (int x = 0; x < 100; ++x) halves.setPixelColor(x, y, Qt::blue);
    // The second reference names no stored file. Such a page is left out of the PDF, so three
    // pages give two. The colon in the title is there to tell the file name from the PDF's own
    // title.
    const DocBlock block{"Lease: signed", {add(png(halves)), "abcdefghij0123456789:nokeyhere", add(plainPage(Qt::green))}};
    const QString target = dir.filePath("out.pdf");
    QString suggested;
    SaveFileDialog::hooks.chooser = [&](QString name) -> QCoro::Task<std::optional<QString>> {
        suggested = name;
        co_return target;
    };
    DocumentPage* page = open(block, true);
    EXPECT_TRUE(probe.shows("Shared with you to view: share or save it as a PDF."));
    EXPECT_FALSE(probe.find("Rename"));
    ASSERT_TRUE(probe.click("Save as a PDF"));
    ASSERT_TRUE(settle([&] { return NotificationBar::showing("Saved."); }, std::chrono::seconds(20)));
    // The colon becomes a space beside the one already there, and the two are not drawn together.
    // The title inside the PDF keeps its colon.
    EXPECT_EQ(suggested, "Lease  signed.pdf");
    EXPECT_FALSE(page->busy());

    EXPECT_TRUE(qpdfPasses(target));
    const QString info = run("pdfinfo", {target});
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Lease: signed"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << "the missing page is left out";
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 842(\\.\\d+)? pts \\(A4\\)")));
    const QStringList images = run("pdfimages", {"-list", target}).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(images.size(), 2 + 2) << "two header lines and one line per picture";

    // Scaled to the page's height (4.21 times) and centred across.
    run("pdftoppm", {"-r", "72", "-f", "1", "-l", "1", "-png", target, dir.filePath("first")});
    // pdftoppm adds the page number to the name, with as many digits as the page count needs, so
    // the file is found by its beginning.
    const QStringList rendered = QDir(dir.path()).entryList({"first*.png"});
    ASSERT_EQ(rendered.size(), 1);
    const QImage first(dir.filePath(rendered.first()));
    const auto near = [](QColor seen, QColor wanted) {
        return std::abs(seen.red() - wanted.red()) < 40 && std::abs(seen.green() - wanted.green()) < 40 &&
               std::abs(seen.blue() - wanted.blue()) < 40;
    };
    // At 72 dots per inch a pixel is a point, so the page is 595 × 842. The picture is 100 × 4.21
    // = 421 wide, which leaves (595 − 421) / 2 = 87 white on either side: 40 across is margin, 297
    // the middle. Red meets blue at 421 down.
    EXPECT_TRUE(near(first.pixelColor(297, 200), Qt::red));
    EXPECT_TRUE(near(first.pixelColor(297, 640), Qt::blue));
    EXPECT_TRUE(near(first.pixelColor(40, 420), Qt::white));

    ASSERT_TRUE(probe.click("Share as a PDF"));
    ASSERT_TRUE(settle([&] {
        // The PDF was made: the share's own reason, not a failed make.
        return NotificationBar::showing(ShareSheet::unavailable);
    }, std::chrono::seconds(20)));

    std::vector<SharedFile> shared;
    QString subject;
    ShareSheet::hooks.backend = [&](std::vector<SharedFile> files, QString text) -> QCoro::Task<> {
        shared = files;
        subject = text;
        co_return;
    };
    // The banner can come while the page is still busy with the first share, so the second waits
    // until that has ended.
    ASSERT_TRUE(settle([&] { return !page->busy(); }));
    ASSERT_TRUE(probe.click("Share as a PDF"));
    ASSERT_TRUE(settle([&] { return !shared.empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(QFileInfo(shared.front().path).fileName(), "Lease  signed.pdf");
    EXPECT_EQ(shared.front().mime, "application/pdf");
    EXPECT_EQ(subject, "Lease: signed");
}

TEST_F(DocumentScreen, PhonePhotosShowAndPrintUpright) {
    open(DocBlock{"Photo", {add(testing_support::turnedPhoto(), "image/jpeg")}});
    NotePageImage* view = nullptr;
    ASSERT_TRUE(settle([&] {
        view = shown<NotePageImage>();
        return view && view->state() == NotePageImage::State::shown;
    }));
    // Red lies above blue once the photo is upright, and the picture is twice as high as wide.
    // Unturned it would be 200 × 100.
    EXPECT_EQ(view->picture().size(), QSize(100, 200));
    const QImage seen = view->grab().toImage();
    // Sampled at a quarter and three quarters of the height, far from the middle where the colours
    // meet. JPEG does not keep colours exactly, hence limits and not equality.
    const QColor top = seen.pixelColor(seen.width() / 2, seen.height() / 4);
    const QColor bottom = seen.pixelColor(seen.width() / 2, seen.height() * 3 / 4);
    EXPECT_TRUE(top.red() > 200 && top.blue() < 80) << top.name().toStdString();
    EXPECT_TRUE(bottom.blue() > 200 && bottom.red() < 80) << bottom.name().toStdString();

    const QString target = dir.filePath("photo.pdf");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document_pages::pdf("Photo", {testing_support::turnedPhoto()}));
    file.close();
    EXPECT_TRUE(qpdfPasses(target));
    run("pdftoppm", {"-r", "72", "-singlefile", "-png", target, dir.filePath("photo")});
    const QImage printed(dir.filePath("photo.png"));
    ASSERT_FALSE(printed.isNull());
    // The upright photo has the shape of the two-coloured picture in the test above, 100 × 200, so
    // it fills the page alike and the same two points are read.
    EXPECT_TRUE(printed.pixelColor(297, 200).red() > 200 && printed.pixelColor(297, 200).blue() < 80);
    EXPECT_TRUE(printed.pixelColor(297, 640).blue() > 200 && printed.pixelColor(297, 640).red() < 80);
}

TEST_F(DocumentScreen, APagePictureThatDoesNotDecodeFailsThePdf) {
    // The second page has a file, but its bytes are no picture. Unlike a page whose file is
    // missing, which is left out, this one stops the whole PDF, and nothing is written to the
    // target.
    const DocBlock block{"Lease", {add(plainPage(Qt::red)), add("not a picture at all", "image/jpeg"), add(plainPage(Qt::blue))}};
    const QString target = dir.filePath("broken.pdf");
    SaveFileDialog::hooks.chooser = [&](QString) -> QCoro::Task<std::optional<QString>> { co_return target; };
    DocumentPage* page = open(block);
    ASSERT_TRUE(probe.click("Save as a PDF"));
    EXPECT_TRUE(settle([&] {
        return NotificationBar::showing("Could not make the PDF: A page picture of the document could not be read.");
    }, std::chrono::seconds(20)));
    EXPECT_TRUE(settle([&] { return !page->busy(); }));
    EXPECT_FALSE(QFile::exists(target));
}

}  // namespace
}  // namespace velto

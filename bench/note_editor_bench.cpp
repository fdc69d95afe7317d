// Measures the note editor's edit list and the notes page against floors measured in the same run,
// and prints each as a ratio: the edit list read from a note and written back (a 500,000-character
// text; a full 26 × 999 sheet) against NoteDoc reading and writing the same blocks alone, with one
// frame (16 ms) as the goal, as both run on every keep and every change from elsewhere; the notes
// page making and painting its rows for 1,000 notes against a plain list view of their titles and
// previews to its first frame; and the page's redraw when one of the 1,000 notes is saved (as it is
// on every keep while its editor is open), to the shown page's next frame, against saving it with no
// page up and painting the page unchanged. Run by hand:
// `build/bench/note_editor_bench`.
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "bench_support.h"
#include "notes/src/models/note_doc.h"
#include "notes/src/services/note_files.h"
#include "notes/src/services/notes.h"
#include "notes/src/ui/note_edits.h"
#include "notes/src/ui/notes_page.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "toolkit_core/src/tasks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

using namespace velto;

namespace {

QString longText() {
    QString text;
    for (int line = 0; text.size() < 500000; ++line)
        text += QStringLiteral("Line %1 of a long note, with words enough to wrap once or twice.\n").arg(line);
    return text.left(500000);
}

QString fullSheet() {
    QList<QStringList> cells;
    for (int row = 0; row < 999; ++row) {
        QStringList line;
        for (int column = 0; column < 26; ++column) line.append(QString::number(row * 26 + column));
        cells.append(line);
    }
    return NoteDoc::write({SheetBlock{Sheet(cells), QStringLiteral("Numbers")}});
}

std::map<std::string, double> millis;

template <typename Step>
void timed(benchmark::State& state, const std::string& name, Step step) {
    millis[name] = meanPassSeconds(state, step) * 1e3;
}

void editList(benchmark::State& state, const QString& text, const std::string& name) {
    timed(state, name, [&] {
        const Edits edits = editsOf(text);
        benchmark::DoNotOptimize(textOf(edits).size());
    });
}
void docAlone(benchmark::State& state, const QString& text, const std::string& name) {
    timed(state, name, [&] { benchmark::DoNotOptimize(NoteDoc::write(NoteDoc::read(text)).size()); });
}
void longEdits(benchmark::State& state) { editList(state, longText(), "long edits"); }
void longDoc(benchmark::State& state) { docAlone(state, longText(), "long doc"); }
void sheetEdits(benchmark::State& state) { editList(state, fullSheet(), "sheet edits"); }
void sheetDoc(benchmark::State& state) { docAlone(state, fullSheet(), "sheet doc"); }
BENCHMARK(longEdits)->Unit(benchmark::kMillisecond);
BENCHMARK(longDoc)->Unit(benchmark::kMillisecond);
BENCHMARK(sheetEdits)->Unit(benchmark::kMillisecond);
BENCHMARK(sheetDoc)->Unit(benchmark::kMillisecond);

struct ThousandNotes {
    QTemporaryDir dir;
    Preferences prefs{QDir(dir.path()).filePath("preferences.json")};
    MemorySecureStore secure;
    std::unique_ptr<NoteFiles> files;
    std::unique_ptr<Notes> notes;
    std::unique_ptr<VeltoAccount> account;
    AppLifecycle lifecycle;

    ThousandNotes() {
        NoteFilesSetup fileSetup;
        fileSetup.prefs = &prefs;
        fileSetup.folder = QDir(dir.path()).filePath("files");
        fileSetup.api = std::make_shared<ApiClient>(SharedHttp::client(), "http://127.0.0.1:9", NoteFiles::serviceTimeout);
        fileSetup.account = [] { return std::optional<DeviceAccount>(); };
        files = std::make_unique<NoteFiles>(fileSetup);
        NotesSetup setup;
        setup.prefs = &prefs;
        setup.textsFolder = QDir(dir.path()).filePath("texts");
        setup.api = std::make_shared<ApiClient>(SharedHttp::client(), "http://127.0.0.1:9", Notes::serviceTimeout);
        setup.files = files.get();
        notes = std::make_unique<Notes>(std::move(setup));
        waitForTask(notes->load());
        for (int i = 0; i < 1000; ++i)
            notes->write(notes->create().id, QStringLiteral("Note %1\n- [ ] milk\n- [x] bread\nmore words").arg(i));
        account = std::make_unique<VeltoAccount>(
            prefs, secure, std::make_unique<ApiClient>(SharedHttp::client(), "http://127.0.0.1:9", std::chrono::seconds(10)));
    }
};

void pageRows(benchmark::State& state) {
    ThousandNotes setup;
    timed(state, "rows", [&] {
        QElapsedTimer started;
        started.start();
        NotesPage page(*setup.notes, *setup.account, *setup.files, setup.lifecycle);
        page.resize(420, 900);
        paintedAfter(page, started);
    });
}
BENCHMARK(pageRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// The save, the loop's turn and the shown page's next frame.
void pageRedrawOnASave(benchmark::State& state) {
    ThousandNotes setup;
    NotesPage page(*setup.notes, *setup.account, *setup.files, setup.lifecycle);
    page.resize(420, 900);
    page.show();
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    page.render(&frame);
    const QString id = setup.notes->all().front().id;
    int edits = 0;
    timed(state, "redraw", [&] {
        setup.notes->write(id, QStringLiteral("Edited %1\n- [ ] milk").arg(++edits));
        QCoreApplication::processEvents();
        page.render(&frame);
    });
}
BENCHMARK(pageRedrawOnASave)->Unit(benchmark::kMillisecond)->Iterations(20);

// The floor: the same save with no page up, and a frame of the shown page with nothing changed.
void saveAlone(benchmark::State& state) {
    ThousandNotes setup;
    const QString id = setup.notes->all().front().id;
    int edits = 0;
    timed(state, "save", [&] { setup.notes->write(id, QStringLiteral("Edited %1\n- [ ] milk").arg(++edits)); });
}
void paintAlone(benchmark::State& state) {
    ThousandNotes setup;
    NotesPage page(*setup.notes, *setup.account, *setup.files, setup.lifecycle);
    page.resize(420, 900);
    page.show();
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    page.render(&frame);
    timed(state, "paint", [&] { page.render(&frame); });
}
BENCHMARK(paintAlone)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(saveAlone)->Unit(benchmark::kMillisecond)->Iterations(20);

// The rows' floor: the notes' titles and previews in a plain list view of one-height rows, to its
// first frame.
void titlesAlone(benchmark::State& state) {
    ThousandNotes setup;
    timed(state, "titles", [&] {
        QStringList rows;
        for (const Note& note : setup.notes->all()) rows.append(note.title() + QLatin1Char('\n') + note.preview());
        plainListToFirstFrame(rows);
    });
}
BENCHMARK(titlesAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    return velto::runWidgetBenchmarks(argc, argv, [] {
        std::printf("\n");
        printAgainstFloor("the edit list of a 500,000-character note", "edit list", millis["long edits"], "NoteDoc alone",
                          millis["long doc"], 16, "ms");
        printAgainstFloor("the edit list of a full sheet", "edit list", millis["sheet edits"], "NoteDoc alone",
                          millis["sheet doc"], 16, "ms");
        std::printf("the notes page's rows for 1,000 notes, to the first frame:\n");
        printRatio("the notes page", millis["rows"] / 1e3, "a plain list of their titles and previews", millis["titles"] / 1e3);
        printAgainstFloor("a save of one of 1,000 notes with the notes page up", "save and redraw", millis["redraw"],
                          "the save alone and a frame of the page", millis["save"] + millis["paint"], 16, "ms");
    });
}

// Measures the shared-note card and the note editor's redraw against floors measured in the same
// run, and prints each as a ratio: NoteShareCard::forText over a long chat history (it runs for
// every line the conversation builds) against one plain substring search per line; and the
// editor's redraw on a store notice for a note of many lists and a full sheet, to the shown
// page's next painted frame, against painting the same page with no notice (and, as a control,
// against building the page's widgets once).
// Run by hand: `build/bench/note_share_bench`.
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "bench_support.h"
#include "notes/src/models/note_doc.h"
#include "notes/src/services/note_files.h"
#include "notes/src/services/notes.h"
#include "notes/src/ui/note_editor_page.h"
#include "notes/src/ui/note_share_card.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

using namespace velto;

namespace {

std::map<std::string, double> millis;

template <typename Step>
void timed(benchmark::State& state, const std::string& name, Step step) {
    millis[name] = meanPassSeconds(state, step) * 1e3;
}

// 20,000 chat lines, one in a hundred telling of a shared note.
const QStringList& history() {
    static const QStringList lines = [] {
        QStringList made;
        for (int i = 0; i < 20000; ++i)
            made.append(i % 100 == 0 ? NoteShareCard::message(7, "edit", QStringLiteral("note%1").arg(i), "Plans")
                                     : QStringLiteral("Line %1 of a long chat, about the weekend and the weather.").arg(i));
        return made;
    }();
    return lines;
}

void cards(benchmark::State& state) {
    timed(state, "cards", [] {
        int found = 0;
        for (const QString& line : history()) found += NoteShareCard::forText(line) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    });
}
void searches(benchmark::State& state) {
    timed(state, "search", [] {
        int found = 0;
        for (const QString& line : history()) found += line.contains(QStringLiteral("velto-note:")) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    });
}
BENCHMARK(cards)->Unit(benchmark::kMillisecond);
BENCHMARK(searches)->Unit(benchmark::kMillisecond);

struct BigNote {
    QTemporaryDir dir;
    Preferences prefs{QDir(dir.path()).filePath("preferences.json")};
    std::unique_ptr<NoteFiles> files;
    std::unique_ptr<Notes> notes;
    QString id;

    BigNote() {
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
        QList<NoteBlock> blocks;
        for (int list = 0; list < 40; ++list) {
            QList<ListItem> items;
            for (int line = 0; line < 10; ++line) items.append(ListItem{QStringLiteral("Item %1").arg(line), line % 3 == 0});
            blocks.append(ListBlock{items, QStringLiteral("List %1").arg(list)});
        }
        QList<QStringList> cells;
        for (int row = 0; row < 999; ++row) {
            QStringList line;
            for (int column = 0; column < 26; ++column) line.append(QString::number(row * 26 + column));
            cells.append(line);
        }
        blocks.append(SheetBlock{Sheet(cells), QStringLiteral("Numbers")});
        id = notes->create().id;
        notes->write(id, NoteDoc::write(blocks));
    }
};

// The page shown at a phone's size; each frame is the page laid out and painted.
struct ShownPage {
    NoteEditorPage page;
    QImage frame{420, 900, QImage::Format_ARGB32_Premultiplied};
    ShownPage(BigNote& note) : page(note.id, std::nullopt, *note.notes, *note.files) {
        page.resize(420, 900);
        page.show();
        QCoreApplication::processEvents();
        page.render(&frame);
    }
    void paint() { page.render(&frame); }
};

void redraw(benchmark::State& state) {
    BigNote note;
    ShownPage shown(note);
    timed(state, "redraw", [&] {
        // A notice that changes nothing of the text: the info line and the lock follow it, and
        // the page's next frame shows them.
        emit note.notes->changed();
        QCoreApplication::processEvents();
        shown.paint();
    });
}
// The floor: the same shown page painted with no notice before it.
void paintAlone(benchmark::State& state) {
    BigNote note;
    ShownPage shown(note);
    timed(state, "paint", [&] { shown.paint(); });
}
void buildOnce(benchmark::State& state) {
    BigNote note;
    timed(state, "build", [&] {
        NoteEditorPage page(note.id, std::nullopt, *note.notes, *note.files);
        benchmark::DoNotOptimize(&page);
    });
}
BENCHMARK(redraw)->Unit(benchmark::kMillisecond);
BENCHMARK(paintAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(buildOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    return velto::runWidgetBenchmarks(argc, argv, [] {
        std::printf("\nthe note card over 20,000 chat lines:\n");
        printRatio("forText", millis["cards"] / 1e3, "one substring search per line", millis["search"] / 1e3);
        std::printf("the editor on 40 lists and a full sheet:\n");
        printRatio("redraw on a notice", millis["redraw"] / 1e3, "painting the shown page alone", millis["paint"] / 1e3);
        printRatio("redraw on a notice", millis["redraw"] / 1e3, "building the page once (a control)", millis["build"] / 1e3);
    });
}

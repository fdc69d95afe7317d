// The contacts-by-area-code card over 20,000 contacts: redrawn after a tile opens (the same list,
// so the geography is kept) and after a keystroke that changes the list, each against one
// ContactGeography::of over the same contacts in the same run.
// Run by hand: `build/bench/contact_geography_bench`.
#include "bench_support.h"
#include "device/src/contact_geography.h"
#include "device_contacts/src/ui/contacts_by_area_code.h"
#include "ui/src/controls/tap_band.h"
#include "ui/src/controls/velto_folds.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>

using namespace velto;

namespace {

constexpr int kContacts = 20000;
// Contact i takes the code at i % 10, so each code gets 2,000 of the 20,000 contacts.
const QStringList kAreaCodes = {"212", "347", "215", "310", "416", "604", "305", "617", "206", "512"};

// The seven digits repeat after 9,999 contacts, but the area code has moved on by then, so no
// number occurs twice: contact 0 gets +12125550000 and contact 9999 gets +15125550000.
QList<ContactEntry> contacts(int count) {
    QList<ContactEntry> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(ContactEntry{QStringLiteral("c%1").arg(i), QStringLiteral("Person %1").arg(i),
                                 {QStringLiteral("+1%1%2").arg(kAreaCodes[i % kAreaCodes.size()]).arg(5550000 + i % 9999)},
                                 std::nullopt, std::nullopt});
    return list;
}

// A press and release in the middle of the first shown tile named `name`.
void tap(QWidget* root, const QString& name) {
    // isVisible() holds only once the root is shown, so callers show the card first. With no match
    // nothing is sent or reported, and the benchmark would time a redraw without a tap.
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (dynamic_cast<TapBand*>(widget) && widget->accessibleName() == name && widget->isVisible()) {
            const QPointF middle = QRectF(widget->rect()).center();
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                // The buttons argument is the state after the event: left still held on the press,
                // none on the release.
                QMouseEvent click(type, middle, widget->mapToGlobal(middle), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(widget, &click);
            }
            // One tap per call. Stopping here also keeps the loop off the raw pointers after this
            // one, which would dangle if handling the click rebuilt the tiles.
            return;
        }
}

void tileOpens(benchmark::State& state) {
    VeltoFolds::instance().set("bench.by_area_code", true);
    ContactsByAreaCode card(contacts(kContacts), "bench.by_area_code", {});
    card.resize(420, 1200);
    card.show();
    QImage frame(card.size(), QImage::Format_ARGB32_Premultiplied);
    // Built afresh, not copied from the card's list, so the two are equal in content but share no
    // list storage.
    const QList<ContactEntry> same = contacts(kContacts);
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        tap(&card, QStringLiteral("United States"));
        card.setContacts(same);
        card.render(&frame);
        state.SetIterationTime(started.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(tileOpens)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void keystrokeChangesList(benchmark::State& state) {
    VeltoFolds::instance().set("bench.by_area_code", true);
    const QList<ContactEntry> all = contacts(kContacts);
    ContactsByAreaCode card(all, "bench.by_area_code", {});
    card.resize(420, 1200);
    card.show();
    QImage frame(card.size(), QImage::Format_ARGB32_Premultiplied);
    int round = 0;
    for (auto _ : state) {
        // The length alternates between 19,999 and 19,998, so every round's list differs from the
        // one before it, and the first from the full 20,000 given to the constructor. It is made
        // before the clock starts.
        const QList<ContactEntry> fewer = all.mid(0, kContacts - 1 - round++ % 2);
        QElapsedTimer started;
        started.start();
        card.setContacts(fewer);
        card.render(&frame);
        state.SetIterationTime(started.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(keystrokeChangesList)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void geographyOnce(benchmark::State& state) {
    const QList<ContactEntry> all = contacts(kContacts);
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        benchmark::DoNotOptimize(ContactGeography::of(all).total);
        state.SetIterationTime(started.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(geographyOnce)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::setAppThemes(AppTheme::light(), AppTheme::dark());
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Keys are the full names the library gives each run, iteration count included: changing
    // Iterations(10) above without changing the strings below finds nothing and yields 0. A
    // benchmark left out by a filter yields 0 too.
    const auto ms = [&](const std::string& name) {
        const auto found = reporter.nanoseconds.find(name);
        return found == reporter.nanoseconds.end() ? 0.0 : found->second / 1e6;
    };
    const double floor = ms("geographyOnce/iterations:10/manual_time");
    std::printf("%d contacts:\n", kContacts);
    // Milliseconds go back to seconds here: 3,000,000 ns is 3.0 from ms() and 0.003 after the
    // division.
    printRatio("a tile opens", ms("tileOpens/iterations:10/manual_time") / 1e3, "one geography", floor / 1e3);
    printRatio("a changed list", ms("keystrokeChangesList/iterations:10/manual_time") / 1e3, "one geography", floor / 1e3);
    benchmark::Shutdown();
    return 0;
}

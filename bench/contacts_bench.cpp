// The contacts model at the sizes members bring: building the index for 10,000 and 50,000
// contacts, lookups by number, parsing a 10,000-card vCard file and an export with photos, and
// filtering 10,000 contacts as a member types. Each is printed as a ratio against a floor
// measured in the same run.
// Run by hand: `build/bench/contacts_bench`.
#include "bench_support.h"
#include "device/src/contacts_index.h"
#include "device/src/contacts_repository.h"
#include "device/src/search_terms.h"
#include "device/src/vcard_contacts_repository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <map>

using namespace velto;

namespace {

const QStringList givenNames = {"Ann", "Bo", "Cyril", "Dana", "Émile", "Farah", "Goran", "Hana", "Ivo", "Jun"};
const QStringList familyNames = {"Lee", "Okafor", "Müller", "Novak", "Silva", "Tanaka", "Haddad", "Kowalski"};

// The given name changes with every contact and the family name with every ten, so the 80 pairs
// repeat and the trailing number is what makes each name unique: nameOf(23) is Dana Müller23.
QString nameOf(int i) {
    return givenNames[i % givenNames.size()] + QLatin1Char(' ') + familyNames[(i / 10) % familyNames.size()] +
           QString::number(i);
}

// One to three numbers each, written the ways phones export them.
QStringList numbersOf(int i) {
    // Contact 5 gets (205) 555-0005, +44 20 7946 0005 and 1-212-005-0000. The first kind doesn't
    // repeat within 70,000 contacts, but the others do sooner: contacts 2 and 3002 share
    // 1-212-002-0000, so the index is also given numbers with more than one owner.
    QStringList numbers{QStringLiteral("(%1) 555-%2").arg(200 + i % 700).arg(i % 10000, 4, 10, QLatin1Char('0'))};
    if (i % 3 >= 1) numbers.append(QStringLiteral("+44 20 7946 %1").arg(i % 10000, 4, 10, QLatin1Char('0')));
    if (i % 3 == 2) numbers.append(QStringLiteral("1-212-%1-0000").arg(i % 1000, 3, 10, QLatin1Char('0')));
    return numbers;
}

QList<RawContact> rawContacts(int count) {
    QList<RawContact> list;
    for (int i = 0; i < count; ++i)
        list.append(RawContact{QStringLiteral("vcf%1").arg(i), nameOf(i), numbersOf(i), {}, {}, 0});
    return list;
}

// Keyed by the contact count from the benchmark's Arg, so main can pair each build with the sort
// of the same size.
std::map<int, IterationTimes> buildSeconds, sortSeconds;

void buildIndex(benchmark::State& state) {
    const int count = int(state.range(0));
    const QList<RawContact> raw = rawContacts(count);
    const PhoneNormalizer normalizer(QStringLiteral("1"));
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        // Normalising the numbers is part of the timed work; making the raw list is not. The index
        // is destroyed only after the time is read.
        ContactsIndex index(ContactsRepository::normalize(raw, normalizer));
        benchmark::DoNotOptimize(index.entries().size());
        state.SetIterationTime(buildSeconds[count].add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(buildIndex)->Arg(10000)->Arg(50000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void sortNames(benchmark::State& state) {
    const int count = int(state.range(0));
    QStringList names;
    for (const RawContact& contact : rawContacts(count)) names.append(contact.displayName);
    for (auto _ : state) {
        // A fresh unsorted copy each round, or later rounds would sort names already in order.
        // QStringList shares its storage until it is written to, so the elements are really copied
        // at sorted.begin(), inside the timed part.
        QStringList sorted = names;
        QElapsedTimer started;
        started.start();
        std::sort(sorted.begin(), sorted.end());
        state.SetIterationTime(sortSeconds[count].add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(sortNames)->Arg(10000)->Arg(50000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

constexpr int kLookups = 10000;
IterationTimes exactSeconds, looseSeconds, hashSeconds;

const ContactsIndex& lookupIndex() {
    // Built on the first call and kept until the program ends, so the lookup and filter benchmarks
    // share one index and references to its entries stay valid. Callers ask for it before they
    // start a clock, which keeps the build out of their times.
    static const ContactsIndex index(ContactsRepository::normalize(rawContacts(10000), PhoneNormalizer("1")));
    return index;
}

void exactLookup(benchmark::State& state) {
    const ContactsIndex& index = lookupIndex();
    QStringList typed;
    // The numbers are handed over as written, with brackets and a dash, so any clean-up find()
    // does is counted with each lookup.
    for (int i = 0; i < kLookups; ++i) typed.append(numbersOf(i).first());
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        int found = 0;
        for (const QString& number : typed) found += index.find(number) != nullptr;
        benchmark::DoNotOptimize(found);
        state.SetIterationTime(exactSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(exactLookup)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void lastTenLookup(benchmark::State& state) {
    const ContactsIndex& index = lookupIndex();
    QStringList typed;  // a foreign prefix over a stored North American number: only the last ten match
    // For contact 5 this is +49 (205) 555-0005, whose last ten digits, 2055550005, are those of
    // the contact's first number.
    for (int i = 0; i < kLookups; ++i) typed.append(QStringLiteral("+49 ") + numbersOf(i).first());
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        int found = 0;
        for (const QString& number : typed) found += index.find(number) != nullptr;
        benchmark::DoNotOptimize(found);
        state.SetIterationTime(looseSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(lastTenLookup)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void plainHashLookup(benchmark::State& state) {
    QHash<QString, int> map;
    QStringList keys;
    for (int i = 0; i < kLookups; ++i) {
        keys.append(numbersOf(i).first());
        // The keys are distinct for these 10,000 contacts and are looked up exactly as inserted,
        // so every lookup hits and none needs the number parsed.
        map.insert(keys.last(), i);
    }
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        int found = 0;
        for (const QString& key : keys) found += map.contains(key);
        benchmark::DoNotOptimize(found);
        state.SetIterationTime(hashSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(plainHashLookup)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// 10,000 cards as version 2.1 and 3.0 exporters write them: folded notes and quoted-printable
// names with soft line breaks.
QString vcardFile() {
    QString text;
    for (int i = 0; i < 10000; ++i) {
        text += QStringLiteral("BEGIN:VCARD\r\n");
        // Odd cards take the 2.1 form. The = that ends the first name line is a soft break, so
        // card 7's name reads Émile No7. Its second half starts with no blank, so a reader that
        // joins only indented lines would miss it.
        if (i % 2) {
            text += QStringLiteral("VERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=89mile =\r\nNo%1\r\n").arg(i);
        } else {
            text += QStringLiteral("VERSION:3.0\r\nN:Lee%1;Ann;;;\r\nFN:%2\r\n").arg(i).arg(nameOf(i));
        }
        // The item1. group before TEL means a reader has to look past a prefix to find the
        // property's name.
        for (const QString& number : numbersOf(i)) text += QStringLiteral("item1.TEL;TYPE=CELL:") + number + "\r\n";
        // Unfolding drops the line break and one blank; the second blank stays as the space
        // between "over" and "two". The doubled backslash puts a single one in the file, before
        // the comma it escapes.
        text += QStringLiteral("NOTE:a note that an exporter folded over\r\n  two lines\\, with escapes\r\nEND:VCARD\r\n");
    }
    return text;
}

IterationTimes parseSeconds, linesSeconds;

void parseVCardFile(benchmark::State& state) {
    const QString text = vcardFile();
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        benchmark::DoNotOptimize(VCardContactsRepository::rawFromVcf(text).size());
        state.SetIterationTime(parseSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(parseVCardFile)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The floor: the file read plainly into its properties, its lines split, folded lines joined to
// the one before, and each property's name split from its value.
qsizetype plainProperties(const QString& text) {
    QStringList unfolded;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        // The empty check covers a text that starts with a blank, where back() would have no line
        // to add to. Soft breaks are not joined here: the second half of a 2.1 name stays a line
        // of its own.
        if (!unfolded.isEmpty() && (line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'))))
            unfolded.back() += QStringView(line).mid(1);
        else
            unfolded.append(line);
    }
    qsizetype named = 0;
    for (const QString& line : unfolded) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // indexOf gives -1 without a colon and 0 for an empty name; both are skipped, and so is
        // the empty string that split leaves after the last line break. Summing the lengths makes
        // the result depend on every split: FN:Ann Lee0 adds 2 + 8.
        if (colon > 0) named += QStringView(line).left(colon).size() + QStringView(line).mid(colon + 1).size();
    }
    return named;
}

void readLines(benchmark::State& state) {
    const QString text = vcardFile();
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        benchmark::DoNotOptimize(plainProperties(text));
        state.SetIterationTime(linesSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(readLines)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Cards as a phone's exporter writes them, a third carrying a photo of about 9 kB in base64 folded
// at 75 columns: the folded lines dominate the file, so reading it shows whether unfolding stays
// linear in the file's size.
QString photoExport(int cards) {
    QString photo;
    for (int i = 0; i < 9000; ++i) photo += QLatin1Char("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[i % 64]);
    // The property's header takes 27 columns, so 48 characters of data fill the first line to 75.
    QString folded = QStringLiteral("PHOTO;ENCODING=b;TYPE=JPEG:") + photo.left(48);
    // Each further line is a blank and 74 characters, again 75 columns. The 8,952 characters left
    // make 121 lines, the last with 72, as mid() stops at the end of the string.
    for (qsizetype at = 48; at < photo.size(); at += 74) folded += QStringLiteral("\r\n ") + photo.mid(at, 74);
    QString text;
    for (int i = 0; i < cards; ++i) {
        text += QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee%1;Ann;;;\r\nFN:%2\r\n").arg(i).arg(nameOf(i));
        for (const QString& number : numbersOf(i))
            text += QStringLiteral("item1.TEL;type=CELL;type=VOICE:") + number + QStringLiteral("\r\n");
        // Contacts 0, 3, 6 and so on carry the photo: 500 of 1,500 cards and 1,000 of 3,000. The
        // same folded text is reused for each.
        if (i % 3 == 0) text += folded + QStringLiteral("\r\n");
        text += QStringLiteral("END:VCARD\r\n");
    }
    return text;
}

std::map<int, IterationTimes> photoParseSeconds, photoLinesSeconds;
std::map<int, double> photoMegabytes;

void parsePhotoExport(benchmark::State& state) {
    const int cards = int(state.range(0));
    const QString text = photoExport(cards);
    // size() counts UTF-16 units, so this is really millions of characters, a little below the
    // UTF-8 size because the accented letters take two bytes there.
    photoMegabytes[cards] = text.size() / 1e6;
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        benchmark::DoNotOptimize(VCardContactsRepository::rawFromVcf(text).size());
        state.SetIterationTime(photoParseSeconds[cards].add(started.nsecsElapsed() / 1e9));
    }
}
// The second size is twice the first, so linear reading shows in main as about the same ms per MB
// for both, and anything steeper as a higher figure for 3,000 cards.
BENCHMARK(parsePhotoExport)->Arg(1500)->Arg(3000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void readPhotoExportLines(benchmark::State& state) {
    const int cards = int(state.range(0));
    const QString text = photoExport(cards);
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        benchmark::DoNotOptimize(plainProperties(text));
        state.SetIterationTime(photoLinesSeconds[cards].add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(readPhotoExportLines)->Arg(1500)->Arg(3000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

IterationTimes wordsSeconds, digitsSeconds, scanSeconds;

int filtered(const QList<ContactEntry>& entries, const QString& query) {
    // Made once per query, outside the loop, because the terms are the same for every contact.
    const SearchTerms terms(query);
    int shown = 0;
    for (const ContactEntry& entry : entries) shown += terms.matches({entry.name}, entry.numbers);
    return shown;
}

void filterByTwoWords(benchmark::State& state) {
    const QList<ContactEntry>& entries = lookupIndex().entries();
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        benchmark::DoNotOptimize(filtered(entries, QStringLiteral("ann lee")));
        state.SetIterationTime(wordsSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(filterByTwoWords)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void filterByDigits(benchmark::State& state) {
    const QList<ContactEntry>& entries = lookupIndex().entries();
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        benchmark::DoNotOptimize(filtered(entries, QStringLiteral("555-01")));
        state.SetIterationTime(digitsSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(filterByDigits)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The floors: each contact's name scanned plainly for both words, ignoring case; and its numbers
// for the digits.
IterationTimes digitScanSeconds;

void plainNameScan(benchmark::State& state) {
    QStringList names;
    // The names are pulled out before the clock starts, so the floor touches only the strings it
    // searches.
    for (const ContactEntry& entry : lookupIndex().entries()) names.append(entry.name);
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        int found = 0;
        // Ann falls on every tenth contact and Lee on ten in each eighty, so the two meet where i
        // is a multiple of 80: 125 of the 10,000 generated names.
        for (const QString& name : names)
            found += name.contains(QStringLiteral("ann"), Qt::CaseInsensitive) && name.contains(QStringLiteral("lee"), Qt::CaseInsensitive);
        benchmark::DoNotOptimize(found);
        state.SetIterationTime(scanSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(plainNameScan)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void plainDigitScan(benchmark::State& state) {
    const QList<ContactEntry>& entries = lookupIndex().entries();
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        int found = 0;
        // A contact counts once however many of its numbers match, since any_of stops at the
        // first.
        for (const ContactEntry& entry : entries)
            found += std::any_of(entry.numbers.begin(), entry.numbers.end(), [](const QString& number) {
                // Punctuation would split the run of digits, so it is dropped before the search:
                // contact 100's first number, (300) 555-0100, has the digits 3005550100, which
                // contain 55501.
                QString digits;
                for (const QChar c : number)
                    if (c.isDigit()) digits += c;
                return digits.contains(QStringLiteral("55501"));
            });
        benchmark::DoNotOptimize(found);
        state.SetIterationTime(digitScanSeconds.add(started.nsecsElapsed() / 1e9));
    }
}
BENCHMARK(plainDigitScan)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BenchHome benchHome;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n");
    // These sizes, like the card counts below, have to match the Arg values given at registration:
    // operator[] on a missing key quietly makes an empty entry instead of failing.
    for (int count : {10000, 50000})
        printRatio(QStringLiteral("the index of %1 contacts").arg(count).toStdString(), buildSeconds[count].mean(),
                   "sorting their names", sortSeconds[count].mean());
    // Both lookup benchmarks make kLookups calls per iteration, as the plain hash does, so one
    // floor serves for both.
    printRatio(QStringLiteral("%1 exact lookups").arg(kLookups).toStdString(), exactSeconds.mean(), "plain hash lookups",
               hashSeconds.mean());
    printRatio(QStringLiteral("%1 lookups by the last ten digits").arg(kLookups).toStdString(), looseSeconds.mean(),
               "plain hash lookups", hashSeconds.mean());
    printRatio("a 10,000-card vCard file parsed", parseSeconds.mean(), "reading its properties plainly", linesSeconds.mean());
    for (int cards : {1500, 3000}) {
        // Seconds times 1,000 over megabytes: 0.05 s for 5 MB is 10 ms per MB. The max keeps the
        // divisor above zero when a filter left the benchmark out and the map gives 0.
        std::printf("%d-card export with photos (%.1f MB): %.1f ms per MB\n", cards, photoMegabytes[cards],
                    photoParseSeconds[cards].mean() * 1000 / std::max(photoMegabytes[cards], 1e-9));
        printRatio("read", photoParseSeconds[cards].mean(), "reading its properties plainly", photoLinesSeconds[cards].mean());
    }
    std::printf("filtering 10,000 contacts (one frame is 16 ms):\n");
    printRatio("two words", wordsSeconds.mean(), "a plain scan of the names for both", scanSeconds.mean());
    printRatio("digits", digitsSeconds.mean(), "a plain scan of the numbers' digits", digitScanSeconds.mean());
    return 0;
}

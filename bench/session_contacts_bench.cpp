// The session contacts section's work at the sizes a full session brings, each against the same
// work done the plainest way, in the same run:
// - the visible mutual contacts of 10,000 with labels for a three-word search (run on every
//   redraw), against a plain loop that skips the hidden person's contacts and keeps those whose
//   name or a label holds each word;
// - the holder index of 10,000 mutual contacts among 11 people (built when the result or the
//   people change), against a plain map of each number to its holders' positions as bits;
// - grouping 1,000 received contacts by the last ten digits of their number, against a plain map
//   of those digits to the positions of the contacts that have them.
// Run by hand: `build/bench/session_contacts_bench`.
#include "bench_support.h"
#include "session_share/src/ui/contact_flows.h"
#include "session_share/src/ui/mutual_contacts_section.h"

#include <QApplication>
#include <QHash>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velto;

namespace {

constexpr int peerCount = 11;
constexpr int hiddenSeat = 3;
constexpr double frameSeconds = 0.016;

MatchResult bigResult() {
    MatchResult result;
    for (int seat = 0; seat < peerCount; ++seat)
        result.peers.append(PeerSummary{.name = QStringLiteral("Person %1").arg(seat), .seat = seat + 1});
    for (int i = 0; i < 10000; ++i) {
        MutualContact contact;
        contact.entry.id = QStringLiteral("vcf%1").arg(i);
        contact.entry.name = QStringLiteral("Contact %1 Lastname%2").arg(i).arg(i % 97);
        contact.numbers = {QStringLiteral("+1555%1").arg(i, 7, 10, QLatin1Char('0'))};
        contact.digests = {QStringLiteral("d%1").arg(i)};
        for (int peer = 0; peer < peerCount; ++peer)
            if ((i + peer) % 3 == 0) {
                contact.peers.append(peer);
                contact.labels.append(PeerLabel{.peer = peer, .label = QStringLiteral("Label %1 of %2").arg(i).arg(peer)});
            }
        result.mutual.append(contact);
    }
    return result;
}

QList<Participant> people() {
    QList<Participant> list;
    for (int seat = 1; seat <= peerCount; ++seat)
        list.append(Participant{.id = QStringLiteral("p%1").arg(seat), .hashes = QSet<QString>{}});
    return list;
}

QList<SharedContact> receivedList() {
    QList<SharedContact> list;
    for (int i = 0; i < 1000; ++i)
        list.append(SharedContact{.senderName = QStringLiteral("Person %1").arg(i % peerCount),
                                  .senderSeat = i % peerCount,
                                  .name = QStringLiteral("Shared %1").arg(i),
                                  .number = QStringLiteral("+1 (555) %1").arg(i % 700, 7, 10, QLatin1Char('0'))});
    return list;
}

// The contacts a person other than the hidden one holds whose name or a label holds every word.
qsizetype plainVisible(const MatchResult& result, const QStringList& words) {
    QList<const MutualContact*> shown;
    for (const MutualContact& contact : result.mutual) {
        bool seen = false;
        for (int position : contact.peers) seen = seen || result.peers[position].seat != hiddenSeat;
        if (!seen) continue;
        bool all = true;
        for (const QString& word : words) {
            bool found = contact.entry.name.contains(word, Qt::CaseInsensitive);
            for (const PeerLabel& label : contact.labels) found = found || label.label.contains(word, Qt::CaseInsensitive);
            all = all && found;
        }
        if (all) shown.append(&contact);
    }
    return shown.size();
}

// Each number to the positions of the people who hold it, one bit a person.
qsizetype plainHolders(const MatchResult& result) {
    QHash<QString, quint32> holders;
    holders.reserve(result.mutual.size());
    for (const MutualContact& contact : result.mutual) {
        quint32 bits = 0;
        for (int position : contact.peers) bits |= 1u << position;
        for (const QString& number : contact.numbers) holders[number] |= bits;
    }
    return holders.size();
}

// The received contacts' positions by the last ten digits of their number, read as one integer,
// groups in the order their first contact came.
qsizetype plainGroups(const QList<SharedContact>& received) {
    QList<QList<qsizetype>> groups;
    QHash<quint64, qsizetype> groupOf;
    for (qsizetype i = 0; i < received.size(); ++i) {
        quint64 key = 0;
        for (QChar c : received[i].number)
            if (c >= u'0' && c <= u'9') key = (key * 10 + (c.unicode() - u'0')) % 10000000000ull;
        const auto found = groupOf.constFind(key);
        if (found != groupOf.constEnd()) {
            groups[*found].append(i);
        } else {
            groupOf.insert(key, groups.size());
            groups.append(QList<qsizetype>{i});
        }
    }
    return groups.size();
}

struct Case {
    const char* ours;
    RunTimes oursTimes;
    const char* floor;
    RunTimes floorTimes;
};

void print(const Case& one) {
    printRatio(one.ours, one.oursTimes, one.floor, one.floorTimes);
    std::printf("within one frame: %s\n\n", one.oursTimes.mean <= frameSeconds ? "yes" : "no");
}

}  // namespace

int main(int argc, char** argv) {
    BenchHome home;
    offscreenUnlessDisplayed();
    QApplication app(argc, argv);
    const MatchResult result = bigResult();
    const QList<Participant> everyone = people();
    const QList<SharedContact> received = receivedList();
    const QString search = QStringLiteral("contact lastname1 label");
    const QStringList words = search.split(u' ');

    // Both roads must find the same contacts and groups, or the floor is of other work.
    const qsizetype shown = visibleMutual(result, {hiddenSeat}, false, search).size();
    const qsizetype groups = mergeShared(received).size();
    if (shown != plainVisible(result, words) || groups != plainGroups(received) ||
        holderIndex(everyone, result).size() != plainHolders(result)) {
        std::fprintf(stderr, "the plain roads found other contacts than the section\n");
        return 1;
    }
    std::printf("%lld of 10,000 shown for \"%s\"; 1,000 received in %lld groups\n\n", static_cast<long long>(shown),
                qPrintable(search), static_cast<long long>(groups));

    const Case visible{
        "visible of 10,000 for three words",
        timeRuns(2, 20, [&] { benchmark::DoNotOptimize(visibleMutual(result, {hiddenSeat}, false, search).size()); }),
        "a plain loop over the names and labels for each word",
        timeRuns(2, 20, [&] { benchmark::DoNotOptimize(plainVisible(result, words)); })};
    const Case index{"holder index of 10,000 among 11",
                     timeRuns(2, 10, [&] { benchmark::DoNotOptimize(holderIndex(everyone, result).size()); }),
                     "a plain map of each number to its holders as bits",
                     timeRuns(2, 10, [&] { benchmark::DoNotOptimize(plainHolders(result)); })};
    const Case grouping{"grouping 1,000 received",
                        timeRuns(2, 20, [&] { benchmark::DoNotOptimize(mergeShared(received).size()); }),
                        "a plain map of the last ten digits as a number to the contacts' positions",
                        timeRuns(2, 20, [&] { benchmark::DoNotOptimize(plainGroups(received)); })};
    for (const Case& one : {visible, index, grouping}) print(one);
    return 0;
}

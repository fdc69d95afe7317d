// Place search and addresses against the test service's geocoder: the query and headers sent,
// the pacing of requests one after another, how search elements and reverse answers become
// places, and what the address cache keeps after failures and "error" answers.
#include "places/src/place_search.h"
#include "routes/feature_routes.h"
#include "service_fault.h"
#include "test_service.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "wait_on_events.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// Runs the geocoder client against a local test service. The client finds its server and its own
// web address through environment variables, so these are set before a request and removed
// afterwards.
class PlaceSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        qputenv("VELTO_GEOCODER_URL", (service.baseUrl() + "/geocoder").toUtf8());
        qputenv("VELTO_WEB_URL", "https://web.example");
        // Cache and pacing are static and outlive a test: a leftover entry would answer without a
        // request, and a leftover request time would hold back the first one.
        PlaceSearch::forgetForTests();
    }
    void TearDown() override {
        qunsetenv("VELTO_GEOCODER_URL");
        qunsetenv("VELTO_WEB_URL");
        PlaceSearch::forgetForTests();
    }
    int calls(const QString& path) const { return int(service.requestsTo("GET", path).size()); }
    // Each test starts a second after the last request, so pacing never holds the first one.
    template <typename T>
    T run(QCoro::Task<T> task) {
        return waitForTask(std::move(task));
    }

    TestService service;
};

TEST_F(PlaceSearchTest, SearchSendsTheQueryWithTheHeadersAndReadsThePlaces) {
    // Two of the five elements must be skipped: the one whose latitude is the word "north" and the
    // plain string. The others show that coordinates may be strings or numbers, and that a missing
    // or blank name falls back to the first part of display_name.
    service.store("geocoder") = Json{{"search", Json::array({
        {{"lat", "51.38"}, {"lon", "-2.36"}, {"name", "Bath Abbey"}, {"display_name", "Bath Abbey, Bath Abbey, Bath, England"}},
        {{"lat", "north"}, {"lon", "-2.36"}, {"name", "Nowhere"}},
        {{"lat", 38.7}, {"lon", -9.1}, {"display_name", "Lisbon, Portugal"}},
        "not an object",
        {{"lat", "1.5"}, {"lon", "2"}, {"name", "  "}, {"display_name", "First, Second, Third"}},
    })}};
    const std::vector<FoundPlace> places = run(PlaceSearch::search(QStringLiteral("  café & tea "), MapPoint(51.5, -0.12)));

    ASSERT_EQ(places.size(), 3u);
    // Leading address parts that repeat the name are left out of the detail, here both "Bath
    // Abbey" parts.
    EXPECT_EQ(places[0], (FoundPlace{"Bath Abbey", "Bath, England", MapPoint(51.38, -2.36)}));
    EXPECT_EQ(places[1], (FoundPlace{"Lisbon", "Portugal", MapPoint(38.7, -9.1)}));
    EXPECT_EQ(places[2], (FoundPlace{"First", "Second, Third", MapPoint(1.5, 2)}));

    const QList<LoggedRequest> sent = service.requestsTo("GET", "/geocoder/search");
    ASSERT_EQ(sent.size(), 1);
    // The outer blanks are trimmed, and the "&" is escaped so that it does not end the q
    // parameter. The viewbox reaches one degree each way from (51.5, -0.12), as west, north, east,
    // south: -0.12 - 1 = -1.12, 51.5 + 1 = 52.5, 0.88, 50.5.
    EXPECT_EQ(sent[0].query.toString(QUrl::FullyEncoded),
              "q=caf%C3%A9%20%26%20tea&format=jsonv2&limit=6&addressdetails=0&viewbox=-1.12,52.5,0.88,50.5");
    ServiceRequest asRequest;
    asRequest.headers = sent[0].headers;
    EXPECT_EQ(asRequest.header("User-Agent"), "VeltoOne/1.0 (https://web.example)");
    EXPECT_EQ(asRequest.header("Accept-Language"), "en");
}

TEST_F(PlaceSearchTest, APlusInTheQueryReachesTheGeocoderAsAPlus) {
    // The geocoder reads the query as a form does: a bare "+" is a space there.
    const auto formDecoded = [](QString raw) { return QUrl::fromPercentEncoding(raw.replace('+', ' ').toUtf8()); };
    VirtualTime time;
    for (const char* typed : {"C++ museum", "+351 21", "tea & cake"}) {
        service.clearRequests();
        run(PlaceSearch::search(QString::fromUtf8(typed)));
        // The clock stands still unless moved, so without this step the next round's search would
        // stay held by the pacing.
        time.advance(PlaceSearch::pacing);
        const QList<LoggedRequest> sent = service.requestsTo("GET", "/geocoder/search");
        ASSERT_EQ(sent.size(), 1) << typed;
        // Read in encoded form, as decoding here would hide whether the plus went out as "%2B" or
        // bare.
        const QString raw = sent[0].query.queryItemValue("q", QUrl::FullyEncoded);
        EXPECT_EQ(raw.count(QLatin1String("%2B")), QString::fromUtf8(typed).count('+')) << raw.toStdString();
        EXPECT_EQ(formDecoded(raw), QString::fromUtf8(typed));
    }
}

TEST_F(PlaceSearchTest, SearchesOfBlanksFailuresAndNonArraysGiveNothing) {
    // Blanks trim to an empty query, which is answered without a request.
    EXPECT_TRUE(run(PlaceSearch::search(QStringLiteral("   "))).empty());
    EXPECT_EQ(calls("/geocoder/search"), 0);

    VirtualTime time;
    // The fault covers one call, so the search after it reaches the stored answer.
    service.injectFault("GET", "/geocoder/search", ServiceFault::answer(503, Json{{"a", 1}}).times(1));
    EXPECT_TRUE(run(PlaceSearch::search(QStringLiteral("bath"))).empty());
    time.advance(PlaceSearch::pacing);
    // Here "search" is an object where a list is expected.
    service.store("geocoder") = Json{{"search", {{"lat", "1"}}}};
    EXPECT_TRUE(run(PlaceSearch::search(QStringLiteral("bath"))).empty());
    time.advance(PlaceSearch::pacing);

    // An answer that never comes runs into the time limit.
    DebugLineCapture lines;
    service.injectFault("GET", "/geocoder/search", ServiceFault::delayed(std::chrono::minutes(5)).times(1));
    // Stays empty until the search ends, which tells "still running" apart from "ended with no
    // places".
    std::optional<std::vector<FoundPlace>> late;
    auto asking = [&]() -> QCoro::Task<> {
        auto searching = PlaceSearch::search(QStringLiteral("bath"));
        late = co_await searching;
    };
    auto running = asking();
    // The clock moves only once the service holds the request, so that the time limit is what ends
    // the search and not something before it was sent.
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return service.heldCalls() == 1; }, std::chrono::seconds(10)));
    time.advance(PlaceSearch::timeLimit);
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return late.has_value(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(late->empty());
    EXPECT_TRUE(lines.contains(QStringLiteral("place search: ")));
    service.answerDelayed();
}

TEST_F(PlaceSearchTest, RequestsOneAfterAnotherArePacedToOneASecond) {
    VirtualTime time;
    run(PlaceSearch::search(QStringLiteral("bath")));
    ASSERT_EQ(calls("/geocoder/search"), 1);

    // The outer optional says whether the look-up has ended, the inner one whether it found an
    // address.
    std::optional<std::optional<FoundPlace>> second;
    auto asking = [&]() -> QCoro::Task<> {
        auto looking = PlaceSearch::addressAt(MapPoint(51.5, -0.12));
        second = co_await looking;
    };
    auto running = asking();
    // Lets the look-up reach its pacing wait before the clock moves. The request before it was a
    // search, so this also shows that both kinds share one pace.
    settleEventLoop();
    time.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(calls("/geocoder/reverse"), 0);
    time.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return second.has_value(); }, std::chrono::seconds(10)));
    EXPECT_EQ(calls("/geocoder/reverse"), 1);
    EXPECT_EQ(service.requestsTo("GET", "/geocoder/reverse")[0].query.toString(),
              "lat=51.5&lon=-0.12&format=jsonv2&zoom=18&addressdetails=1");
}

TEST_F(PlaceSearchTest, ReverseAnswersBecomeThePostalPlace) {
    struct Case {
        const char* what;
        Json reply;
        FoundPlace expected;
    };
    const MapPoint at(51.38, -2.36);
    // The expected places carry the asked point, not the "lat" of the reply. A house number goes
    // before its road, a numeric postcode is read as text, and with no address at all the trimmed
    // display_name becomes the name unsplit, commas included.
    const std::vector<Case> cases = {
        {"a street leaves the suburb out",
         {{"name", ""}, {"lat", "0"}, {"address", {{"house_number", "12"}, {"road", "High Street"}, {"suburb", "Old Town"},
                                                   {"city", "Bath"}, {"state", "England"}, {"postcode", "BA1 1AA"},
                                                   {"country", "United Kingdom"}}}},
         {"12 High Street", "Bath, England, BA1 1AA, United Kingdom", at}},
        {"a name equal to the street comes once",
         {{"name", "Milsom Street"}, {"address", {{"road", "Milsom Street"}, {"town", "Bath"}}}},
         {"Milsom Street", "Bath", at}},
        {"a name before the area when there is no street",
         {{"name", "The Circus"}, {"address", {{"neighbourhood", "Upper Town"}, {"postcode", 1234}}}},
         {"The Circus", "Upper Town, 1234", at}},
        {"only a country", {{"address", {{"country", "Portugal"}}}}, {"Portugal", "", at}},
        {"no address and no name", {{"address", Json::object()}, {"display_name", "  Somewhere, Far  "}}, {"Somewhere, Far", "", at}},
    };
    VirtualTime time;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const MapPoint point(at.x(), at.y());
        // The service looks replies up by point key, so the answer is found only if the request's
        // coordinates lead to the same key.
        service.store("geocoder") = Json{{"reverse", {{PlaceSearch::pointKey(point).toStdString(), cases[i].reply}}}};
        // The cases share one point: without this, the second would get the first one's cached
        // place. It also clears the pacing, so the clock need not move between cases.
        PlaceSearch::forgetForTests();
        EXPECT_EQ(run(PlaceSearch::addressAt(point)), std::optional<FoundPlace>(cases[i].expected)) << cases[i].what;
    }
}

TEST_F(PlaceSearchTest, AFailedLookUpIsAskedAgainAndAnErrorAnswerIsCachedAsNone) {
    VirtualTime time;
    const MapPoint point(10.123456, 20.654321);
    // A 503 says nothing about the point, so it must not be cached; the look-up a second later
    // sends a second request.
    service.injectFault("GET", "/geocoder/reverse", ServiceFault::answer(503).times(1));
    EXPECT_EQ(run(PlaceSearch::addressAt(point)), std::nullopt);
    time.advance(PlaceSearch::pacing);
    const std::optional<FoundPlace> found = run(PlaceSearch::addressAt(point));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->point, point);
    EXPECT_EQ(calls("/geocoder/reverse"), 2);
    // Within a metre: the same cache entry, no request.
    EXPECT_EQ(run(PlaceSearch::addressAt(MapPoint(10.1234561, 20.6543209))), found);
    // Both points round to "10.12346,20.65432". The clock was not moved either, so a cached answer
    // does not wait for the pacing. It equals the first result, including the point asked first.
    EXPECT_EQ(calls("/geocoder/reverse"), 2);

    const MapPoint sea(0.5, -30);
    // Unlike the 503, this is a real answer that the point has no address, and it is remembered.
    service.store("geocoder") = Json{{"reverse", {{PlaceSearch::pointKey(sea).toStdString(), {{"error", "Unable to geocode"}}}}}};
    time.advance(PlaceSearch::pacing);
    EXPECT_EQ(run(PlaceSearch::addressAt(sea)), std::nullopt);
    EXPECT_EQ(run(PlaceSearch::addressAt(sea)), std::nullopt);
    // Three and not four: the second look-up at sea was answered from the cached "none".
    EXPECT_EQ(calls("/geocoder/reverse"), 3);
}

TEST(PlaceSearchNumbers, KeysHaveFiveDecimalsAndRequestsTheShortestForm) {
    EXPECT_EQ(PlaceSearch::pointKey(MapPoint(51.5, -0.12)), "51.50000,-0.12000");
    EXPECT_EQ(PlaceSearch::requestNumber(51.0), "51.0");
    EXPECT_EQ(PlaceSearch::requestNumber(-0.12), "-0.12");
    // The sum is not exactly 0.3 as a double, and it takes 17 digits to read back the same value.
    EXPECT_EQ(PlaceSearch::requestNumber(0.1 + 0.2), "0.30000000000000004");
}

}  // namespace
}  // namespace velto

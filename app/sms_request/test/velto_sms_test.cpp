#include "sms_request/src/velto_sms.h"

#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/hooks.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace velto;

namespace {

// Captures what goes to the URL opener, answering `answer`.
class OpenerCapture {
    ScopedRestore<VeltoSms::Hooks> veltoSmsHooks{VeltoSms::hooks};
public:
    explicit OpenerCapture(bool answer = true) {
        VeltoSms::hooks.openUrl = [this, answer](const QUrl& url) {
            opened.append(url.toString(QUrl::FullyEncoded));
            return answer;
        };
    }
    QStringList opened;
};

}  // namespace

TEST(VeltoSms, ComposeAndDialLinks) {
    struct Case {
        QString number;
        QString body;
        QString expected;
    };
    const Case cases[] = {
        {"+15550100", "", "sms:+15550100"},
        {"+15550100", "On my way", "sms:+15550100?body=On%20my%20way"},
        {"555 0100", "1+1 & more=2?", "sms:555%200100?body=1%2B1%20%26%20more%3D2%3F"},
        {"5550100?body=x#y", "", "sms:5550100%3Fbody=x%23y"},
    };
    for (const auto& c : cases) {
        OpenerCapture opener;
        EXPECT_TRUE(QCoro::waitFor(VeltoSms::compose(c.number, c.body)));
        EXPECT_EQ(opener.opened, QStringList{c.expected});
    }
    OpenerCapture opener;
    EXPECT_TRUE(QCoro::waitFor(VeltoSms::dial("+1 (555) 010-0000")));
    EXPECT_EQ(opener.opened, QStringList{"tel:+1%20(555)%20010-0000"});
}

TEST(VeltoSms, ComposeAnswersWhatTheOpenerAnswersAndNeverThrows) {
    ScopedRestore veltoSmsHooks(VeltoSms::hooks);
    {
        OpenerCapture opener(false);
        EXPECT_FALSE(QCoro::waitFor(VeltoSms::compose("5550100")));
    }
    DebugLineCapture lines;
    EXPECT_FALSE(QCoro::waitFor(VeltoSms::compose("5550100")));
    VeltoSms::hooks.openUrl = [](const QUrl&) -> bool { throw std::runtime_error("no handler for sms"); };
    EXPECT_FALSE(QCoro::waitFor(VeltoSms::compose("5550100")));
    EXPECT_EQ(lines.lines(), QStringList({"velto sms compose: no URL opener",
                                          "velto sms compose: no handler for sms"}));
}

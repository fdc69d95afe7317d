// The two-handle slider: what keys and drags propose, and that only its owner moves it.
#include "toolkit/src/ui/range_slider.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace velto;

namespace {

struct Proposal {
    double low, high;
};

std::optional<Proposal> lastProposal(QSignalSpy& spy) {
    if (spy.isEmpty()) return std::nullopt;
    // Takes the newest signal and then empties the spy, so the next call sees only what was
    // proposed since this one. With no signal the result is empty, which is different from a
    // proposal of zeros.
    const QList<QVariant> args = spy.takeLast();
    spy.clear();
    return Proposal{args[0].toDouble(), args[1].toDouble()};
}

}  // namespace

TEST(RangeSlider, KeysProposeAStepOrAnEndAndStayInsideTheScale) {
    RangeSlider slider({.lowName = QStringLiteral("From"), .highName = QStringLiteral("To"), .step = 0.5});
    slider.setScale(0, 10);
    slider.resize(300, 48);
    slider.show();
    EXPECT_EQ(slider.lowHandle()->accessibleName(), QStringLiteral("From"));
    EXPECT_EQ(slider.highHandle()->accessibleName(), QStringLiteral("To"));
    EXPECT_EQ(slider.lowHandle()->focusPolicy() & Qt::TabFocus, Qt::TabFocus) << "each handle is a tab stop";
    struct Case {
        double low, high;
        bool lowHandle;
        Qt::Key key;
        Proposal proposed;
    };
    // Each row gives the start values, the handle, the key and the pair proposed. With a step of
    // 0.5, going left from 0.2 gives -0.3 and is held at 0; going right from 9.8 gives 10.3 and is
    // held at 10. In the last row the low handle is already at the high one, so the same pair is
    // proposed again.
    const std::vector<Case> cases = {
        {2, 8, true, Qt::Key_Right, {2.5, 8}},
        {2, 8, true, Qt::Key_Left, {1.5, 8}},
        {2, 8, false, Qt::Key_Up, {2, 8.5}},
        {2, 8, false, Qt::Key_Down, {2, 7.5}},
        {0.2, 8, true, Qt::Key_Left, {0, 8}},     // clamped at the scale's start
        {2, 9.8, false, Qt::Key_Right, {2, 10}},  // and at its end
        {2, 8, true, Qt::Key_Home, {0, 8}},
        {2, 8, false, Qt::Key_End, {2, 10}},
        {2, 8, true, Qt::Key_End, {8, 8}},  // the low handle stops at the high one
        {2, 8, false, Qt::Key_Home, {2, 2}},
        {8, 8, true, Qt::Key_Right, {8, 8}},
    };
    QSignalSpy moved(&slider, &RangeSlider::moved);
    QSignalSpy released(&slider, &RangeSlider::released);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + " " + std::to_string(c.high) + " key " + std::to_string(c.key));
        // Every case starts from its own values, since proposals are never taken over by the
        // slider.
        slider.setValues(c.low, c.high);
        QWidget* handle = c.lowHandle ? slider.lowHandle() : slider.highHandle();
        QTest::keyClick(handle, c.key);
        const std::optional<Proposal> got = lastProposal(moved);
        ASSERT_TRUE(got);
        EXPECT_DOUBLE_EQ(got->low, c.proposed.low);
        EXPECT_DOUBLE_EQ(got->high, c.proposed.high);
        EXPECT_EQ(slider.low(), c.low) << "nothing moves until the owner takes the values";
        EXPECT_EQ(slider.high(), c.high);
    }
    // One release for each key press, including the one that changes nothing, and none from
    // setValues.
    EXPECT_EQ(released.count(), int(cases.size()));
    QTest::keyClick(slider.lowHandle(), Qt::Key_A);
    EXPECT_TRUE(moved.isEmpty()) << "other keys propose nothing";
}

TEST(RangeSlider, ADragTakesTheNearerHandleAndProposesWhereItIs) {
    RangeSlider slider({});
    slider.setScale(0, 100);
    slider.resize(400, 48);
    slider.show();
    slider.setValues(20, 80);
    QSignalSpy moved(&slider, &RangeSlider::moved);
    QSignalSpy released(&slider, &RangeSlider::released);

    // 70 lies 10 from the high handle and 50 from the low one, so the press takes the high handle.
    const QPoint near70 = slider.pointOf(70);
    QTest::mousePress(&slider, Qt::LeftButton, {}, near70);
    std::optional<Proposal> got = lastProposal(moved);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->low, 20);
    EXPECT_NEAR(got->high, 70, 1) << "the high handle was the nearer one";
    // The point is now nearer to the low handle, but the drag keeps the handle it took at the
    // press: the high value goes down to 20 and stops.
    QTest::mouseMove(&slider, slider.pointOf(10));
    got = lastProposal(moved);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->low, 20);
    EXPECT_EQ(got->high, 20) << "a high handle dragged below the low one stops there";
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, slider.pointOf(10));
    EXPECT_EQ(released.count(), 1);

    // The values are still 20 and 80, because no proposal was accepted, so the low handle is the
    // nearer one here.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(0, slider.height() / 2));
    got = lastProposal(moved);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->low, 0) << "a press left of the track asks for the scale's start";
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(0, slider.height() / 2));
    EXPECT_EQ(slider.low(), 20);
}

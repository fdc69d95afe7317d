/*
 * Covers the two halves of change-driven UI: notifiers that emit changed() when a value differs,
 * alone or merged, and Rebuild, which makes its content anew on such a signal. The second test
 * passes one text field through two builds to show that it survives the removal of the content
 * around it.
 */
#include "toolkit_core/src/listenable.h"
#include "toolkit/src/ui/rebuild.h"
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velto;

TEST(ValueNotifier, TellsOnlyRealChangesAndMergeTellsAny) {
    ValueNotifier<int> count(1);
    ValueNotifier<QString> name("a");
    QObject owner;
    Listenable* both = Listenable::merge({&count, &name}, &owner);
    QSignalSpy countSpy(&count, &Listenable::changed), bothSpy(both, &Listenable::changed);
    count.setValue(1);
    EXPECT_EQ(countSpy.count(), 0) << "the same value is no change";
    count.setValue(2);
    name.setValue("b");
    EXPECT_EQ(count.value(), 2);
    EXPECT_EQ(countSpy.count(), 1);
    // One signal from each notifier; setting count to the value it already had added none.
    EXPECT_EQ(bothSpy.count(), 2);
}

TEST(Rebuild, RebuildsOnChangeAndKeepsTheKeptChild) {
    ValueNotifier<int> step(0);
    auto* field = new QLineEdit;
    field->setText("typing");
    int builds = 0;
    // Declared after step and builds, so it is destroyed before them, and the builder it owns
    // through Rebuild never outlives what it refers to.
    QWidget host;
    auto* rebuild = new Rebuild(
        &step,
        [&](QWidget* kept) {
            ++builds;
            auto* box = new QWidget;
            auto* column = new QVBoxLayout(box);
            column->addWidget(new QLabel(QString("step %1").arg(step.value())));
            column->addWidget(kept);
            return box;
        },
        field, &host);
    host.show();
    QPointer<QWidget> firstContent = rebuild->content();
    step.setValue(3);
    // No event loop runs in this test, so the pending deletion of the old content is delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(firstContent.isNull()) << "the old content is gone";
    EXPECT_EQ(rebuild->content()->findChild<QLabel*>()->text(), "step 3");
    // An assertion that stops the test, because the lines below use the field and must not do so
    // if it went with the old content.
    ASSERT_EQ(rebuild->content()->findChild<QLineEdit*>(), field) << "the same field, not a new one";
    EXPECT_EQ(field->text(), "typing");
    EXPECT_TRUE(field->isVisible());
}

/*
 * Checks that bindTo() runs its update once when bound and again at each changed(), and stops when
 * either the page or the service is gone. CountPage counts the runs, and its text field stands for
 * a sibling that an update must not disturb.
 */
#include "toolkit/src/bind_to.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "screen_probe.h"

using namespace velto;

namespace {

// A service as the suite writes them: a QObject that says changed().
class CountService : public QObject {
    Q_OBJECT
public:
    int count() const { return count_; }
    void add() {
        ++count_;
        emit changed();
    }

signals:
    void changed();

private:
    int count_ = 0;
};

// A page with a bound label and a field the member is typing into.
struct CountPage {
    // Declared first, because the initialisers below pass its address as the parent, and it
    // deletes those widgets.
    QWidget page;
    QLabel* shown = new QLabel(&page);
    QLineEdit* note = new QLineEdit(&page);
    int updates = 0;

    explicit CountPage(CountService& service) {
        auto* column = new QVBoxLayout(&page);
        column->addWidget(shown);
        column->addWidget(note);
        note->setAccessibleName("Note");
        // The update captures this, so a CountPage has to stay at one address while it is bound.
        bindTo(&page, &service, &CountService::changed, [this, &service] {
            ++updates;
            shown->setText(QString("%1 friends").arg(service.count()));
        });
        page.show();
    }
};

}  // namespace

TEST(BindTo, UpdatesAtOnceAndOnEveryChangeLeavingTheOtherChildrenAlone) {
    CountService service;
    CountPage page(service);
    ScreenProbe probe(&page.page);
    EXPECT_TRUE(probe.shows("0 friends")) << "runs once at bind time";

    probe.type("Note", "half a sen");
    QLineEdit* field = page.note;
    service.add();
    service.add();
    EXPECT_TRUE(probe.shows("2 friends"));
    // One run at bind time and one for each of the two calls to add().
    EXPECT_EQ(page.updates, 3);
    // The same pointer, focus and half-typed text together show that the field was not rebuilt.
    EXPECT_EQ(probe.widget("Note"), field);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), "half a sen");
}

TEST(BindTo, EndsWithItsOwnerOrItsService) {
    CountService service;
    auto page = std::make_unique<CountPage>(service);
    QPointer<QLabel> label = page->shown;
    page.reset();
    service.add();  // would touch the deleted label if the binding outlived its page
    EXPECT_TRUE(label.isNull());

    auto gone = std::make_unique<CountService>();
    CountPage stays(*gone);
    gone.reset();
    // The one run is that of the binding itself; the page outlives the service and gets no further
    // update.
    EXPECT_EQ(stays.updates, 1);
}

#include "bind_to_test.moc"

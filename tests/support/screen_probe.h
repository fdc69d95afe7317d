#pragma once
// The in-process probe of widget tests: it finds controls as a screen reader does (by accessible
// role and name, through Qt's accessibility interfaces, rows of item views included), presses
// and types as a member does (mouse and key events), reads what is shown, and waits for a
// condition while it moves the virtual clock. The accessibility driver of tests/ui does the same
// from outside the program; this one is fast and runs offscreen.
//
//     VirtualTime time;
//     AccountGate gate;
//     gate.show();
//     ScreenProbe probe(&gate);
//     ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Welcome"); }));
//     probe.type("Login number", "4711");
//     probe.click("Log in", QAccessible::Button);
//
// Only what a member could see counts: hidden widgets and their children are skipped, and so is
// a part whose accessible name is blank (a widget hides its inner parts from a screen reader
// that way). The rows of a shown list all count, also those scrolled out of sight. A control
// the probe cannot find fails the test with the list of what it saw.
#include <QAccessible>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <functional>

namespace velto {

class ScreenProbe {
public:
    // Looks under `root`; without one, in every shown top-level window (dialogs included).
    explicit ScreenProbe(QWidget* root = nullptr);

    // The first visible control whose accessible name is `name`, of the
    // given role (NoRole: any), in the order of the accessibility tree; null when there is none.
    // The interface stays valid until the next call on the probe.
    QAccessibleInterface* find(const QString& name, QAccessible::Role role = QAccessible::NoRole) const;
    // The widget of that control (for a row: its item view); null when there is none.
    QWidget* widget(const QString& name, QAccessible::Role role = QAccessible::NoRole) const;

    // Whether a visible control is named `text` or holds it as its value.
    bool shows(const QString& text) const;
    // The names of the visible controls, and a field's text after its name, in tree order.
    QStringList texts() const;
    // The value of the named control: a field's text, a slider's position, a switch's state.
    QString value(const QString& name, QAccessible::Role role = QAccessible::NoRole) const;

    // Clicks the middle of the named control (a row of a list: scrolled into view first).
    // A disabled control takes no click, as for a member. False, and a failed test, when none.
    bool click(const QString& name, QAccessible::Role role = QAccessible::NoRole);
    // Clicks the named field to focus it and types `text` at its cursor.
    bool type(const QString& name, const QString& text, QAccessible::Role role = QAccessible::EditableText);
    // Presses a key on the widget that has the keyboard focus (else on the root's window).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Moves the virtual clock forward in steps of `step`, letting real events (the local test
    // service's sockets) in between, until `condition` holds or `within` has passed on it.
    // Before each step it waits, on events, for the calls to the test service on their way
    // (wire_watch.h). Needs a live VirtualTime.
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds within = std::chrono::seconds(5),
                 std::chrono::milliseconds step = std::chrono::milliseconds(10));

    // The visible tree, one control a line (role, name, value), for failure messages.
    QString describe() const;

private:
    void walk(const std::function<bool(QAccessibleInterface*, int depth)>& visit) const;
    QAccessibleInterface* require(const QString& name, QAccessible::Role role) const;

    QPointer<QWidget> root_;
    bool hasRoot_ = false;
};

}  // namespace velto

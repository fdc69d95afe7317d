#pragma once
// What the login-ID drill asks: first the login number five times, then, from memory, the
// login number followed by the handle three times; how a typed entry is judged; and how a
// hidden value is drawn. Plain rules, without widgets.
#include <QString>
#include <functional>
#include <vector>

namespace velto {

struct DrillStep {
    bool asksNumberFirst = false;
    QString label;  // what is drilled, in lower case
    QString value;  // the right answer
    int times = 0;
    QString explanation;
    std::function<bool(const QString& entry)> check;
    bool digitsOnly = false;
};

namespace login_id_drill {

// The two steps for that login number (the user id; 0 when signed out) and handle.
std::vector<DrillStep> steps(qint64 loginNumber, const QString& handle);

// "•" once for each character of the value, but at least 4 and at most 12 times.
QString hidden(const QString& value);

}  // namespace login_id_drill

}  // namespace velto

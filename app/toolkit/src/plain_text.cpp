/*
 * Prepares outside text for display among the app's own. outsideRun filters characters and
 * isolates text that could turn the reading direction, and escaped then makes the result fit for
 * HTML. Tool tips go another way: an application-wide event filter shows a tip that looks like
 * markup as literal text.
 */
#include "toolkit/src/plain_text.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace velto {

namespace {

// True for right-to-left letters, Arabic numbers and the explicit embedding, override and isolate
// characters, which can reorder the text around them.
bool turnsDirection(QChar::Direction direction) {
    switch (direction) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirPDF:
    case QChar::DirRLI:
    case QChar::DirLRI:
    case QChar::DirFSI:
    case QChar::DirPDI:
    case QChar::DirAN:
        return true;
    default:
        return false;
    }
}

constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

class PlainToolTips : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        const QString tip = widget->toolTip();
        // Returning false lets the event go on, so plain or empty tips keep Qt's usual handling.
        if (tip.isEmpty() || !Qt::mightBeRichText(tip)) return false;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), plainToolTip(tip), widget, QRect(),
                           widget->toolTipDuration());
        return true;
    }
};

}  // namespace

QString outsideRun(const QString& text) {
    QString run;
    run.reserve(text.size() + 2);
    bool isolate = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // The direction belongs to the whole code point: D83A DD00 is judged as U+1E900, a
            // right-to-left letter.
            const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1));
            isolate = isolate || turnsDirection(QChar::direction(code));
            run.append(c).append(text.at(i + 1));
            ++i;
            continue;
        }
        if (c.isSurrogate()) {
            run.append(QChar(QChar::ReplacementCharacter));
            continue;
        }
        // Tabs and line breaks are in this category too, so two lines run together without a
        // space.
        if (c.category() == QChar::Other_Control) continue;
        isolate = isolate || turnsDirection(c.direction());
        run.append(c);
    }
    if (!isolate) return run;
    // The isolate takes its direction from its first strong character and keeps it from the
    // surrounding sentence.
    return QChar(firstStrongIsolate) + run + QChar(popDirectionalIsolate);
}

QString escaped(const QString& text) { return outsideRun(text).toHtmlEscaped(); }

// Nothing is escaped here: outside text has to pass through escaped() before it is put into the
// HTML.
void showRichText(QLabel* label, const QString& html) {
    label->setTextFormat(Qt::RichText);
    label->setText(html);
}

QString plainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

void installPlainToolTips() {
    static QPointer<PlainToolTips> filter;
    // The application owns the filter, so the pointer clears with it and a later application gets
    // a new one.
    if (filter || !qApp) return;
    filter = new PlainToolTips(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace velto

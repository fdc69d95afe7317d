#pragma once
// The list row that reports a check's result: an icon, a title, and under it the status glyph
// and word in the status colour, then " · " and the detail. With an action it shows an
// open-in-new glyph and runs the action on a tap.
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

namespace velto {

struct Theme;
class ListRow;

enum class VeltoStatus { fine, partly, wrong };

class VeltoStatusTile : public QWidget {
    Q_OBJECT
public:
    VeltoStatusTile(QString icon, QString title, VeltoStatus status, QString statusWord, QString detail,
                    std::function<void()> onTap = {}, QWidget* parent = nullptr);
    static QColor colourOf(const Theme& theme, VeltoStatus status);
    static QString glyphOf(VeltoStatus status);  // an icon name
    ListRow* row() const { return row_; }
    // The subtitle as a member reads it: "<word> · <detail>".
    QString subtitleText() const;
    bool hasOpenMark() const { return openMark_; }

private:
    ListRow* row_;
    QString subtitle_;
    bool openMark_;
};

}  // namespace velto

#pragma once
// The full-page loading screen: a purple spinner and "Loading <what>…" under it, announced to
// accessibility as one live region "Loading <what>".
#include <QString>
#include <QWidget>

namespace velto {

class VeltoLoading : public QWidget {
    Q_OBJECT
public:
    explicit VeltoLoading(QString what, QWidget* parent = nullptr);
    QString shownText() const;

private:
    QString what_;
};

}  // namespace velto

#pragma once
// The Map tab's page: the app bar "Map" with the home's actions, the friends map, and the
// "Post" button that opens the post composer.
#include "ui/src/page_frame.h"

#include <QList>

class QPushButton;

namespace velto {

class ZavevidMapTab;
struct FriendsMapSources;

class VeltoMapPage : public PageFrame {
    Q_OBJECT
public:
    static inline const QString tabKey = QStringLiteral("zavevid-map");

    VeltoMapPage(const QList<QWidget*>& actions, QWidget* parent = nullptr);
    VeltoMapPage(const QList<QWidget*>& actions, FriendsMapSources sources, QWidget* parent = nullptr);

    ZavevidMapTab* tab() const { return tab_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build(const QList<QWidget*>& actions);
    ZavevidMapTab* tab_ = nullptr;
    QPushButton* post_ = nullptr;
};

}  // namespace velto

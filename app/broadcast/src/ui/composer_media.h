#pragma once
// The files a post in the composer carries: the ones the member picked (from the camera, the
// library or dragged in), and when a post is edited the ones it had, kept or taken out. It draws
// their rows on the sheet and opens a picked file full size on a tap.
#include "broadcast/src/models/broadcast.h"
#include "broadcast/src/ui/composer_rules.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace velto {

class Broadcasts;

class ComposerMedia : public QObject {
    Q_OBJECT
public:
    // `sheet` is the composer: the camera and the library open over it.
    ComposerMedia(std::optional<Broadcast> editing, Broadcasts& service, QWidget* sheet);

    const QList<PickedMedia>& picked() const { return picked_; }
    QStringList pickedPaths() const;
    // An edited post keeps the files it had unless the member took them out.
    bool keepsOld() const { return keepOld_; }

    // Adds files as the camera and the library hand them over; `noted` says which were left out.
    void add(const QStringList& paths);

    // The edited post's files with "stay" or "replaced", and a button to take them out.
    QWidget* keptRow(QWidget* parent);
    // The picked files as thumbnails, each with its remove badge.
    QWidget* pickedStrip(QWidget* parent);
    // "Share palette" (when `offerPalette`), "Camera" and "Photos and videos", and what is picked.
    QWidget* buttons(QWidget* parent, bool offerPalette);

signals:
    void changed();
    void noted(const QString& text);
    void paletteAsked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeFrom(bool camera);

    const std::optional<Broadcast> editing_;
    Broadcasts& service_;
    QWidget* sheet_;
    QList<PickedMedia> picked_;
    bool keepOld_;
};

}  // namespace velto

#pragma once
// A foldable card that remembers whether it was left open, per fold key, across app starts:
// a VeltoPanel whose header toggles it and whose state VeltoFolds keeps.
#include "ui/src/controls/velto_panel.h"
#include <QString>
#include <QWidget>
#include <optional>

namespace velto {

class VeltoFolds;

class VeltoFoldCard : public QWidget {
    Q_OBJECT
public:
    // A given open value wins over the remembered one; `initiallyOpen` is used when nothing is
    // remembered.
    VeltoFoldCard(VeltoFolds& folds, QString foldKey, VeltoPanelContent content,
                  std::optional<bool> open = std::nullopt, bool initiallyOpen = false, QWidget* parent = nullptr);

    bool isOpen() const { return open_; }
    const QString& foldKey() const { return foldKey_; }
    VeltoPanel* panel() const { return panel_; }
    QWidget* header() const { return panel_->header(); }
    void toggle();
    // The page gives a new open value: taken when it differs from the last given one and from
    // the state, without being remembered.
    void setGivenOpen(std::optional<bool> open);

private:
    VeltoFolds& folds_;
    QString foldKey_;
    std::optional<bool> given_;
    bool open_;
    VeltoPanel* panel_;
};

}  // namespace velto

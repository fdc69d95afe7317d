#pragma once
// The line under a draft on the Create tab that tells where its copy in the account stands: a
// small icon and the state's words in one colour, wrapping onto two lines at most. A state of
// kind `none`, or one without words, takes no room. Its page sets the state anew whenever the
// drafts engine notifies.
#include "create/src/create_cloud_state.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace velto {

class ElidedText;
class VeltoIcon;
struct Theme;

// The icon font's name of the state's icon; empty for `none`.
QString createCloudIcon(CreateCloudKind kind);
// The error colour for a state that needs the member, the primary colour once saved, the muted
// text colour otherwise.
QColor createCloudColour(CreateCloudKind kind, const Theme& theme);

class CreateCloudLine : public QWidget {
    Q_OBJECT
public:
    static constexpr double iconSize = 14;

    explicit CreateCloudLine(CreateCloudState state = {}, QWidget* parent = nullptr);

    void setState(CreateCloudState state);
    const CreateCloudState& state() const { return state_; }
    const VeltoIcon& icon() const { return *icon_; }
    const ElidedText& words() const { return *words_; }
    // Whether the line takes room at all.
    bool showsState() const;

private:
    CreateCloudState state_;
    VeltoIcon* icon_;
    ElidedText* words_;
};

}  // namespace velto

#pragma once
// The studio's clip strip: a row of 64 px tiles, one per clip, with their lengths under them,
// the selected one framed, and the Add button (a busy dot while files come in). A tile is
// selected by a tap or Enter; pressing and holding one starts a drag that moves the clip where
// it is dropped, and Ctrl+Left and Ctrl+Right move the selected clip from the keyboard.
#include "create/src/create_project.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QToolButton;

namespace velto {

class Timer;

class CreateStudioTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 64;
    CreateStudioTile(QWidget* parent);
    // `folder` is the draft's media folder, where a photo or video clip's picture is read.
    void present(const CreateClip& clip, const QString& folder, int index, int count, bool selected);
    const CreateClip& clip() const { return clip_; }
    int index() const { return index_; }
    QSize sizeHint() const override;

signals:
    // A held tile let go at `x` in the strip's row.
    void dropped(int x);
    // Ctrl+Left (-1) or Ctrl+Right (1).
    void moveKeyPressed(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CreateClip clip_;
    // The picture of a photo or video clip, made again when the clip's file changes.
    QPointer<QWidget> thumb_;
    QString thumbPath_;
    int index_ = 0;
    bool selected_ = false;
    bool dragging_ = false;
    std::shared_ptr<Timer> hold_;
};

class CreateStudioStrip : public QWidget {
    Q_OBJECT
public:
    explicit CreateStudioStrip(QWidget* parent = nullptr);
    void present(const std::vector<CreateClip>& clips, const QString& folder, const std::optional<QString>& selected,
                 bool adding);
    const std::vector<CreateStudioTile*>& tiles() const { return tiles_; }
    // The index a tile dropped at `x` (in the strip's row) goes to, counted after it was taken out.
    int dropIndex(const CreateStudioTile& dragged, int x) const;

signals:
    void selectTapped(const QString& clipId);
    void moveAsked(int from, int to);
    void addTapped();

private:
    QWidget* row_;
    QHBoxLayout* rowLayout_;
    std::vector<CreateStudioTile*> tiles_;
    QToolButton* add_;
    QWidget* busy_;
};

}  // namespace velto

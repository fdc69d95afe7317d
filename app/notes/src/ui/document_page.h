#pragma once
// One document of a note: its pages in order, each a picture. The member adds pages from
// picture files, signs a page with a drawn signature (and takes it off again), moves and
// removes pages, renames the document or removes it, and shares or saves it as a PDF. The page
// works on a copy of the block; picture files change in the note files as each action happens.
// It closes with the block when anything changed, a block without pages when the document was
// removed, and none otherwise. A picture leaves the note files only when no other page of the
// document and nothing the host names (other notes, other documents of the note) still shows it.
#include "notes/src/models/note_blocks.h"
#include "ui/src/page_frame.h"

#include <QByteArray>
#include <QMetaType>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace velto {

class BarAction;
class NoteFiles;

class DocumentPage : public PageFrame {
    Q_OBJECT
public:
    // Whether something besides this document shows the picture of a file reference.
    using ShownElsewhere = std::function<bool(const QString& reference)>;

    DocumentPage(DocBlock block, bool readOnly, NoteFiles& files, QWidget* parent = nullptr,
                 ShownElsewhere shownElsewhere = {});
    static QCoro::Task<std::optional<DocBlock>> open(QWidget* context, DocBlock block, bool readOnly);
    static QCoro::Task<std::optional<DocBlock>> open(QWidget* context, DocBlock block, bool readOnly, NoteFiles& files,
                                                     ShownElsewhere shownElsewhere = {});

    // The signature drawn last during this run; none at first.
    static std::optional<QByteArray>& rememberedSignature();

    DocBlock now() const { return DocBlock{name_, pages_}; }
    bool changed() const { return changed_; }
    bool busy() const { return busy_; }
    QString fileName() const;

    // The page menu of one page, as a task (tests await it).
    QCoro::Task<> pageMenu(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void makeBar();
    void rebuild();
    QWidget* pageCard(int index);
    void touch();
    void leave();
    void swap(int index, int other);
    void removePage(int index);
    // Removes the pictures that no page and nothing elsewhere shows any more.
    void release(const QStringList& references);
    QCoro::Task<> sign(int index, bool drawNew);
    QCoro::Task<> unsign(int index);
    QCoro::Task<> addPages();
    QCoro::Task<> rename();
    QCoro::Task<> removeAll();
    QCoro::Task<> makePdf(bool save);

    NoteFiles& files_;
    ShownElsewhere shownElsewhere_;
    QString name_;
    QStringList pages_;
    bool readOnly_;
    bool changed_ = false;
    bool busy_ = false;
    BarAction* share_ = nullptr;
    BarAction* save_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::DocBlock)

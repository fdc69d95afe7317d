#pragma once
// The home tab "Create": a start card with one button per way of starting a post, and the
// drafts card listing the drafts kept here and those kept only in the account, newest first,
// with the account's draft space under them. From here drafts are opened in the studio,
// renamed, duplicated and deleted.
#include "ui/src/page_frame.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace velto {

class CreateCloud;
class CreateDrafts;
class VeltoFoldCard;
class WidgetTimer;
class VeltoFolds;
struct CreateDraftInfo;
struct CreateRemoteDraft;

class VeltoCreatePage : public PageFrame {
    Q_OBJECT
public:
    static inline const QString foldKey = QStringLiteral("one.create.drafts");
    static inline const QString unreadable = QStringLiteral("That draft could not be read.");
    static constexpr int nameLimit = 60;

    // `actions` go into the app bar as they are.
    VeltoCreatePage(QList<QWidget*> actions, CreateDrafts& drafts, CreateCloud& cloud, VeltoFolds& folds,
                    QWidget* parent = nullptr);
    ~VeltoCreatePage() override;
    // The home's place builder, on the app's stores.
    static QWidget* place(QWidget* parent, const QList<QWidget*>& actions, QWidget* extra);

    VeltoFoldCard* draftsCard() const { return draftsCard_; }

    // Starts a post with "pick", "camera" or "text" in a new draft.
    QCoro::Task<> start(QString action);

private:
    QWidget* startCard();
    void rebuildDrafts();
    QWidget* draftTile(const CreateDraftInfo& entry, QWidget* parent);
    QWidget* remoteTile(const CreateRemoteDraft& remote, QWidget* parent);
    QWidget* plainThumb(const CreateDraftInfo& entry, QWidget* parent);
    // The cover's picture when the draft has one that is there, else its plain cover.
    QWidget* cover(const CreateDraftInfo& entry, QWidget* parent);
    QString spaceLine(int count) const;
    bool room();
    void showDrafts();
    QCoro::Task<> menu(CreateDraftInfo entry);
    QCoro::Task<> remoteMenu(CreateRemoteDraft remote);
    QCoro::Task<> open(QString id);
    QCoro::Task<> openRemote(CreateRemoteDraft remote);
    QCoro::Task<> removeRemote(CreateRemoteDraft remote);
    // The engine's questions and messages while no studio is open.
    QCoro::Task<> conflict(QString id);
    void tell(const QString& words, bool full);
    QCoro::Task<> rename(CreateDraftInfo entry);
    QCoro::Task<> duplicate(QString id);
    QCoro::Task<> remove(CreateDraftInfo entry);
    void run(const QString& area, std::function<QCoro::Task<>()> work);
    void say(const QString& text);

    CreateDrafts& drafts_;
    CreateCloud& cloud_;
    VeltoFolds& folds_;
    QVBoxLayout* column_;
    VeltoFoldCard* draftsCard_ = nullptr;
    WidgetTimer* draftsScroll_ = nullptr;  // while the drafts card eases into view
    // Whether a draft's cover picture is there, looked up once per draft id and cover path.
    QHash<QString, bool> coverThere_;
    // The engine may go before the page in tests that make their own.
    QPointer<CreateCloud> cloudAlive_;
    class Host;
    std::unique_ptr<Host> host_;
};

}  // namespace velto

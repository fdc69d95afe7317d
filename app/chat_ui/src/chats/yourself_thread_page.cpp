#include "chat_ui/src/chats/yourself_thread_page.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/friend_colours/velto_friend_colours.h"
#include "chat_ui/src/chats/friend_colours.h"
#include "media/src/media_names.h"
#include "chat_ui/src/lines/small_chat_views.h"
#include "media/src/ui/save_file_to_device.h"
#include "platform/src/app_folders.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/friendly_error.h"
#include "ui/src/notification_bar.h"
#include "ui/src/velto_app_bar.h"
#include "ui/src/velto_search_field.h"
#include "words/src/velto_when.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace velto {

using namespace velto_when;

namespace {

QString deviceOf(const ChatLine& line) {
    if (!line.extras().system.is_object()) return {};
    const auto found = line.extras().system.find("deviceName");
    if (found == line.extras().system.end() || !found->is_string()) return {};
    return QString::fromStdString(found->get<std::string>()).trimmed();
}

ChatThread threadOf(const QString& id) {
    if (std::optional<ChatThread> thread = VeltoChat::instance().yourself().threadById(id)) return *thread;
    if (id == ChatThread::veltoLocate) return ChatThread{ChatThread::veltoLocate, QStringLiteral("Velto Locate")};
    return ChatThread{ChatThread::system, QStringLiteral("System Messages")};
}

}  // namespace

QString yourselfThreadText(const QString& threadName, const std::vector<ChatLine>& lines, Timestamp now) {
    QString text = QStringLiteral("Velto  -  Yourself: ") + threadName + QLatin1Char('\n');
    text += QStringLiteral("Exported ") + chatDay(now, now) + QLatin1Char(' ') + chatClock(now) + QLatin1Char('\n');
    text += QLatin1Char('\n');
    for (const ChatLine& line : lines) {
        text += QLatin1Char('[') + chatDay(line.at, now) + QLatin1Char(' ') + chatClock(line.at) + QStringLiteral("] ");
        const QString device = deviceOf(line);
        if (!device.isEmpty()) text += device + QStringLiteral(": ");
        text += VeltoChat::wordsFor(line) + QLatin1Char('\n');
    }
    return text;
}

QStringList yourselfSearchTerms(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.toLower().split(blanks, Qt::SkipEmptyParts);
}

YourselfThreadPage::YourselfThreadPage(QString id, QWidget* parent)
    : QWidget(parent), id_(std::move(id)), thread_(threadOf(id_)), search_(new TextController({}, this)) {
    VeltoChat& engine = VeltoChat::instance();
    engine.yourself();
    startTask(QStringLiteral("system messages"), engine.systemMessages().fetch());

    auto* searchAction = new BarAction(QStringLiteral("search"), QStringLiteral("Search"), [this] { setSearching(!searching_); });
    auto* exportAction = new BarAction(QStringLiteral("share"), QStringLiteral("Export"), [this] {
        startOwnedTask(this, QStringLiteral("yourself export"), [this] { return exportThread(); });
    });
    auto* fetchAction = new BarAction(QStringLiteral("refresh"), QStringLiteral("Check for new ones"), [] {
        startTask(QStringLiteral("system messages"), VeltoChat::instance().systemMessages().fetch());
    });
    auto* bar = new VeltoAppBar(AppBarParts{.title = thread_.name,
                                            .actions = {searchAction, exportAction, fetchAction},
                                            .background = FriendColours::yourselfBar(this)},
                                this);

    searchRow_ = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(searchRow_);
    auto* field = new VeltoSearchField(search_, QStringLiteral("Search ") + thread_.name, searchRow_);
    auto* close = new BarAction(QStringLiteral("close"), QStringLiteral("Close search"), [this] { setSearching(false); }, searchRow_);
    searchLayout->addWidget(field, 1);
    searchLayout->addWidget(close);
    searchRow_->hide();

    // The log is drawn on the page's surface, newest at the bottom.
    log_ = new QScrollArea(this);
    log_->setAccessibleName(thread_.name);
    log_->setFrameShape(QFrame::NoFrame);
    log_->setWidgetResizable(true);
    log_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget(log_);
    auto* column = new QVBoxLayout(rows);
    const Spacing& spacing = Theme::of(this).metrics.spacing;
    column->setContentsMargins(spacing.s, spacing.s, spacing.s, spacing.s);
    // The newest entry is at the bottom, the entries together at the bottom while they are few.
    column->addStretch(1);
    rows_ = new KeyedRowList(rows);
    rows_->layout()->setSpacing(spacing.xs);
    column->addWidget(rows_);
    log_->setWidget(rows);
    connect(log_->verticalScrollBar(), &QScrollBar::rangeChanged, log_, [this](int, int max) { log_->verticalScrollBar()->setValue(max); });
    empty_ = new QLabel(this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setMargin(24);
    auto* foot = new QLabel(QStringLiteral("Read only."), this);
    foot->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(searchRow_);
    layout->addWidget(log_, 1);
    layout->addWidget(empty_, 1);
    layout->addWidget(foot);

    connect(&engine, &VeltoChat::changed, this, &YourselfThreadPage::redraw);
    connect(&VeltoFriendColours::instance(), &VeltoFriendColours::changed, this, &YourselfThreadPage::redraw);
    connect(search_, &TextController::changed, this, &YourselfThreadPage::redraw);
    redraw();
}

void YourselfThreadPage::setSearching(bool on) {
    searching_ = on;
    if (!on) search_->setText({});
    searchRow_->setVisible(on);
    if (on) searchRow_->findChild<QLineEdit*>()->setFocus();
    redraw();
}

std::vector<ChatLine> YourselfThreadPage::shownLines() const {
    const QStringList terms = searching_ ? yourselfSearchTerms(search_->text()) : QStringList{};
    std::vector<ChatLine> shown;
    for (const ChatLine& line : VeltoChat::instance().yourself().linesIn(id_)) {
        const QString words = VeltoChat::wordsFor(line).toLower();
        if (std::all_of(terms.begin(), terms.end(), [&](const QString& term) { return words.contains(term); }))
            shown.push_back(line);
    }
    return shown;
}

QString YourselfThreadPage::emptyText() const { return empty_->isHidden() ? QString() : empty_->text(); }

void YourselfThreadPage::redraw() {
    const std::vector<ChatLine> lines = shownLines();
    const QStringList terms = searching_ ? yourselfSearchTerms(search_->text()) : QStringList{};
    // An entry is a day's label or a line's card, known by what it shows: a new line adds its
    // card and the others stay as they are.
    struct Entry {
        QString key;
        std::function<QWidget*(QWidget* parent)> make;
        bool card = false;
    };
    std::vector<Entry> entries;
    QHash<QString, int> seen;
    const auto add = [&](const QStringList& shows, std::function<QWidget*(QWidget*)> make, bool card) {
        const QString look = shows.join(QLatin1Char('\n'));
        entries.push_back({look + QLatin1Char('\n') + QString::number(seen[look]++), std::move(make), card});
    };
    const Timestamp now = Clock::nowUtc();
    for (size_t i = 0; i < lines.size(); ++i) {
        const ChatLine& line = lines[i];
        if (i == 0 || !sameChatDay(lines[i - 1].at, line.at)) {
            const QString day = chatDay(line.at, now);
            add({QStringLiteral("day"), day}, [day](QWidget* parent) -> QWidget* {
                auto* label = new QLabel(day, parent);
                label->setAlignment(Qt::AlignCenter);
                return label;
            }, false);
        }
        QString detail = chatClock(line.at);
        const QString device = deviceOf(line);
        if (!device.isEmpty()) detail += QStringLiteral(" · ") + device;
        add({QStringLiteral("line"), line.id, line.text, detail, terms.join(QLatin1Char(' '))},
            [this, line, detail, terms](QWidget* parent) -> QWidget* {
                return new LogLineCard(line.text, detail, terms, [this, line] { copyLine(line); }, false, parent);
            }, true);
    }
    rows_->setItems(entries, [](const Entry& entry) { return entry.key; },
                    [this](const Entry& entry) { return entry.make(rows_); }, [](QWidget*, const Entry&) {});
    cards_.clear();
    for (const Entry& entry : entries)
        if (entry.card) cards_.push_back(static_cast<LogLineCard*>(rows_->row(entry.key)));
    if (lines.empty()) {
        empty_->setText(!terms.isEmpty() ? QStringLiteral("Nothing here says \"") + search_->text().trimmed() + QStringLiteral("\".")
                                         : QStringLiteral("Nothing logged yet. Sign-ins, contact backups, sharing sessions and "
                                                          "other account news show here."));
        log_->hide();
        empty_->show();
        return;
    }
    empty_->hide();
    log_->show();
}

void YourselfThreadPage::copyLine(const ChatLine& line) {
    const QString words = VeltoChat::wordsFor(line);
    if (words.isEmpty()) return;
    QGuiApplication::clipboard()->setText(words);
    NotificationBar::show(this, QStringLiteral("Copied."));
}

QCoro::Task<> YourselfThreadPage::exportThread() {
    const QString name = QStringLiteral("Yourself - ") + thread_.name + QStringLiteral(".txt");
    std::exception_ptr failure;
    QString path;
    try {
        const QString text = yourselfThreadText(thread_.name, VeltoChat::instance().yourself().linesIn(id_), Clock::nowUtc());
        const QString temporary = AppFolders::temporary();
        // The log is written in the private folder or nowhere: an empty folder would be the working folder.
        if (temporary.isEmpty()) throw std::runtime_error("There is no private folder to write the log in.");
        path = QDir(temporary).filePath(MediaNames::plain(name, QStringLiteral("Yourself.txt")));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error(file.errorString().toStdString());
        if (file.write(text.toUtf8()) < 0 || !file.flush()) throw std::runtime_error(file.errorString().toStdString());
        file.close();
        auto saving = guarded(this, saveFileToDevice(FileToSave{path, std::nullopt}, SaveKind::file, QStringLiteral("text/plain"), name));
        co_await saving;
    } catch (const OwnerGone&) {
        QFile::remove(path);
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // The member's saved copy is theirs; the one written for the dialog goes once it has ended.
    if (!path.isEmpty()) QFile::remove(path);
    if (failure) NotificationBar::show(this, QStringLiteral("Could not export. ") + friendlyError(failure));
}

}  // namespace velto

#include "chat_ui/src/chats/yourself_thread_page.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/friend_colours/velto_friend_colours.h"
#include "chat_ui/src/lines/small_chat_views.h"
#include "media/src/media_names.h"
#include "media/src/ui/save_file_to_device.h"
#include "members/src/ui/friend_colours.h"
#include "platform/src/app_folders.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_search_field.h"
#include "ui/src/friendly_error.h"
#include "words/src/velto_when.h"

#include <QAbstractListModel>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QFontMetricsF>
#include <algorithm>
#include <array>
#include <optional>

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

// One row of the log: a day's label (no line) or a line's card with its caption and the
// search terms it marks.
struct YourselfLogEntry {
    QString words;
    QString caption;
    QStringList terms;
    // The line's place among the log's lines, and its id; none for a day's label.
    int line = -1;
    QString lineId;

    bool sameAs(const YourselfLogEntry& other) const {
        return words == other.words && caption == other.caption && terms == other.terms && lineId == other.lineId &&
               (line < 0) == (other.line < 0);
    }
};

// The log's rows, with each row's height kept for the width it was measured at: opening a long
// log measures every row once, and a new line measures only itself.
class YourselfLogModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(entries_.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const YourselfLogEntry& entry = entries_[size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return entry.words;
        return {};
    }
    const YourselfLogEntry& entry(int row) const { return entries_[size_t(row)]; }
    const ChatLine* lineAt(int row) const {
        const int line = entries_[size_t(row)].line;
        return line < 0 ? nullptr : &lines_[size_t(line)];
    }

    // Lines added after the ones shown are new rows; any other change shows the log afresh.
    void setEntries(std::vector<YourselfLogEntry> entries, std::vector<ChatLine> lines) {
        lines_ = std::move(lines);
        const size_t kept = entries_.size();
        const bool grows = entries.size() > kept &&
                           std::equal(entries_.begin(), entries_.end(), entries.begin(),
                                      [](const YourselfLogEntry& a, const YourselfLogEntry& b) { return a.sameAs(b); });
        if (grows) {
            beginInsertRows({}, int(kept), int(entries.size()) - 1);
            entries_ = std::move(entries);
            heights_.resize(entries_.size(), -1);
            endInsertRows();
            return;
        }
        if (entries.size() == kept && std::equal(entries_.begin(), entries_.end(), entries.begin(),
                                                 [](const YourselfLogEntry& a, const YourselfLogEntry& b) { return a.sameAs(b); }))
            return;
        beginResetModel();
        entries_ = std::move(entries);
        forgetMeasures();
        endResetModel();
    }

    int rowHeight(const QWidget* look, int row, int width) const {
        if (width != measuredWidth_) {
            forgetMeasures();
            measuredWidth_ = width;
        }
        int& height = heights_[size_t(row)];
        if (height < 0) {
            const YourselfLogEntry& entry = entries_[size_t(row)];
            if (entry.line < 0) {
                height = look->fontMetrics().height() + Theme::of(look).metrics.spacing.s;
            } else if (entry.terms.isEmpty() && fitsOneLine(look, width, entry)) {
                // As tall as every other card of one line of words and one of caption.
                if (oneLineHeight_ < 0)
                    oneLineHeight_ = LogLineCard::heightFor(look, width, QStringLiteral("x"), QStringLiteral("x"), {});
                height = oneLineHeight_;
            } else {
                height = LogLineCard::heightFor(look, width, entry.words, entry.caption, entry.terms);
            }
        }
        return height;
    }

    // The whole log's height at the view's width, with the view's spacing around each row.
    int height(const QListView* view) const {
        const int width = view->viewport()->width();
        int total = 0;
        for (int row = 0; row < rowCount(); ++row) total += rowHeight(view, row, width) + 2 * view->spacing();
        return total;
    }

private:
    // Heights, letter widths and the one-line height are measured again together, so a new font
    // that came with new entries or a new width is never read through old widths.
    void forgetMeasures() const {
        heights_.assign(entries_.size(), -1);
        oneLineHeight_ = -1;
        wordsAdvances_.reset();
        captionAdvances_.reset();
    }

    // Whether the card's words and caption surely take one line each, from their letters' widths:
    // most lines are short, and laying out thousands of them to measure them is what a long log's
    // first frame would wait for. Letters other than Latin-1 ones of the font itself, and words
    // near the width, are laid out.
    bool fitsOneLine(const QWidget* look, int width, const YourselfLogEntry& entry) const {
        const Theme& theme = Theme::of(look);
        if (!wordsAdvances_) {
            wordsAdvances_.emplace(theme.text.bodyMedium.fontFor(look));
            captionAdvances_.emplace(theme.text.labelSmall.fontFor(look));
        }
        const double room = LogLineCard::wordsWidth(width);
        return wordsAdvances_->surelyWithin(entry.words, room) && captionAdvances_->surelyWithin(entry.caption, room);
    }

    // The widths of a font's Latin-1 letters, found once each.
    class LetterWidths {
    public:
        explicit LetterWidths(const QFont& font) : metrics_(font) { widths_.fill(-2); }
        bool surelyWithin(const QString& text, double room) {
            double total = 0;
            for (const QChar letter : text) {
                const char16_t code = letter.unicode();
                if (code < 0x20 || code >= 0x100 || (code >= 0x7f && code < 0xa0)) return false;
                double& width = widths_[code];
                // -2: not looked at yet; -1: not in the font, so drawn in another.
                if (width == -2) width = metrics_.inFont(letter) ? metrics_.horizontalAdvance(letter) : -1;
                if (width < 0) return false;
                total += width;
            }
            // Room to spare for kerning and rounding, which the letters' own widths leave out.
            return total * 1.05 + 4 <= room;
        }

    private:
        QFontMetricsF metrics_;
        std::array<double, 0x100> widths_;
    };

    std::vector<YourselfLogEntry> entries_;
    std::vector<ChatLine> lines_;
    mutable std::vector<int> heights_;
    mutable int measuredWidth_ = -1;
    mutable std::optional<LetterWidths> wordsAdvances_;
    mutable std::optional<LetterWidths> captionAdvances_;
    mutable int oneLineHeight_ = -1;
};

// Paints a line's card as LogLineCard draws it, and a day's label centred in the page's text.
class YourselfLogDelegate : public QStyledItemDelegate {
public:
    YourselfLogDelegate(QListView* view, const YourselfLogModel* model) : QStyledItemDelegate(view), view_(view), model_(model) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int width = view_->viewport()->width();
        return QSize(width - 2 * view_->spacing(), model_->rowHeight(view_, index.row(), width));
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const YourselfLogEntry& entry = model_->entry(index.row());
        if (entry.line >= 0) {
            LogLineCard::paint(*painter, view_, option.rect, entry.words, entry.caption, entry.terms, false);
            return;
        }
        painter->save();
        painter->setFont(view_->font());
        painter->setPen(view_->palette().color(QPalette::WindowText));
        painter->drawText(option.rect, Qt::AlignCenter, entry.words);
        painter->restore();
    }

private:
    QListView* view_;
    const YourselfLogModel* model_;
};

// The log's list: the page's surface behind it, no selection, and a long press (a right click)
// or the menu key on a line runs `hold` with it.
class YourselfLogView : public QListView {
public:
    YourselfLogView(std::function<void(const ChatLine&)> hold, QWidget* parent) : QListView(parent), hold_(std::move(hold)) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setSelectionMode(QAbstractItemView::NoSelection);
        setResizeMode(QListView::Adjust);
        setUniformItemSizes(false);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    // A mouse's comes through the viewport, in its coordinates; the keyboard's holds the current row.
    void contextMenuEvent(QContextMenuEvent* event) override {
        holdAt(event->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(event->pos()));
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Menu) {
            holdAt(currentIndex());
            return;
        }
        QListView::keyPressEvent(event);
    }
public:
    // The list stands as tall as its rows while they fit. Until it shows with its width, its rows
    // are measured when it does.
    void fitRows() {
        if (!isVisible()) return;
        if (auto* log = static_cast<YourselfLogModel*>(model())) setMaximumHeight(log->height(this) + 2 * frameWidth());
    }

protected:
    void showEvent(QShowEvent* event) override {
        QListView::showEvent(event);
        fitRows();
    }
    void resizeEvent(QResizeEvent* event) override {
        QListView::resizeEvent(event);
        // The rows' heights follow the width.
        if (event->size().width() != event->oldSize().width()) fitRows();
    }

private:
    void holdAt(const QModelIndex& index) {
        if (!index.isValid() || !hold_) return;
        if (const ChatLine* line = static_cast<const YourselfLogModel*>(model())->lineAt(index.row())) hold_(*line);
    }

    std::function<void(const ChatLine&)> hold_;
};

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

    // The log is drawn on the page's surface, newest at the bottom. Its rows are painted, so a
    // long log costs no widget per line.
    logArea_ = new QWidget(this);
    auto* column = new QVBoxLayout(logArea_);
    const Spacing& spacing = Theme::of(this).metrics.spacing;
    column->setContentsMargins(spacing.s, spacing.s, spacing.s, spacing.s);
    column->setSpacing(0);
    model_ = new YourselfLogModel(this);
    log_ = new YourselfLogView([this](const ChatLine& line) { copyLine(line); }, logArea_);
    log_->setAccessibleName(thread_.name);
    log_->setModel(model_);
    log_->setItemDelegate(new YourselfLogDelegate(log_, model_));
    log_->setSpacing(spacing.xs / 2);
    // The entries stand together at the bottom while they are few.
    column->addStretch(1);
    column->addWidget(log_);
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
    layout->addWidget(logArea_, 1);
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
    if (terms.isEmpty()) return VeltoChat::instance().yourself().linesIn(id_);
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
    std::vector<ChatLine> lines = shownLines();
    const QStringList terms = searching_ ? yourselfSearchTerms(search_->text()) : QStringList{};
    std::vector<YourselfLogEntry> entries;
    entries.reserve(lines.size() + 8);
    const Timestamp now = Clock::nowUtc();
    // Each line's local time is worked out once, for its day and its clock: each costs a look at
    // the time zone.
    QDate previousDay;
    for (size_t i = 0; i < lines.size(); ++i) {
        const ChatLine& line = lines[i];
        const QDateTime local = line.at.toLocal();
        const QDate day = local.date();
        if (i == 0 || day != previousDay) entries.push_back({chatDay(line.at, now), {}, {}, -1, {}});
        previousDay = day;
        QString detail = chatClock(local.time());
        const QString device = deviceOf(line);
        if (!device.isEmpty()) detail += QStringLiteral(" · ") + device;
        // A line without words (a photo, a video) is named as the chat names it.
        entries.push_back({line.text.isEmpty() ? VeltoChat::wordsFor(line) : line.text, detail, terms, int(i), line.id});
    }
    const bool none = lines.empty();
    model_->setEntries(std::move(entries), std::move(lines));
    if (none) {
        empty_->setText(!terms.isEmpty() ? QStringLiteral("Nothing here says \"") + search_->text().trimmed() + QStringLiteral("\".")
                                         : QStringLiteral("Nothing logged yet. Sign-ins, contact backups, sharing sessions and "
                                                          "other account news show here."));
        logArea_->hide();
        empty_->show();
        return;
    }
    empty_->hide();
    logArea_->show();
    static_cast<YourselfLogView*>(log_)->fitRows();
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

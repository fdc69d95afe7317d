/*
 * Shows the shared files and text in a menu sheet and carries out the one action picked from it.
 * open() awaits the sheet, turns the picked number back into a Choice and passes it to carryOut(),
 * which checks the files and calls the helper for that choice. The helpers report failure by
 * throwing, and open() turns what they throw into a banner. body() fills the menu from choices(),
 * so the rows and the numbers they send back rest on the same enum.
 */
#include "media/src/ui/desktop_share_sheet.h"

#include "media/src/camera_media_exception.h"
#include "media/src/media_names.h"
#include "media/src/media_saving.h"
#include "media/src/ui/save_file_to_device.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/file_dialog_answer.h"
#include "toolkit_core/src/debug_line.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/friendly_error.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/url_opener.h"
#include "ui/src/velto_icons.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace velto {

namespace {

constexpr int thumbSize = 48;
constexpr int textLinesShown = 3;

const QString mailProgramName = QStringLiteral("xdg-email");

// Looked up anew at each call, with an empty string when the program is not found. choices() uses
// that to leave e-mail out, and sendByMail() asks again because the sheet may have been open for a
// while.
QString mailProgram() { return QStandardPaths::findExecutable(mailProgramName); }

bool isPicture(const SharedFile& file) {
    // A type given with the file wins; the path is consulted only when there is none.
    if (file.mime) return file.mime->startsWith(QLatin1String("image/"));
    return mimeFor(file.path).startsWith(QLatin1String("image/"));
}

// The name a file goes out under: its own, reduced to a plain file name.
QString nameOf(const SharedFile& file) { return MediaNames::plain(QFileInfo(file.path).fileName()); }

// isFile() is false for a missing path and for a folder. The first such entry throws, so callers
// run this before they write or open anything.
void requireFiles(const std::vector<SharedFile>& files) {
    for (const SharedFile& file : files)
        if (!QFileInfo(file.path).isFile()) throw CameraMediaException(DesktopShareSheet::fileGone);
}

// A free name in `folder` for `name`: the name itself, else "name (2).ext", "name (3).ext" …,
// so saving several files into a folder never writes over what is there.
QString freePath(const QDir& folder, const QString& name) {
    if (!QFileInfo::exists(folder.filePath(name))) return folder.filePath(name);
    const QFileInfo info(name);
    // completeBaseName() cuts at the last dot, so a taken "notes.tar.gz" becomes "notes.tar
    // (2).gz". A name without a suffix gets no trailing dot: "notes" becomes "notes (2)".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = folder.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

// Wraps whatever the write throws in a CameraMediaException, the type whose message open() shows
// word for word.
void writeCopy(const SharedFile& file, const QString& target) {
    try {
        writeFileTo(FileToSave{file.path, std::nullopt}, target);
    } catch (const std::exception& failure) {
        throw CameraMediaException(QStringLiteral("Could not save a copy: %1").arg(errorText(failure)));
    }
}

QCoro::Task<std::optional<QString>> chooseFolder() {
    if (DesktopShareSheet::hooks.folderChooser) co_return co_await DesktopShareSheet::hooks.folderChooser();
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    // No variable here owns the dialog after the answer, so it deletes itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    auto answering = chosenFileOf(dialog);
    co_return co_await answering;
}

// One file goes through a save dialog, and the path chosen there is written as it stands. Several
// files go into one chosen folder under names from freePath(). A cancelled dialog ends the task
// quietly with nothing written. The list is taken by value because it has to outlive the wait for
// the dialog.
QCoro::Task<> saveCopies(std::vector<SharedFile> files) {
    if (files.size() == 1) {
        auto choosing = SaveFileDialog::choose(nameOf(files.front()));
        const std::optional<QString> target = co_await choosing;
        if (!target || target->isEmpty()) co_return;
        // Checked once more, since a file can disappear while the dialog is open.
        requireFiles(files);
        writeCopy(files.front(), *target);
        co_return;
    }
    auto choosing = chooseFolder();
    const std::optional<QString> folder = co_await choosing;
    if (!folder || folder->isEmpty()) co_return;
    requireFiles(files);
    const QDir into(*folder);
    // Each copy is written before the next name is looked up, so two shared files both called
    // "a.jpg" end up as "a.jpg" and "a (2).jpg".
    for (const SharedFile& file : files) writeCopy(file, freePath(into, nameOf(file)));
}

void openFiles(const std::vector<SharedFile>& files) {
    // The platform's opener itself: the URL opener's own check lets only web and contact
    // addresses through, and these are the app's own files.
    for (const SharedFile& file : files) {
        const QUrl url = QUrl::fromLocalFile(QFileInfo(file.path).absoluteFilePath());
        // An empty opener hook counts as a refusal. The loop stops at the first file that is
        // refused, and those before it stay open.
        if (!UrlOpener::hooks.opener || !UrlOpener::hooks.opener(url))
            throw CameraMediaException(QStringLiteral("No app on this computer opened %1.").arg(nameOf(file)));
    }
}

// Picks the clipboard form by what is shared. A single picture goes as image data with the text
// beside it, other files go as a list of URLs with their paths as plain text, and without files
// the text goes alone.
void copyToClipboard(const std::vector<SharedFile>& files, const QString& text) {
    auto* data = new QMimeData;
    if (files.size() == 1 && isPicture(files.front())) {
        QImageReader reader(files.front().path);
        // Applies the orientation stored in the picture, so a photo taken sideways is pasted
        // upright.
        reader.setAutoTransform(true);
        const QImage picture = reader.read();
        if (picture.isNull())
            throw CameraMediaException(QStringLiteral("Could not read the picture: %1").arg(reader.errorString()));
        data->setImageData(picture);
        if (!text.isEmpty()) data->setText(text);
    } else if (!files.empty()) {
        QList<QUrl> urls;
        QStringList paths;
        for (const SharedFile& file : files) {
            const QString path = QFileInfo(file.path).absoluteFilePath();
            urls << QUrl::fromLocalFile(path);
            paths << path;
        }
        data->setUrls(urls);
        // The plain paths serve programs that accept text but no file URLs, one path to a line.
        data->setText(paths.join(QLatin1Char('\n')));
    } else {
        data->setText(text);
    }
    // The clipboard takes ownership of the data, so it must not be deleted or changed after this.
    QGuiApplication::clipboard()->setMimeData(data);
}

void sendByMail(const std::vector<SharedFile>& files, const QString& text) {
    const QString program = mailProgram();
    if (program.isEmpty()) throw CameraMediaException(QStringLiteral("This computer has no mail program."));
    // Each file and the text are arguments of their own: nothing goes through a shell.
    QStringList arguments;
    // One file and the text "Hi" give the four arguments --attach, the file's path, --body and Hi.
    // Absolute paths keep their meaning whatever folder the mail program works in.
    for (const SharedFile& file : files) arguments << QStringLiteral("--attach") << QFileInfo(file.path).absoluteFilePath();
    if (!text.isEmpty()) arguments << QStringLiteral("--body") << text;
    // A true result means that the program was started, not that a mail was written or sent.
    if (!QProcess::startDetached(program, arguments))
        throw CameraMediaException(QStringLiteral("The mail program did not start."));
}

// Files and text are taken by value, because the save branch suspends while its dialog is open and
// the caller's objects need not last that long. The other branches run straight through.
QCoro::Task<> carryOut(DesktopShareSheet::Choice choice, std::vector<SharedFile> files, QString text) {
    // Checked when the member chooses, before any dialog: a file gone by then is all they hear.
    requireFiles(files);
    switch (choice) {
    case DesktopShareSheet::Choice::save: {
        auto saving = saveCopies(std::move(files));
        co_await saving;
        break;
    }
    case DesktopShareSheet::Choice::open: openFiles(files); break;
    case DesktopShareSheet::Choice::copy: copyToClipboard(files, text); break;
    case DesktopShareSheet::Choice::email: sendByMail(files, text); break;
    }
}

QString iconOf(DesktopShareSheet::Choice choice) {
    switch (choice) {
    case DesktopShareSheet::Choice::save: return QStringLiteral("save_alt");
    case DesktopShareSheet::Choice::open: return QStringLiteral("open_in_new");
    case DesktopShareSheet::Choice::copy: return QStringLiteral("content_copy");
    case DesktopShareSheet::Choice::email: return QStringLiteral("email");
    }
    // Reached only by a number outside the enum. With no default case above, compilers can warn
    // when a new Choice lacks its icon.
    return {};
}

QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Set before the text, so a file name or message that contains tags is shown literally and not
    // rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    style.applyTo(label);
    return label;
}

// The text's first lines, with an ellipsis when there is more.
QString firstLines(const QString& text) {
    // Counts line breaks, not wrapped lines: five lines give the first three with the ellipsis
    // right after the third, while one very long line is returned whole.
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString shown = lines.mid(0, textLinesShown).join(QLatin1Char('\n'));
    if (lines.size() > textLinesShown) shown += QStringLiteral("\u2026");
    return shown;
}

QWidget* fileRow(const SharedFile& file, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(theme.metrics.spacing.s, theme.metrics.spacing.xs, theme.metrics.spacing.s,
                             theme.metrics.spacing.xs);
    line->setSpacing(theme.metrics.spacing.m);
    const QFileInfo info(file.path);
    const QString name = nameOf(file);
    // Stays empty for a file that is gone; the row then shows and announces the name alone.
    const QString size = info.isFile() ? QLocale().formattedDataSize(info.size()) : QString();
    if (isPicture(file)) {
        auto* picture = new QLabel(row);
        picture->setFixedSize(thumbSize, thumbSize);
        picture->setAlignment(Qt::AlignCenter);
        line->addWidget(picture);
        // Decoded off the UI loop, at the size it is drawn; the label goes with the sheet.
        auto* decoding = new QFutureWatcher<QImage>(picture);
        QObject::connect(decoding, &QFutureWatcher<QImage>::finished, picture, [decoding, picture] {
            const QImage thumb = decoding->result();
            // A picture that can't be decoded leaves its square empty, and the row keeps its
            // layout.
            if (!thumb.isNull()) picture->setPixmap(QPixmap::fromImage(thumb));
        });
        // The future is set after the connection, so a decode that ends quickly is still noticed.
        // The path is copied into the lambda because it runs on another thread and may outlast the
        // sheet.
        decoding->setFuture(QtConcurrent::run([path = file.path] {
            QImageReader reader(path);
            reader.setAutoTransform(true);
            const QSize full = reader.size();
            // A 4000 by 3000 picture is decoded at 48 by 36. Rotation is applied after scaling, so
            // a sideways one ends as 36 by 48 and still fits the square.
            if (full.isValid()) reader.setScaledSize(full.scaled(thumbSize, thumbSize, Qt::KeepAspectRatio));
            return reader.read();
        }));
    } else {
        // A 32 px icon in the same 48 px square as a thumbnail, so the names line up in mixed
        // lists.
        auto* icon = new VeltoIcon(QStringLiteral("insert_drive_file"), thumbSize * 2 / 3, theme.mutedText(), row);
        icon->setFixedSize(thumbSize, thumbSize);
        line->addWidget(icon);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel* title = plainLabel(name, theme.text.bodyLarge.withColour(theme.scheme.onSurface), row);
    title->setWordWrap(true);
    texts->addWidget(title);
    if (!size.isEmpty()) texts->addWidget(plainLabel(size, theme.text.bodySmall.withColour(theme.mutedText()), row));
    line->addLayout(texts, 1);
    row->setAccessibleName(size.isEmpty() ? name : name + QStringLiteral(", ") + size);
    KitAccessible::markGroup(row);
    return row;
}

// Up and Down move between the choices as Tab does.
class ShareSheetBody : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
            // True moves forward and false back. Returning without the base call leaves the event
            // accepted, so the arrow key does not travel on to the parent.
            focusNextPrevChild(event->key() == Qt::Key_Down);
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

}  // namespace

std::vector<DesktopShareSheet::Choice> DesktopShareSheet::choices(const std::vector<SharedFile>& files) {
    std::vector<Choice> offered;
    if (!files.empty()) {
        offered.push_back(Choice::save);
        offered.push_back(Choice::open);
    }
    // Copy needs neither a file nor another program, so the list is never empty.
    offered.push_back(Choice::copy);
    if (!mailProgram().isEmpty()) offered.push_back(Choice::email);
    return offered;
}

QString DesktopShareSheet::label(Choice choice) {
    switch (choice) {
    case Choice::save: return QStringLiteral("Save a copy\u2026");
    case Choice::open: return QStringLiteral("Open with another app");
    case Choice::copy: return QStringLiteral("Copy");
    case Choice::email: return QStringLiteral("E-mail");
    }
    return {};
}

QWidget* DesktopShareSheet::body(const std::vector<SharedFile>& files, const QString& text, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* body = new ShareSheetBody(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme.metrics.spacing.xs);
    QLabel* heading = plainLabel(title, theme.text.titleLarge.withColour(theme.scheme.onSurface), body);
    heading->setContentsMargins(theme.metrics.spacing.s, 0, theme.metrics.spacing.s, theme.metrics.spacing.s);
    column->addWidget(heading);
    for (const SharedFile& file : files) column->addWidget(fileRow(file, body));
    if (!text.isEmpty()) {
        QLabel* shown = plainLabel(firstLines(text), theme.text.bodyMedium.withColour(theme.mutedText()), body);
        shown->setWordWrap(true);
        shown->setContentsMargins(theme.metrics.spacing.s, theme.metrics.spacing.xs, theme.metrics.spacing.s,
                                  theme.metrics.spacing.xs);
        column->addWidget(shown);
    }
    std::vector<VeltoMenuItem> items;
    // The row's value is the enum's number, which open() casts back; the menu's order follows
    // choices() and not the enum.
    for (Choice choice : choices(files))
        items.push_back(VeltoMenuItem{.icon = iconOf(choice), .title = label(choice), .value = int(choice)});
    column->addWidget(new VeltoMenuSheet(VeltoMenuSheetParts{.items = std::move(items)}, body));
    return body;
}

QCoro::Task<> DesktopShareSheet::open(std::vector<SharedFile> files, QString text) {
    ShowMenuSheet menu;
    // The builder gets copies, since files and text are moved into carryOut() further down.
    menu.builder = [files, text](QWidget* parent) { return body(files, text, parent); };
    auto showing = showVeltoMenuSheet<int>(nullptr, std::move(menu));
    const std::optional<int> picked = co_await showing;
    // No value means that the sheet was closed without a choice.
    if (!picked) co_return;
    // A CameraMediaException carries wording fit for display and is shown as it is; anything else
    // goes through friendlyError() first.
    try {
        auto running = carryOut(Choice(*picked), std::move(files), std::move(text));
        co_await running;
    } catch (const CameraMediaException& failure) {
        NotificationBar::show(nullptr, failure.message());
    } catch (...) {
        NotificationBar::show(nullptr, friendlyError(std::current_exception()));
    }
}

}  // namespace velto

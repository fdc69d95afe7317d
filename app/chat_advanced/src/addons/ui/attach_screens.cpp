/*
 * Builds what the member sees between choosing to attach and sending: the sheet of ways to attach,
 * small tiles for picked files, and the dialog that shows one photo with its caption. Pictures are
 * decoded in tasks owned by their widget, which first appears without them and fills in later. In
 * the photo dialog the caption controller and the edited bytes are the shared state: the field and
 * the editor write them, and Attach reads both into the answer. An edit always takes precedence
 * over the file's own picture.
 */
#include "chat_advanced/src/addons/ui/attach_screens.h"

#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "media/src/picture_decoding.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/text/plain_text_binding.h"
#include "ui/src/velto_icons.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr double tileRadius = 8;
constexpr int tileDecodeWidth = 128;

// A picked picture decoded off the UI loop, from its bytes when it came with them.
QCoro::Task<std::optional<QImage>> decodePicked(PickedFile file, PictureBound bound) {
    // The file was taken by value, so the coroutine keeps its bytes and path alive while the
    // decoding runs.
    if (file.bytes) {
        auto decoding = decodePicture(*file.bytes, bound);
        co_return co_await decoding;
    }
    auto decoding = decodePictureFile(file.path, bound);
    co_return co_await decoding;
}

// One tile: the picture decoded off the UI loop at tile size and cropped to fill, or the file icon.
class ThumbnailTile : public QWidget {
public:
    ThumbnailTile(const PickedFile& file, QWidget* parent) : QWidget(parent) {
        setFixedSize(FileThumbnails::tileSide, FileThumbnails::tileSide);
        setAccessibleName(file.name);
        // Without a picture to decode, picture_ stays null and painting falls to the file icon.
        if (!file.isImage()) return;
        const PictureBound bound{.cacheWidth = tileDecodeWidth,
                                 .box = QSize(tileDecodeWidth, tileDecodeWidth),
                                 .fit = PictureFit::cover};
        // The parameter is a reference that may be gone once the task resumes, so the task gets a
        // copy.
        const PickedFile source = file;
        startOwnedTask(this, QStringLiteral("thumbnail"), [this, source, bound]() -> QCoro::Task<> {
            auto decoding = guarded(this, decodePicked(source, bound));
            const std::optional<QImage> decoded = co_await decoding;
            // A picture that cannot be decoded leaves the icon in place.
            if (!decoded) co_return;
            picture_ = *decoded;
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), tileRadius, tileRadius);
        painter.setClipPath(shape);
        // Painted first, so a picture with transparent parts has the theme's ground behind it.
        painter.fillRect(rect(), theme.scheme.surfaceContainerHighest.value_or(theme.scheme.surface));
        if (!picture_.isNull()) {
            // Scaled until both sides are covered, then centred, with the clip cutting the
            // overhang. Were the tile 60 wide, a 200 by 100 picture would become 120 by 60 and
            // start at x = -30.
            const QSize scaled = picture_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
            painter.drawImage(target, picture_);
            return;
        }
        const double side = height() / 2.0;
        const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
        VeltoIcons::paint(painter, box, QStringLiteral("insert_drive_file"), theme.mutedText());
    }

private:
    QImage picture_;
};

}  // namespace

std::vector<AttachChoice> attachSheetChoices() {
    std::vector<AttachChoice> choices;
    for (AttachChoice choice : allAttachChoices()) {
        // The two camera choices have no row in this sheet.
        if (choice == AttachChoice::takePhoto || choice == AttachChoice::recordVideo) continue;
        // Asked each time the list is built, so the row appears only while a recorder is in place.
        if (choice == AttachChoice::videoMessage && !VeltoChatHooks::hooks.recordVideoMessage) continue;
        choices.push_back(choice);
    }
    return choices;
}

VeltoMenuSheetParts attachSheetParts() {
    VeltoMenuSheetParts parts;
    parts.title = QStringLiteral("Attach");
    parts.footer = attachNote;
    for (AttachChoice choice : attachSheetChoices()) {
        const AttachChoiceLook look = lookOf(choice);
        // The value carried by the row is the choice itself, of the same type showAttachSheet asks
        // the menu for.
        parts.items.push_back({.icon = look.icon, .colour = look.colour, .title = look.label,
                               .value = QVariant::fromValue(choice)});
    }
    return parts;
}

QCoro::Task<std::optional<AttachChoice>> showAttachSheet(QWidget* context) {
    const VeltoMenuSheetParts parts = attachSheetParts();
    auto choosing = showVeltoMenuSheet<AttachChoice>(
        context, ShowMenuSheet{.items = parts.items, .title = parts.title, .footer = parts.footer});
    co_return co_await choosing;
}

FileThumbnails::FileThumbnails(const std::vector<PickedFile>& files, QWidget* parent) : QWidget(parent) {
    auto* flow = new FlowLayout(this, gap, gap);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const PickedFile& file : files) {
        // Files past the limit get no tile, so tiles_ counts what is shown and not what was
        // picked.
        if (tiles_ == shownAtMost) break;
        flow->addWidget(new ThumbnailTile(file, this));
        ++tiles_;
    }
}

namespace {

// The photo's caption: one line that grows to four and then scrolls. Shift+Enter starts a line;
// Enter goes on to the dialog, which attaches.
class CaptionField : public QPlainTextEdit {
public:
    static constexpr int mostLines = 4;

    CaptionField(const QFont& font, QWidget* parent) : QPlainTextEdit(parent) {
        setFont(font);
        setPlaceholderText(QStringLiteral("Caption"));
        setAccessibleName(QStringLiteral("Caption"));
        // Tab moves on to the buttons instead of being typed into the caption.
        setTabChangesFocus(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QPlainTextEdit::textChanged, this, &CaptionField::fit);
        // Text changes alone would leave the empty field at its default height; this sets it to
        // one line from the start.
        fit();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Return is the main key and Enter the keypad's; both are handled alike.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (event->modifiers() & Qt::ShiftModifier) {
                // Inserted by hand as an ordinary line break, where the base class would put a
                // line separator character for Shift+Enter.
                textCursor().insertText(QStringLiteral("\n"));
            } else {
                // An ignored key event travels on to the parent widget; accepted here, it would
                // never get there.
                event->ignore();  // the dialog frame's
            }
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        // A new width wraps the text differently, so the line count has to be taken again.
        fit();
    }

private:
    void fit() {
        // A plain text document measures its height in lines, wrapped ones included.
        const int written = int(document()->size().height());
        // Held between 1 and 4: nine lines still give the height of four, and the rest scrolls.
        const int lines = qBound(1, written, mostLines);
        // The margin and the frame count twice, above and below. Three lines at a spacing of 20
        // with a margin of 4 and a frame of 1 make 60 + 8 + 2 = 70.
        const int height = lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + 2 * frameWidth();
        // Setting the height causes a resize, which calls fit again; the comparison ends that
        // round once the height is right.
        if (this->height() != height) setFixedHeight(height);
        // Grown to hold every line, it shows them from the first (it scrolled while it was shorter).
        if (written <= mostLines) verticalScrollBar()->setValue(0);
    }
};

}  // namespace

PhotoDialog::PhotoDialog(PickedFile file, QString caption, QWidget* parent)
    : QWidget(parent), file_(std::move(file)), caption_(new TextController(caption, this)) {
    const Theme& theme = Theme::of(parent ? parent : this);
    auto* content = new QWidget;
    QVBoxLayout* column = flushColumn(content, theme.metrics.spacing.m);
    picture_ = new QLabel(content);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setMinimumHeight(theme.metrics.height.row);
    picture_->setAccessibleName(file_.name);
    column->addWidget(picture_);
    auto* field = new CaptionField(theme.text.bodyLarge.fontFor(parent ? parent : this), content);
    PlainTextBinding::bind(caption_, field);
    column->addWidget(field);

    std::vector<DialogAction> actions;
    // Decided once, while the dialog is built: without an editor there is no Edit button.
    if (VeltoChatHooks::hooks.editPicture) {
        // Edit keeps the dialog open and works in a task, while the other two buttons close it.
        actions.push_back({QStringLiteral("Edit"), DialogButtonKind::outlined, [this](QWidget*) {
                               startOwnedTask(this, QStringLiteral("edit photo"), [this] { return edit(); });
                           }});
    }
    actions.push_back(DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, QVariant()));
    actions.push_back({QStringLiteral("Attach"), DialogButtonKind::filled, [this](QWidget* button) {
                           // The edited bytes are unset when no edit was made, which lets the
                           // caller tell an untouched photo from a changed one.
                           Navigator::close(button, QVariant::fromValue(PhotoAnswer{caption_->text().trimmed(), edited_}));
                       }});
    frame_ = new VeltoDialogFrame(
        DialogFrameParts{.title = QStringLiteral("Attach this photo?"), .content = content, .actions = std::move(actions)}, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    // Focus given to the dialog lands in the caption, ready for typing.
    setFocusProxy(field);

    // Limits the decoded size so a large photo is not held in full; showPicture does the last
    // fitting to the narrower space inside the margins.
    const PictureBound bound{.box = QSize(VeltoDialogFrame::maxWidth, pictureHeightAtMost)};
    const PickedFile source = file_;
    startOwnedTask(this, QStringLiteral("photo"), [this, source, bound]() -> QCoro::Task<> {
        auto decoding = guarded(this, decodePicked(source, bound));
        const std::optional<QImage> decoded = co_await decoding;
        // The edited picture, once there is one, stays in front of the file's.
        if (decoded && !edited_) showPicture(*decoded);
    });
}

void PhotoDialog::showPicture(const QImage& picture) {
    const QSize box(VeltoDialogFrame::maxWidth - 2 * VeltoDialogFrame::edgeMargin, pictureHeightAtMost);
    // The bounded size equals the picture's only when both sides fit, so a small picture is never
    // enlarged. In a box of 400 by 300, an 800 by 300 picture fails the test and is scaled to 400
    // by 150.
    const QImage fitted = picture.size().boundedTo(box) == picture.size()
                              ? picture
                              : picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture_->setPixmap(QPixmap::fromImage(fitted));
    // Replaces the minimum height set for the empty label, so the label follows the picture, even
    // one lower than a row.
    picture_->setFixedHeight(fitted.height());
}

QCoro::Task<> PhotoDialog::edit() {
    // A second press while the file is being read or the editor is open does nothing, so there is
    // one editor at a time.
    if (editing_ || !VeltoChatHooks::hooks.editPicture) co_return;
    editing_ = true;
    QByteArray bytes;
    // A further edit goes on from the last result, so changes add up instead of starting over from
    // the file.
    if (edited_) {
        bytes = *edited_;
    } else {
        auto reading = guarded(this, file_.readAsBytes());
        bytes = co_await reading;
    }
    auto editing = guarded(this, VeltoChatHooks::hooks.editPicture(this, bytes));
    const std::optional<QByteArray> result = co_await editing;
    editing_ = false;
    // Leaving the editor without a result keeps what was there: the earlier edit, or the file as
    // picked.
    if (!result) co_return;
    // Stored before the preview is decoded, for two reasons: Attach hands on the edit even if no
    // preview can be made, and a first decoding that finishes late sees it and does not cover it.
    edited_ = *result;
    auto decoding = guarded(this, decodePicture(*result, PictureBound{.box = QSize(VeltoDialogFrame::maxWidth, pictureHeightAtMost)}));
    const std::optional<QImage> decoded = co_await decoding;
    if (decoded) showPicture(*decoded);
}

QCoro::Task<std::optional<PhotoAnswer>> askPhoto(QWidget* context, PickedFile file, QString caption) {
    auto asking = veltoDialog<PhotoAnswer>(
        context, VeltoDialogParts{.builder = [file, caption](QWidget* parent) -> QWidget* {
            // Built from the copies the builder holds, under the parent the dialog code passes in
            // rather than the context of the call.
            return new PhotoDialog(file, caption, parent);
        }});
    co_return co_await asking;
}

}  // namespace velto

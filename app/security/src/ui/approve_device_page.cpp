/*
 * Lets a member approve a new device from a code, either scanned with the camera or read from a
 * picture file. Both buttons go through start(), which runs scan() or upload() as a task owned by
 * the page, and both paths end in approve(), which hands the text to the keys. What the page shows
 * depends on busy_ and approved_ alone: redraw() rebuilds the content from them, so a change to
 * either needs a redraw() after it. Once approved_ is set, the panel with the identity code
 * replaces the buttons.
 */
#include "security/src/ui/approve_device_page.h"

#include "device_approval/src/approval_keys.h"
#include "device_approval/src/ui/approval_labels.h"
#include "device_approval/src/ui/approved_panel.h"
#include "qr_scan/src/qr_reading.h"
#include "qr_scan/src/ui/qr_scan_page.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/file_dialog_answer.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/friendly_error.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace velto {

namespace {

// A chooser set in the hooks replaces the dialog altogether. Otherwise the dialog deletes itself
// on closing, so nobody here has to free it. It belongs to the window of the given widget, or to
// the active window when there is none.
QCoro::Task<std::optional<QString>> choosePicture(QWidget* context) {
    if (ApproveDevicePage::hooks.pictureChooser) co_return co_await ApproveDevicePage::hooks.pictureChooser(context);
    auto* dialog = new QFileDialog(context ? context->window() : QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Upload a screenshot of the code"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setMimeTypeFilters({QStringLiteral("image/*")});
    dialog->setNameFilter(QStringLiteral("Pictures (*.png *.jpg *.jpeg *.webp *.gif *.bmp)"));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    auto answering = chosenFileOf(dialog);
    co_return co_await answering;
}

}  // namespace

ApproveDevicePage::ApproveDevicePage(ApprovalKeys& keys, QWidget* parent)
    : PageFrame(QStringLiteral("Approve a new device"), parent), keys_(keys) {
    setObjectName("approveDevicePage");
    setReadableWidth(true);
    redraw();
}

// Throws the old content away and builds it anew instead of updating widgets in place. Pointers to
// the buttons or labels must therefore not be kept across a call. On the first call content_ is
// still null, which delete accepts.
void ApproveDevicePage::redraw() {
    delete content_;
    const Theme& theme = Theme::of(this);
    const ColorScheme& s = theme.scheme;
    const QColor muted = theme.mutedText();
    content_ = new QWidget(body());
    QVBoxLayout* column = flushColumn(content_, theme.metrics.spacing.m);
    setCentredVertically(approved_);
    if (approved_) {
        column->addWidget(new ApprovedPanel(keys_.identityCode(), [this] { Navigator::close(this); }, content_));
    } else {
        column->addWidget(wrappedLabel(QStringLiteral("This gives the new device your keys, so it can read your locked "
                                                      "messages. Only use a code from your own device. If someone sent you "
                                                      "a code, don't use it."),
                                       theme.text.bodyLarge, s.onSurface, content_));
        auto* scanButton = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Scan the code"),
                                           QStringLiteral("qr_code_scanner"), content_);
        auto* uploadButton = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Upload a screenshot of the code"),
                                             QStringLiteral("upload"), content_);
        // Long labels may run under the button's ends on a narrow window rather than widen the page.
        for (QPushButton* button : {static_cast<QPushButton*>(scanButton), static_cast<QPushButton*>(uploadButton)})
            button->setSizePolicy(QSizePolicy::Ignored, button->sizePolicy().verticalPolicy());
        // Both are disabled together, since scanning and uploading end in the same approval.
        scanButton->setEnabled(!busy_);
        uploadButton->setEnabled(!busy_);
        connect(scanButton, &QPushButton::clicked, this, [this] { start(QStringLiteral("scan approval code"), [this] { return scan(); }); });
        connect(uploadButton, &QPushButton::clicked, this,
                [this] { start(QStringLiteral("read approval code"), [this] { return upload(); }); });
        column->addWidget(scanButton);
        column->addWidget(uploadButton);
        column->addWidget(wrappedLabel(QStringLiteral("Bring a screenshot some way other than Velto (USB or another app). "
                                                      "Sent through Velto, it could be swapped on the way."),
                                       theme.text.bodySmall, muted, content_));
        if (busy_) column->addWidget(new BusySpinner(32, 3, s.primary, content_), 0, Qt::AlignHCenter);
    }
    // Deleting the old content also took it out of the layout, so the new one goes back to the
    // top, above anything else in the body.
    bodyLayout()->insertWidget(0, content_);
}

// Drops the request while a picture is being read or an approval is running. The work is passed as
// a function, so nothing of it starts when the request is dropped.
void ApproveDevicePage::start(const QString& area, std::function<QCoro::Task<>()> work) {
    if (busy_) return;
    startOwnedTask(this, area, std::move(work));
}

QCoro::Task<> ApproveDevicePage::scan() {
    // The scanner keeps looking until it sees an approval code; other QR codes are passed over.
    QrScanPage::Accept accept = [](const QString& text) -> std::optional<QString> {
        if (!DeviceApprovalCode::decode(text.trimmed())) return std::nullopt;
        return text;
    };
    auto scanning = guarded(this, scanQrCode(this, std::move(accept)));
    const std::optional<QString> text = co_await scanning;
    // Leaving the scanner without a code changes nothing on the page: busy_ was never set, so no
    // redraw is needed.
    if (!text) co_return;
    auto approving = approve(*text);
    co_await approving;
}

QCoro::Task<> ApproveDevicePage::upload() {
    auto choosing = guarded(this, choosePicture(this));
    const std::optional<QString> file = co_await choosing;
    if (!file) co_return;
    // Set only after a file was chosen, so cancelling the dialog leaves the page as it was.
    busy_ = true;
    redraw();
    QByteArray bytes;
    QFile picture(*file);
    // A file that can't be opened leaves the bytes empty. Empty bytes hold no code, so the member
    // gets the same message as for a picture without one.
    if (picture.open(QIODevice::ReadOnly)) bytes = picture.readAll();
    auto reading = guarded(this, readQrFromPicture(bytes));
    const std::optional<QString> text = co_await reading;
    // Cleared before the result is looked at, so the buttons work again when there is no code.
    // With a code, approve() sets it once more for its own wait.
    busy_ = false;
    redraw();
    if (!text) {
        NotificationBar::show(this, QStringLiteral("There's no code in that picture."));
        co_return;
    }
    // Whatever the picture held goes to the keys, which refuse anything but an approval code.
    auto approving = approve(*text);
    co_await approving;
}

// Takes the text by value, so the coroutine's frame keeps its own copy for as long as it is
// suspended.
QCoro::Task<> ApproveDevicePage::approve(QString text) {
    busy_ = true;
    redraw();
    // Collects both ways of failing: the keys may return a text, shown as it is, or throw, which
    // gets a prefix and a friendlier wording. Still empty at the end means the device was
    // approved.
    std::optional<QString> failure;
    try {
        auto approving = guarded(this, keys_.approve(text));
        failure = co_await approving;
    } catch (const std::exception& error) {
        failure = QStringLiteral("Couldn't approve it: ") + friendlyError(error);
    }
    // Both flags are settled before the one redraw, so it goes straight from the spinner to the
    // approved panel, or back to enabled buttons for another try.
    busy_ = false;
    if (!failure) approved_ = true;
    redraw();
    if (failure) NotificationBar::show(this, *failure);
}

}  // namespace velto

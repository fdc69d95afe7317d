/*
 * Starts a direct file transfer and follows it in a single dialog until it ends. offerBeam asks
 * first when told to, starts the beam and shortly after has showBeamDialog open the dialog; that
 * call waits until the dialog closes and then dismisses the beam. FileBeamDialog keeps no transfer
 * state beyond the phase it last drew: at each change signal it reads the engine again, and its
 * buttons merely start engine tasks. So a tap takes effect on screen through the phase the engine
 * reports next, and an ended or idle phase is what closes the dialog.
 */
#include "chat_advanced/src/calls/ui/file_beam_screens.h"

#include "toolkit/src/navigator.h"
#include "toolkit/src/plain_text.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit/src/ui/wrapped_label.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/nav_history.h"
#include "ui/src/velto_icons.h"
#include "words/src/velto_when.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {

const QString boltIcon = QStringLiteral("bolt");
// A beam that is already over when this wait ends gets no dialog, because showBeamDialog checks
// underWay() first.
constexpr std::chrono::milliseconds dialogAfter{50};

// Hands out the one flag by reference, so showBeamDialog can set it while dialogShowing() reads
// the same value.
bool& showing() {
    static bool open = false;
    return open;
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// A filled button of the frame gets the bolt in front of its label.
void boltOn(VeltoDialogFrame* frame) {
    if (!frame->actions() || frame->actions()->buttons().empty()) return;
    VeltoDialogButton* button = frame->actions()->buttons().back();
    // The confirming button stands last in the rows built here. The progress frame's single Cancel
    // is of the text kind, so it stays without a bolt.
    if (button->kind() != DialogButtonKind::filled) return;
    const ColorScheme& scheme = Theme::of(frame).scheme;
    button->setIcon(VeltoIcons::pixmap(boltIcon, 18, scheme.onPrimary));
}

}  // namespace

// The default looks the engine up at each call. Replacing the function redirects later beams()
// calls, while a dialog already open keeps the engine it was built with.
FileBeamScreens::Sources& FileBeamScreens::sources() {
    static Sources sources{[]() -> FileBeams& { return FileBeams::instance(); }};
    return sources;
}

bool FileBeamScreens::dialogShowing() { return showing(); }

// Ringing, idle and ended give an empty line. The name goes in as it is, so the caller prepares
// it: with "Ann", offering reads "Waiting for Ann to accept…".
QString beamStatusLine(BeamPhase phase, const QString& peerName, qint64 doneBytes, qint64 size) {
    switch (phase) {
    case BeamPhase::offering:
        return QStringLiteral("Waiting for ") + peerName + QStringLiteral(" to accept\u2026");
    case BeamPhase::connecting:
        return QStringLiteral("Connecting\u2026");
    case BeamPhase::transferring:
        return velto_when::fileSize(doneBytes) + QStringLiteral(" / ") + velto_when::fileSize(size);
    default:
        return QString();
    }
}

QCoro::Task<bool> offerBeam(QWidget* context, bool ask, QString text, QString chatKey, std::optional<QString> mime,
                            QString name, QString path, std::optional<ChatLine> replyTo, qint64 size) {
    // The page may be destroyed while the question is open, so after the wait this pointer is used
    // in place of context.
    QPointer<QWidget> page = context;
    if (ask) {
        // Worded now and captured by value, so the question does not depend on name, which is
        // moved into the beam further down.
        const QString words =
            overFiftyMb(quoted(name) + QStringLiteral(" (") + velto_when::fileSize(size) + QStringLiteral(") is"), true);
        VeltoDialogParts question{
            .builder = [words](QWidget* parent) -> QWidget* {
                auto* frame = new VeltoDialogFrame(
                    {.icon = DialogIcon{.glyph = boltIcon},
                     .title = QStringLiteral("Too big to send the usual way"),
                     .content = VeltoDialogFrame::words(words, parent),
                     .actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, false),
                                 DialogAction::closing(QStringLiteral("Connect and send"), DialogButtonKind::filled, true)}},
                    parent);
                boltOn(frame);
                return frame;
            }};
        auto asking = veltoDialog(context, std::move(question));
        const std::optional<QVariant> answer = co_await asking;
        // An empty answer counts as Cancel, and nothing has been started by then.
        if (!answer || !answer->toBool()) co_return false;
    }
    if (!page) co_return false;
    // The beam has no owning widget and is not tied to the page; the short wait for its dialog
    // below is.
    startTask(QStringLiteral("file beam"), FileBeamScreens::beams().beam(std::move(text), std::move(chatKey), std::move(mime),
                                                                         std::move(name), std::move(path), std::move(replyTo), size));
    startOwnedTask(page.data(), QStringLiteral("beam dialog"), [page]() -> QCoro::Task<> {
        co_await delay(dialogAfter);
        // Started as a task of its own rather than awaited, so the steps after the dialog closes
        // do not hang on the page's task.
        if (page) startTask(QStringLiteral("beam dialog"), showBeamDialog(page.data()));
    });
    co_return true;
}

QCoro::Task<> showBeamDialog(QWidget* context) {
    const QWidget* on = context ? context : static_cast<QWidget*>(NavHistory::navigator());
    FileBeams& beams = FileBeamScreens::beams();
    // With no context and no navigator there is nothing to open on. No wait lies between this
    // check and setting the flag, so two calls cannot both pass it.
    if (showing() || !on || !beams.underWay()) co_return;
    showing() = true;
    // Not dismissible, so a tap outside cannot leave a running beam without its dialog.
    auto open = veltoDialog(on, VeltoDialogParts{.dismissible = false, .builder = [&beams](QWidget* parent) -> QWidget* {
                                                     auto* dialog = new FileBeamDialog(beams, parent);
                                                     QObject::connect(dialog, &FileBeamDialog::finished, dialog,
                                                                      [dialog] { Navigator::close(dialog); });
                                                     return dialog;
                                                 }});
    co_await open;
    // Cleared before the engine is dismissed, so whatever dismiss() sets off already finds
    // dialogShowing() false and can open a new dialog.
    showing() = false;
    beams.dismiss();
}

void sayBeam(const QString& text) {
    if (Navigator* navigator = NavHistory::navigator()) NotificationBar::show(navigator, text);
}

FileBeamDialog::FileBeamDialog(FileBeams& beams, QWidget* parent) : QWidget(parent), beams_(beams) {
    setAccessibleName(QStringLiteral("File transfer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout must exist before the first refresh, since rebuild() adds its frame to it.
    // Connecting first means that no later change is missed.
    connect(&beams_, &FileBeams::changed, this, &FileBeamDialog::refresh);
    refresh();
}

// Offering, connecting and transferring share one frame, so moving between them only sets texts.
// Ringing to connecting rebuilds, as does the first call, when shown_ is still empty. Idle and
// ended go to rebuild() each time, which closes instead of drawing.
void FileBeamDialog::refresh() {
    const BeamPhase phase = beams_.phase();
    // The ringing question and the progress are two frames; the steps of a beam under way only
    // change the texts and the bar of the one shown.
    const bool sameShape = shown_ && (*shown_ == BeamPhase::ringing) == (phase == BeamPhase::ringing) && frame_ &&
                           phase != BeamPhase::idle && phase != BeamPhase::ended;
    if (!sameShape) rebuild();
    shown_ = phase;
    // Runs after a rebuild too, which leaves the new labels empty. In the ringing frame these
    // three pointers are null and the lines do nothing.
    if (status_) status_->setText(beamStatusLine(phase, outsideRun(beams_.peerName()), beams_.doneBytes(), beams_.size()));
    if (name_) name_->setText(beams_.name());
    if (bar_) bar_->setValue(phase == BeamPhase::transferring ? beams_.progress() : std::nullopt);
}

void FileBeamDialog::rebuild() {
    delete frame_;
    frame_ = nullptr;
    // These pointed into the frame just deleted; left as they were, refresh() would write to freed
    // widgets.
    name_ = status_ = nullptr;
    bar_ = nullptr;
    const BeamPhase phase = beams_.phase();
    // The signal is put off because the constructor can get here through refresh(), before
    // showBeamDialog has connected to finished(). Sent at once it would be missed and the dialog
    // would stay open.
    if (phase == BeamPhase::idle || phase == BeamPhase::ended) {
        // Nothing is left to show: the route closes once this frame is drawn.
        closing_ = Timer::singleShot(std::chrono::milliseconds(0), [this] { Q_EMIT finished(); }, this);
        return;
    }
    const Theme& theme = Theme::of(parentWidget() ? parentWidget() : this);
    // Their name and the file's are set apart from the sentence around them.
    const QString peer = outsideRun(beams_.peerName());
    // The button actions capture the engine instead of the dialog, so what they start does not
    // depend on this frame.
    FileBeams* beams = &beams_;
    DialogFrameParts parts;
    if (phase == BeamPhase::ringing) {
        parts.icon = DialogIcon{.glyph = boltIcon};
        parts.title = peer + QStringLiteral(" wants to send you a file");
        parts.content = VeltoDialogFrame::words(peer + QStringLiteral(" wants to send ") + quoted(outsideRun(beams_.name())) + u' ' + u'(' +
                                                    velto_when::fileSize(beams_.size()) +
                                                    QStringLiteral(") directly to your phone."),
                                                this);
        // Neither button closes the dialog. Accepting moves the phase on, and refresh() then swaps
        // this frame for the progress one.
        parts.actions = {
            {QStringLiteral("Decline"), DialogButtonKind::text,
             [beams](QWidget*) { startTask(QStringLiteral("beam decline"), beams->decline()); }},
            {QStringLiteral("Accept"), DialogButtonKind::filled,
             [beams](QWidget*) { startTask(QStringLiteral("beam accept"), beams->accept()); }},
        };
    } else {
        parts.icon = DialogIcon{.glyph = boltIcon};
        parts.title = (beams_.sending() ? QStringLiteral("Sending to ") : QStringLiteral("Receiving from ")) + peer;
        auto* content = new QWidget(this);
        QVBoxLayout* column = flushColumn(content, theme.metrics.spacing.s);
        name_ = new WrappedLabel({}, content);
        theme.text.bodyLarge.withWeight(600).withColour(theme.scheme.onSurface).applyTo(name_);
        column->addWidget(name_);
        status_ = new QLabel(content);
        theme.text.bodyMedium.withColour(theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface)).applyTo(status_);
        column->addWidget(status_);
        bar_ = new LinearProgress(std::nullopt, content);
        bar_->setBarHeight(4);
        bar_->setAccessibleName(QStringLiteral("Transfer progress"));
        column->addWidget(bar_);
        parts.content = content;
        parts.actions = {{QStringLiteral("Cancel"), DialogButtonKind::text,
                          [beams](QWidget*) { startTask(QStringLiteral("beam cancel"), beams->cancel()); }}};
    }
    frame_ = new VeltoDialogFrame(std::move(parts), this);
    boltOn(frame_);
    layout()->addWidget(frame_);
    // The two frames differ in height, so the surrounding layout has to ask for the size again.
    updateGeometry();
}

}  // namespace velto

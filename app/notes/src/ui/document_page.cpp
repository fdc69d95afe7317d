/*
 * Shows a note's document as a column of page cards, where the member signs, moves, adds and
 * removes pages, renames or removes the document, or hands it out as a PDF. The page edits its own
 * copy of the name and page list, and edits go through touch(), which marks the block changed and
 * rebuilds the cards. The block goes back to the opener when the page closes, but picture files
 * are stored and removed at once. Much of the work waits on dialogs and files, so after a wait the
 * code checks that the page is still shown, and signing looks its entry up again.
 */
#include "notes/src/ui/document_page.h"

#include "notes/src/services/note_files.h"
#include "notes/src/ui/document_handout.h"
#include "notes/src/ui/document_pages.h"
#include "notes/src/ui/note_page_image.h"
#include "notes/src/ui/place_signature_page.h"
#include "notes/src/ui/signature_pad.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/velto_colours.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QApplication>
#include <QSet>
#include <QShortcut>
#include <QVBoxLayout>

namespace velto {

namespace {

// The values travel through the menu as plain ints and come back to the switch in pageMenu. They
// don't set the order of the rows.
enum PageChoice { signPage = 0, moveUp = 1, moveDown = 2, removeThisPage = 3, removeSignature = 4, drawNew = 5 };

constexpr int cardWidth = 560;

// One page in a raised card with curved corners; pressing it opens the page menu.
class PageCard : public QAbstractButton {
public:
    // Takes over the picture as its child. The picture lets mouse presses through, so a press on
    // it counts as a press on the card. The accessible name says ", signed" where the caption has
    // a middle dot.
    PageCard(QWidget* picture, const QString& caption, QWidget* parent) : QAbstractButton(parent) {
        const Theme& theme = Theme::of(parent);
        setAccessibleName(caption.contains(QStringLiteral(" \u00b7 signed"))
                              ? QString(caption).replace(QStringLiteral(" \u00b7 signed"), QStringLiteral(", signed"))
                              : caption);
        setFocusPolicy(Qt::StrongFocus);
        setMaximumWidth(cardWidth);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* column = new QVBoxLayout(this);
        const int inset = theme.metrics.spacing.s;
        column->setContentsMargins(inset, inset, inset, inset);
        column->setSpacing(theme.metrics.spacing.s);
        picture->setParent(this);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(picture);
        auto* label = new QLabel(caption, this);
        label->setAlignment(Qt::AlignCenter);
        VeltoText::captionOf(this).applyTo(label);
        column->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& scheme = Theme::of(this).scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        // The inset leaves room for what is drawn past the card's edge: half of the 2 pixel focus
        // line, and the shadow 1.5 lower. In a widget 200 high the card ends at 198 and its shadow
        // at 199.5.
        card.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -2), 12, 12);
        QColor shadow = scheme.shadow.value_or(FixedRoles::menuShadow);
        shadow.setAlphaF(0.12);
        painter.fillPath(card.translated(0, 1.5), shadow);
        // Raised over the page: the lowest container in light, a lighter one in dark.
        painter.fillPath(card, scheme.dark ? scheme.surfaceContainerHigh.value_or(scheme.surface)
                                           : scheme.surfaceContainerLowest.value_or(scheme.surface));
        if (hasFocus()) {
            painter.setPen(QPen(scheme.primary, 2));
            painter.drawPath(card);
        }
    }
    // Adds Return and Enter to the Space key that the base class answers, and keeps them from
    // going further up.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
};

}  // namespace

// One signature for all document pages, held in memory while the program runs. It is given by
// reference, so callers both read it and assign to it.
std::optional<QByteArray>& DocumentPage::rememberedSignature() {
    static std::optional<QByteArray> signature;
    return signature;
}

// Copies name and pages out of the block. The bar must be made before the first rebuild(), which
// sets the state of share_ and save_, and the list layout must be there as well.
DocumentPage::DocumentPage(DocBlock block, bool readOnly, NoteFiles& files, QWidget* parent, ShownElsewhere shownElsewhere)
    : PageFrame(QString(), parent),
      files_(files),
      shownElsewhere_(std::move(shownElsewhere)),
      name_(block.title),
      pages_(block.pages),
      readOnly_(readOnly) {
    setFocusPolicy(Qt::StrongFocus);
    makeBar();
    list_ = new QWidget(body());
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout()->addWidget(list_);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape works while the focus is on this page or something inside it, which is why showEvent
    // brings the focus here.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { leave(); });
    rebuild();
}

QCoro::Task<std::optional<DocBlock>> DocumentPage::open(QWidget* context, DocBlock block, bool readOnly) {
    co_return co_await open(context, std::move(block), readOnly, NoteFiles::instance());
}

QCoro::Task<std::optional<DocBlock>> DocumentPage::open(QWidget* context, DocBlock block, bool readOnly,
                                                        NoteFiles& files, ShownElsewhere shownElsewhere) {
    // Kept as a pointer, so the note files must outlive the page. The block and the callback are
    // copied into the builder and don't depend on this call's arguments.
    NoteFiles* kept = &files;
    auto route = PageRoute::of([block, readOnly, kept, shownElsewhere] {
        return new DocumentPage(block, readOnly, *kept, nullptr, shownElsewhere);
    });
    // The page answers back itself, with the block when it changed.
    route->setRefusesBack(true);
    co_return co_await Navigator::of(context)->push<DocBlock>(std::move(route));
}

// Runs at the start and again after a rename, since the title is part of the bar. Each run makes
// new buttons and points share_ and save_ at them. A read-only page gets those two alone.
void DocumentPage::makeBar() {
    std::vector<QWidget*> actions;
    if (!readOnly_) {
        actions.push_back(new BarAction(QStringLiteral("edit"), QStringLiteral("Rename"),
                                        [this] { startTask(QStringLiteral("document: rename"), rename()); }));
        actions.push_back(new BarAction(QStringLiteral("add_a_photo"), QStringLiteral("Scan more pages"),
                                        [this] { startTask(QStringLiteral("document: scan"), addPages()); }));
    }
    share_ = new BarAction(QStringLiteral("share"), QStringLiteral("Share as a PDF"),
                           [this] { startTask(QStringLiteral("document: share"), makePdf(false)); });
    save_ = new BarAction(QStringLiteral("save"), QStringLiteral("Save as a PDF"),
                          [this] { startTask(QStringLiteral("document: save"), makePdf(true)); });
    // A rename can remake the bar while a PDF is being made, so the new buttons take their state
    // from busy_ instead of starting enabled.
    share_->setEnabled(!busy_);
    save_->setEnabled(!busy_);
    actions.push_back(share_);
    actions.push_back(save_);
    if (!readOnly_) {
        actions.push_back(new BarAction(QStringLiteral("delete"), QStringLiteral("Remove this document"),
                                        [this] { startTask(QStringLiteral("document: remove"), removeAll()); }));
    }
    setTitleBar(new VeltoAppBar({.title = name_, .actions = actions, .backOverride = [this] { leave(); }}, this));
}

QString DocumentPage::fileName() const { return document_pages::fileName(name_); }

// Reached from the bar's back button and from Escape. The refusal that open() put on the route is
// lifted before closing. An untouched document answers with nothing, so the opener can tell it
// from a changed one.
void DocumentPage::leave() {
    Navigator* navigator = Navigator::of(this);
    Route* route = navigator ? navigator->routeOf(this) : nullptr;
    if (!route) return;
    route->setRefusesBack(false);
    Navigator::close(this, changed_ ? std::optional<QVariant>(QVariant::fromValue(now())) : std::nullopt);
}

// To be called after pages_ or name_ has its new value, as the rebuild draws from them. Nothing is
// compared with the start: a page moved down and up again still counts as a change.
void DocumentPage::touch() {
    changed_ = true;
    rebuild();
}

// Throws all cards away and makes them anew, because each card holds its index and its caption,
// and both can shift when one page moves or goes.
void DocumentPage::rebuild() {
    const Theme& theme = Theme::of(this);
    share_->setEnabled(!busy_);
    save_->setEnabled(!busy_);
    // The old widgets are hidden at once and deleted later from the event loop. Deleting the
    // layout items below frees the rows but not the widgets in them, so both steps are needed.
    for (QWidget* old : list_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    while (QLayoutItem* item = listLayout_->takeAt(0)) delete item;
    listLayout_->setSpacing(theme.metrics.spacing.l);
    // Without pages the scan button stands in the middle of the page. A read-only document without
    // pages shows nothing at all.
    setCentredVertically(pages_.isEmpty());
    if (pages_.isEmpty()) {
        if (!readOnly_) {
            auto* scan = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Scan pages"),
                                         QStringLiteral("document_scanner"), list_);
            scan->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
            connect(scan, &QPushButton::clicked, this, [this] { startTask(QStringLiteral("document: scan"), addPages()); });
            listLayout_->addWidget(scan, 0, Qt::AlignCenter);
        }
        return;
    }
    auto* caption = new QLabel(readOnly_ ? QStringLiteral("Shared with you to view: share or save it as a PDF.")
                                         : QStringLiteral("Tap a page to sign it, take a signature off, move it or remove it."),
                               list_);
    caption->setWordWrap(true);
    caption->setAlignment(Qt::AlignCenter);
    VeltoText::captionOf(this).applyTo(caption);
    listLayout_->addWidget(caption);
    for (int i = 0; i < pages_.size(); ++i) {
        // As wide as the column up to the card's width, in its middle.
        auto* row = new QHBoxLayout;
        // With stretches of 1, 100 and 1 the card takes nearly all the width until it reaches its
        // maximum of 560. In a column 760 wide, about 100 is then left on either side.
        row->addStretch(1);
        row->addWidget(pageCard(i), 100);
        row->addStretch(1);
        listLayout_->addLayout(row);
    }
    listLayout_->addStretch();
}

QWidget* DocumentPage::pageCard(int index) {
    auto* picture = new NotePageImage(DocBlock::shown(pages_[index]), files_);
    auto* card = new PageCard(picture, document_pages::caption(index, int(pages_.size()), document_pages::isSigned(pages_[index])),
                              list_);
    card->setMinimumWidth(std::min(cardWidth, 280));
    // A read-only card stays enabled so that it isn't drawn greyed out, but it takes no focus and
    // has no click connected.
    if (readOnly_) {
        card->setFocusPolicy(Qt::NoFocus);
        card->setEnabled(true);
    } else {
        connect(card, &QAbstractButton::clicked, this,
                [this, index] { startTask(QStringLiteral("document: page menu"), pageMenu(index)); });
    }
    return card;
}

// Offers what can be done with one page and carries out the choice. The index is the one the card
// was built with, so it is checked against the list as it is now.
QCoro::Task<> DocumentPage::pageMenu(int index) {
    if (readOnly_ || index < 0 || index >= pages_.size()) co_return;
    const bool isSigned = document_pages::isSigned(pages_[index]);
    // Decides the words for signing and whether drawing anew is offered: with no signature
    // remembered, the first row already leads to the pad.
    const bool remembered = rememberedSignature().has_value();
    std::vector<VeltoMenuItem> items;
    items.push_back(VeltoMenuItem{
        .icon = QStringLiteral("edit"),
        .title = isSigned ? QStringLiteral("Sign this page again") : QStringLiteral("Sign this page"),
        .subtitle = isSigned ? QStringLiteral("Your signature placed afresh, in place of the one there")
                    : !remembered ? QStringLiteral("Draw your signature and place it on the page")
                                  : QStringLiteral("Place the signature you drew on it"),
        .value = int(signPage)});
    if (remembered) {
        items.push_back(VeltoMenuItem{.icon = QStringLiteral("brush"),
                                      .title = QStringLiteral("Draw a new signature"),
                                      .subtitle = QStringLiteral("Draw it again, then place it on this page"),
                                      .value = int(drawNew)});
    }
    if (isSigned) {
        items.push_back(VeltoMenuItem{.icon = QStringLiteral("undo"),
                                      .title = QStringLiteral("Remove signature"),
                                      .subtitle = QStringLiteral("The page as it was before you signed it"),
                                      .value = int(removeSignature)});
    }
    // The ends of the list can't move outwards: of three pages, index 0 has no "Move up" and index
    // 2 no "Move down". A single page has both rows disabled.
    items.push_back(VeltoMenuItem{.icon = QStringLiteral("arrow_upward"), .title = QStringLiteral("Move up"),
                                  .value = int(moveUp), .enabled = index > 0});
    items.push_back(VeltoMenuItem{.icon = QStringLiteral("arrow_downward"), .title = QStringLiteral("Move down"),
                                  .value = int(moveDown), .enabled = index < pages_.size() - 1});
    items.push_back(VeltoMenuItem{.icon = QStringLiteral("delete"), .title = QStringLiteral("Remove this page"),
                                  .value = int(removeThisPage), .destructive = true});
    ShowMenuSheet menu;
    menu.items = std::move(items);
    menu.title = QStringLiteral("Page %1").arg(index + 1) + (isSigned ? QStringLiteral(" (signed)") : QString());
    auto choosing = guarded(this, showVeltoMenuSheet<int>(this, std::move(menu)));
    const std::optional<int> choice = co_await choosing;
    // Empty when the menu was closed without a choice, which is different from 0, the value for
    // signing.
    if (!choice) co_return;
    switch (*choice) {
    case signPage: {
        auto signing = guarded(this, sign(index, false));
        co_await signing;
        break;
    }
    case drawNew: {
        auto signing = guarded(this, sign(index, true));
        co_await signing;
        break;
    }
    case removeSignature: {
        auto unsigning = guarded(this, unsign(index));
        co_await unsigning;
        break;
    }
    case moveUp: swap(index, index - 1); break;
    case moveDown: swap(index, index + 1); break;
    case removeThisPage: removePage(index); break;
    default: break;
    }
}

// Checks the target place alone, so index must be valid. Moving index 0 up asks for -1, and moving
// the last of three down asks for 3; both leave the list alone.
void DocumentPage::swap(int index, int other) {
    if (other < 0 || other >= pages_.size()) return;
    pages_.swapItemsAt(index, other);
    touch();
}

// The entry leaves pages_ before its files are released, or release() would still find them in use
// and keep them.
void DocumentPage::removePage(int index) {
    const QString page = pages_.takeAt(index);
    release(DocBlock::filesOf(page));
    touch();
}

// Removes the files nothing shows any more. Callers take their entries out of pages_ first,
// because whatever is still listed there is kept. Files are matched by the first part of the
// parsed reference, so two references that differ elsewhere count as the same file. The callback,
// when there is one, can keep a file that is used outside this page.
void DocumentPage::release(const QStringList& references) {
    QSet<QString> shownHere;
    for (const QString& page : pages_)
        for (const QString& reference : DocBlock::filesOf(page)) shownHere.insert(NoteFiles::parse(reference).first);
    for (const QString& reference : references) {
        if (shownHere.contains(NoteFiles::parse(reference).first)) continue;
        if (shownElsewhere_ && shownElsewhere_(reference)) continue;
        files_.remove(reference);
    }
}

// Puts a signature on a page and stores the result as a new picture, keeping the unsigned one so
// that unsign() can bring it back. Leaving the pad or the placing page without an answer changes
// nothing in the document.
QCoro::Task<> DocumentPage::sign(int index, bool drawNewSignature) {
    StillShown shown(this);
    // A copy, since pages_ may change during the waits. It also serves to find the entry again
    // afterwards.
    const QString page = pages_[index];
    // Signing starts from the unsigned picture even when the page is signed already, so a second
    // signature replaces the first and isn't laid over it.
    const QString base = DocBlock::unsignedPage(page).value_or(page);
    auto loading = guarded(this, files_.bytes(base));
    const std::optional<QByteArray> pageBytes = co_await loading;
    if (!shown) co_return;
    if (!pageBytes) {
        NotificationBar::show(this, QStringLiteral("That page is not here yet."));
        co_return;
    }
    std::optional<QByteArray> signature = drawNewSignature ? std::nullopt : rememberedSignature();
    if (!signature) {
        auto asking = guarded(this, askSignature(this));
        signature = co_await asking;
        if (!signature) co_return;
    }
    if (!shown) co_return;
    // Remembered before it is placed, so a signature just drawn is offered next time even if the
    // member gives up placing it.
    rememberedSignature() = signature;
    const QWidget* context = this;
    // Lets the placing page ask for another drawing. A new one replaces the remembered signature,
    // and a cancelled one leaves it as it was.
    PlaceSignaturePage::Redraw redraw = [context]() -> QCoro::Task<std::optional<QByteArray>> {
        auto asking = askSignature(context);
        std::optional<QByteArray> drawn = co_await asking;
        if (drawn) rememberedSignature() = drawn;
        co_return drawn;
    };
    auto placing = guarded(this, PlaceSignaturePage::open(this, *pageBytes, *signature, std::move(redraw)));
    const std::optional<QByteArray> signedPage = co_await placing;
    if (!signedPage || !shown) co_return;
    auto adding = attempt(guarded(this, files_.add(*signedPage, document_pages::typeOf(*signedPage))));
    const Attempt<QString> added = co_await adding;
    if (!added) {
        // A scan too large even as a JPEG: the page stays as it was.
        if (shown) NotificationBar::show(this, errorText(added.failure()));
        co_return;
    }
    const QString stored = *added;
    if (!shown) co_return;
    // The index from the menu may be out of date by now. If the entry is gone, the new picture
    // would belong to no page and is removed.
    const int at = int(pages_.indexOf(page));
    if (at < 0) {
        files_.remove(stored);
        co_return;
    }
    // A signed entry is the signed picture, "~", then the unsigned one. Signing "a" with the
    // result "b" gives "b~a"; signing that again with the result "c" gives "c~a", and "b" is
    // released. On a first signing nothing is released, because the old entry is the unsigned
    // picture still in use.
    pages_[at] = stored + QLatin1Char('~') + base;
    if (base != page) release({DocBlock::shown(page)});
    touch();
    NotificationBar::show(this, QStringLiteral("Page %1 signed.").arg(at + 1));
}

// Turns an entry such as "b~a" back into "a" and releases "b". A page without a signature has
// nothing to go back to and ends here without a question.
QCoro::Task<> DocumentPage::unsign(int index) {
    StillShown shown(this);
    const QString page = pages_[index];
    const std::optional<QString> before = DocBlock::unsignedPage(page);
    if (!before) co_return;
    VeltoConfirmParts parts;
    parts.icon = QStringLiteral("undo");
    parts.words = QStringLiteral("The page goes back to how it was before you signed it.");
    parts.confirmLabel = QStringLiteral("Remove signature");
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Remove the signature from page %1?").arg(index + 1),
                                             std::move(parts)));
    const bool sure = co_await asking;
    if (!sure || !shown) co_return;
    const int at = int(pages_.indexOf(page));
    if (at < 0) co_return;
    // Set before the release, so that the signed picture no longer counts as shown by this entry.
    pages_[at] = *before;
    release({DocBlock::shown(page)});
    touch();
    NotificationBar::show(this, QStringLiteral("Signature removed from page %1.").arg(at + 1));
}

// New pages go to the end in the order picked. An empty answer leaves the document unchanged and
// needs no message, as scanPages has shown any failure itself.
QCoro::Task<> DocumentPage::addPages() {
    StillShown shown(this);
    auto scanning = guarded(this, scanPages(this, files_));
    const QStringList added = co_await scanning;
    if (added.isEmpty() || !shown) co_return;
    pages_.append(added);
    touch();
}

// Spaces around the name are cut, so "  Lease " becomes "Lease", and a blank answer keeps the old
// name. The bar is remade because rebuild() doesn't touch the title.
QCoro::Task<> DocumentPage::rename() {
    StillShown shown(this);
    AskTextOptions options;
    options.initial = name_;
    options.okLabel = QStringLiteral("Save");
    auto asking = guarded(this, askText(this, QStringLiteral("Name this document"), std::move(options)));
    const std::optional<QString> answer = co_await asking;
    if (!answer || answer->trimmed().isEmpty() || !shown) co_return;
    name_ = answer->trimmed();
    makeBar();
    touch();
}

QCoro::Task<> DocumentPage::removeAll() {
    StillShown shown(this);
    VeltoConfirmParts parts;
    parts.icon = QStringLiteral("delete");
    parts.confirmLabel = QStringLiteral("Remove");
    parts.destructive = true;
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Remove this document from the note?"), std::move(parts)));
    const bool sure = co_await asking;
    if (!sure || !shown) co_return;
    // The references are gathered while the pages are still listed, and released after the list is
    // cleared, so no file is held back by this document's own pages.
    QStringList references;
    for (const QString& page : pages_) references.append(DocBlock::filesOf(page));
    pages_.clear();
    release(references);
    Navigator* navigator = Navigator::of(this);
    if (Route* route = navigator ? navigator->routeOf(this) : nullptr) route->setRefusesBack(false);
    // Answers with the name and no pages, whether or not anything was changed before. It doesn't
    // go through leave(), so it lifts the route's refusal itself.
    Navigator::close(this, QVariant::fromValue(DocBlock{name_, {}}));
}

// Makes one PDF at a time: busy_ turns a second call away, and both buttons are off until this one
// ends, also while the save dialog or share sheet is open.
QCoro::Task<> DocumentPage::makePdf(bool save) {
    if (busy_) co_return;
    StillShown shown(this);
    busy_ = true;
    share_->setEnabled(false);
    save_->setEnabled(false);
    bool made = false;
    // Run as an attempt so that a failure in reading, making or handing out comes back here as a
    // value, and the buttons are still turned on again. The flag made is set inside and read below
    // to choose the words of the banner.
    auto making = attempt([&]() -> QCoro::Task<> {
        QList<QByteArray> pictures;
        // Uses the picture each page shows, so signatures are in the PDF. A page whose bytes
        // aren't there adds no picture.
        for (const QString& page : pages_) {
            auto reading = guarded(this, files_.bytes(DocBlock::shown(page)));
            if (const std::optional<QByteArray> bytes = co_await reading) pictures.append(*bytes);
        }
        // The work gets its own copies of the name and the pictures and reads no member of the
        // page while it runs.
        auto waiting = guarded(this, document_pages::offLoop([title = name_, pictures] {
                                   return document_pages::pdf(title, pictures);
                               }));
        const QByteArray pdf = co_await waiting;
        made = true;
        if (shown) {
            auto handing = guarded(this, sharePdf(this, pdf, fileName(), save, name_));
            co_await handing;
        }
    });
    if (const Attempt<> handed = co_await making; !handed) {
        // A PDF that was made and then not handed out gives the hand-out's own reason.
        const QString reason = errorText(handed.failure());
        if (shown) NotificationBar::show(this, made ? reason : QStringLiteral("Could not make the PDF: ") + reason);
    }
    // Past this point members and buttons are used, so a page that has gone must end here. The
    // pointers are read afresh and name the current buttons, even after a rename in between.
    if (!shown) co_return;
    busy_ = false;
    share_->setEnabled(true);
    save_->setEnabled(true);
}

void DocumentPage::showEvent(QShowEvent* event) {
    PageFrame::showEvent(event);
    // Escape and the page's keys reach it from the start.
    if (!body()->isAncestorOf(QApplication::focusWidget())) setFocus();
}

}  // namespace velto

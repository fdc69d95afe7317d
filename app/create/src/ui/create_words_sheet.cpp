/*
 * Puts the title, words and links of one CreateProject on a sheet and writes each edit straight
 * into that project, so there is no save or cancel step. The title and words fields copy their
 * text over as it changes, while the link rows are built from project_.links and built again after
 * an add, an edit or a removal. These paths end in changed(), which passes the news on to the
 * caller's callback. Asking for a link is a coroutine that waits for two dialogs in turn, so the
 * project may have changed by the time it resumes.
 */
#include "create/src/ui/create_words_sheet.h"

#include "create/src/ui/create_sheet_parts.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/text/emoji_formatter.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velto {

namespace {

// The title's limit goes to two places, the formatter that limits the text and the field's own
// maxLength, so both must keep using this constant.
constexpr int titleLength = 120;
constexpr int wordsLength = 1500;

// A row's title wraps at its words and otherwise ends at the row's edge (a long address), so
// the sheet never grows wider than the window.
void fitTitle(ListRow* row) {
    row->titleLabel()->setWordWrap(true);
    // Word wrap cannot break a long address that has no spaces, and its full width would still
    // count as the label's wish. Ignored makes the layout disregard that width, and the tooltip
    // gives the whole title when the row cuts it off.
    row->titleLabel()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->titleLabel()->setToolTip(row->title());
}

class WordsSheet : public QWidget {
public:
    WordsSheet(CreateProject& project, std::function<void()> onChanged, QWidget* parent)
        : QWidget(parent), project_(project), onChanged_(std::move(onChanged)), titleText_(new TextController(project.title, this)) {
        const Theme& theme = Theme::of(parent);
        titleText_->setFormatters({emojiFormatter(), InputFormatters::lengthLimit(titleLength)});
        auto* title = new TextField(titleText_, {.label = QStringLiteral("Title"), .maxLength = titleLength}, this);
        titleText_->bind(title->input());
        title->input()->setAccessibleName(QStringLiteral("Title"));
        // Connected after the controller has its starting text, its formatters and its field, so
        // filling the field on opening is not reported as a change.
        connect(titleText_, &TextController::changed, this, [this] {
            project_.title = titleText_->text();
            changed();
        });
        // The constructor picks the field to focus at its end, so the words field is told not to
        // take the focus by itself.
        words_ = new CreateWordsField({.label = QStringLiteral("Words"),
                                       .text = project_.text,
                                       .minLines = 2,
                                       .maxLines = 6,
                                       .maxLength = wordsLength,
                                       .focusWhenEmpty = false,
                                       .onChanged =
                                           [this](const QString& text) {
                                               project_.text = text;
                                               changed();
                                           }},
                                      this);
        auto* linksHead = new QWidget(this);
        auto* headRow = new QHBoxLayout(linksHead);
        headRow->setContentsMargins(0, 0, 0, 0);
        auto* linksLabel = new QLabel(QStringLiteral("Links"), linksHead);
        theme.text.titleSmall.withColour(theme.scheme.onSurface).applyTo(linksLabel);
        headRow->addWidget(linksLabel, 1);
        auto* add = new QPushButton(VeltoIcons::pixmap(QStringLiteral("add_link"), createIconSize, theme.scheme.primary),
                                    QStringLiteral("Add a link"), linksHead);
        add->setFlat(true);
        // No index means a new link; a tap on a row passes that row's index.
        connect(add, &QPushButton::clicked, this, [this] { startLink(std::nullopt); });
        headRow->addWidget(add);

        links_ = new QWidget(this);
        linkRows_ = new QVBoxLayout(links_);
        linkRows_->setContentsMargins(0, 0, 0, 0);

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(createSheetBody(this, new CreateSheetTop(QStringLiteral("Words and links"), nullptr, this),
                                          {title, words_, linksHead, links_,
                                           createFootnote(QStringLiteral("Links go in the post's words, under them."), this)}));
        // Needs links_ and linkRows_, which are made above.
        showLinks();
        // The first empty field has the focus; the title comes first.
        QWidget* empty = project_.title.isEmpty() ? static_cast<QWidget*>(title->input())
                         : project_.text.isEmpty() ? static_cast<QWidget*>(words_->field())
                                                   : nullptr;
        // Queued, so the focus is set once control is back in the event loop and not while the
        // sheet is still being built. The field is also the context object, which drops the call
        // if the field is destroyed first. With a title but no words the words field gets the
        // focus; with both filled, nothing is focused here.
        if (empty) QMetaObject::invokeMethod(empty, [empty] { empty->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }

private:
    void changed() {
        if (onChanged_) onChanged_();
    }

    void showLinks() {
        // takeAt hands the layout item over, so it is deleted here, but the item does not own its
        // row. The row is hidden at once and deleted later because this can run inside the click
        // of that row's own Remove button, which must outlive its signal.
        while (QLayoutItem* item = linkRows_->takeAt(0)) {
            if (QWidget* row = item->widget()) {
                row->hide();
                row->deleteLater();
            }
            delete item;
        }
        const Theme& theme = Theme::of(this);
        for (size_t i = 0; i < project_.links.size(); ++i) {
            const CreateLink& link = project_.links[i];
            auto* remove = new QToolButton;
            remove->setAutoRaise(true);
            remove->setIcon(VeltoIcons::pixmap(QStringLiteral("close"), createIconSize, theme.mutedText()));
            remove->setToolTip(QStringLiteral("Remove"));
            remove->setAccessibleName(QStringLiteral("Remove"));
            // The handlers keep the index their row had when it was built. Removing index 1 of
            // three links moves the last one from 2 to 1, so the rows must be built again before
            // another click; an index past the end is ignored.
            connect(remove, &QToolButton::clicked, this, [this, i] {
                if (i >= project_.links.size()) return;
                project_.links.erase(project_.links.begin() + qsizetype(i));
                showLinks();
                changed();
            });
            // A link without words shows its address as the title and has no subtitle, so the
            // address does not appear twice. With words, the address moves to the subtitle.
            auto* row = new ListRow({.leading = new VeltoIcon(QStringLiteral("link"), createIconSize, theme.scheme.onSurface),
                                     .title = link.label.isEmpty() ? link.url : link.label,
                                     .subtitle = link.label.isEmpty() ? QString() : link.url,
                                     .trailing = remove,
                                     .onTap = [this, i] { startLink(i); }},
                                    links_);
            fitTitle(row);
            linkRows_->addWidget(row);
        }
    }

    void startLink(std::optional<size_t> index) {
        // The index is copied into the task, since the click handler returns while the dialogs are
        // still open.
        startOwnedTask(this, QStringLiteral("create"), [this, index] { return link(index); });
    }

    // Asks for the address, then for the words before it; nothing changes unless both are answered.
    QCoro::Task<> link(std::optional<size_t> index) {
        // A copy and not a reference, because the list can change while a dialog is open.
        const std::optional<CreateLink> old =
            index && *index < project_.links.size() ? std::optional(project_.links[*index]) : std::nullopt;
        // An index past the end stops here; without this it would look like a new link and be
        // added.
        if (index && !old) co_return;
        auto asked = guarded(this, askText(this, old ? QStringLiteral("Link") : QStringLiteral("Add a link"),
                                           {.label = QStringLiteral("Web address"),
                                            .initial = old ? old->url : QStringLiteral("https://"),
                                            .kind = VeltoTextKind::url,
                                            .validate = badUrl}));
        const std::optional<QString> address = co_await asked;
        if (!address) co_return;
        auto words = guarded(this, askText(this, QStringLiteral("Its words"),
                                           {.explain = QStringLiteral("Shown before the address. Leave empty for none."),
                                            .initial = old ? old->label : QString(),
                                            .allowEmpty = true}));
        const std::optional<QString> label = co_await words;
        // No answer ends the task, while an empty answer goes on and stores a link without words.
        if (!label) co_return;
        const CreateLink made{.url = address->trimmed(), .label = *label};
        // The index is checked again after both dialogs, as the list may have become shorter since
        // the first check.
        if (!old) project_.links.push_back(made);
        else if (*index < project_.links.size()) project_.links[*index] = made;
        else co_return;
        showLinks();
        changed();
    }

    // Held by reference, so the project must outlive the sheet.
    CreateProject& project_;
    std::function<void()> onChanged_;
    TextController* titleText_;
    CreateWordsField* words_;
    QWidget* links_;
    QVBoxLayout* linkRows_;
};

}  // namespace

std::optional<QString> badUrl(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) || !url.host().contains(QLatin1Char('.')))
        return QStringLiteral("A web address starting with https://");
    return std::nullopt;
}

// Resumes when the sheet's task ends. The project is captured by reference for that whole time,
// while the callback is copied into the builder.
QCoro::Task<> editWordsAndLinks(const QWidget* context, CreateProject& project, std::function<void()> onChanged) {
    auto showing = veltoSheet(
        context, [&project, onChanged](QWidget* parent) -> QWidget* { return new WordsSheet(project, onChanged, parent); },
        {.draggable = false, .scrollable = true});
    co_await showing;
}

}  // namespace velto

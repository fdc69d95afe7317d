/*
 * Runs the photo editor as a full-screen route and gives the edited bytes back to the coroutine
 * that asked. editPhoto() and editProfilePhoto() pack the photo into route arguments, the
 * registered factory unpacks them into a page, and the page creates the editor view when it is
 * first shown. The view reports to the page as its host: completed() stores the result, and
 * closed() for the main editor closes the route with it, which resumes the caller.
 * registerPhotoEditorPages() has to run before either function can open anything.
 */
#include "photo_editor/src/ui/photo_editor_page.h"

#include "photo_editor/src/photo_editor_faces.h"
#include "photo_editor/src/ui/editor_button.h"
#include "photo_editor/src/ui/photo_editor_view.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dark_media_page.h"
#include "ui/src/overlays/overlay_text_sheet.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace velto {

namespace {

const QString unreadableSentence = QStringLiteral("The picture could not be opened.");

// Travels through the route as a shared pointer inside a QVariant, so copying the variant copies
// neither the struct nor the photo.
struct EditorArguments {
    QByteArray bytes;
    bool profile = false;
};

struct ToolButton {
    QString label;
    QString icon;
    // Becomes the button's object name, by which it can be found in the widget tree.
    QString key;
};

// The tools bar's button of a main-screen tool; none for a tool that has none.
std::optional<ToolButton> buttonOf(EditorTool tool) {
    switch (tool) {
        case EditorTool::paint: return ToolButton{"Paint", "edit", "open-paint-editor-btn"};
        case EditorTool::text: return ToolButton{"Text", "title", "open-text-editor-btn"};
        case EditorTool::cropRotate: return ToolButton{"Crop/ Rotate", "crop_rotate", "open-crop-rotate-editor-btn"};
        case EditorTool::tune: return ToolButton{"Tune", "tune", "open-tune-editor-btn"};
        case EditorTool::filter: return ToolButton{"Filter", "filter", "open-filter-editor-btn"};
        case EditorTool::blur: return ToolButton{"Blur", "blur_on", "open-blur-editor-btn"};
        case EditorTool::emoji: return ToolButton{"Emoji", "sentiment_satisfied", "open-emoji-editor-btn"};
        case EditorTool::stickers: return ToolButton{"Stickers", "sticky_note_2", "open-sticker-editor-btn"};
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> pushEditor(QWidget* context, QByteArray bytes, bool profile) {
    Navigator* navigator = Navigator::of(context);
    auto arguments = std::make_shared<EditorArguments>(EditorArguments{std::move(bytes), profile});
    std::unique_ptr<PageRoute> route = RouteRegistry::route(photoEditorPages::editor, QVariant::fromValue(arguments));
    // With no navigator around the context, or no page from the registry, nothing is pushed and
    // the caller gets none, the same answer as for an unedited photo.
    if (!navigator || !route) co_return std::nullopt;
    route->setFullScreen(true);
    auto pushing = navigator->push(std::move(route));
    const std::optional<QVariant> closed = co_await pushing;
    // No value, a value of another type and empty bytes all count as not edited, so a caller that
    // gets a value can rely on it holding bytes.
    if (!closed || !closed->canConvert<QByteArray>() || closed->toByteArray().isEmpty()) co_return std::nullopt;
    co_return closed->toByteArray();
}

}  // namespace

}  // namespace velto

// The macro specialises a Qt template and must stand at global scope, which is why the namespace
// is closed before it and opened again after.
Q_DECLARE_METATYPE(std::shared_ptr<velto::EditorArguments>)

namespace velto {

PhotoEditorPage::PhotoEditorPage(QByteArray bytes, std::optional<PhotoEditorConfigs> configs, QWidget* parent)
    : QWidget(parent), bytes_(std::move(bytes)), fixed_(std::move(configs)) {
    setObjectName(QStringLiteral("photoEditorPage"));
    // A QWidget subclass does not paint a style sheet background without this attribute. The
    // selector names the object, so the background is not passed on to child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#photoEditorPage { background: %1; }").arg(FixedRoles::media.background.name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    spinner_ = new BusySpinner(40, 4, FixedRoles::media.ink, this);
    layout->addWidget(spinner_, 0, Qt::AlignCenter);
}

const PhotoEditorConfigs& PhotoEditorPage::configs() {
    // Resolved on first use and then kept: the fixed configuration if one was given, else the
    // general one. configs_ is not changed afterwards, so the returned reference, which the editor
    // view also receives, stays valid as long as the page.
    if (!configs_) configs_ = fixed_ ? *fixed_ : photoEditorConfigs();
    return *configs_;
}

void PhotoEditorPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page can be hidden and shown again; only the first showing creates the editor.
    if (!ready_) mount();
}

// Only stores the bytes. If this is not called before the main editor closes, result_ is still
// empty and the caller learns that nothing was edited.
void PhotoEditorPage::completed(QByteArray bytes) { result_ = std::move(bytes); }

void PhotoEditorPage::closed(bool main) {
    // A close reported with main false leaves the page open.
    if (main) closeWith(result_);
}

void PhotoEditorPage::unreadable() {
    // The caller gets none, just as when the member leaves, so this message is what tells the two
    // apart.
    NotificationBar::show(this, unreadableSentence);
    closeWith(std::nullopt);
}

void PhotoEditorPage::mount() {
    // Set before anything else, so a show event that arrives while the editor is being built
    // cannot build a second one.
    ready_ = true;
    editor_ = new PhotoEditorView(bytes_, configs(), *this, this);
    layout()->removeWidget(spinner_);
    // The spinner is taken out of the layout and hidden but not deleted; it stays a child and goes
    // with the page.
    spinner_->hide();
    layout()->addWidget(editor_);
    if (PhotoEditorFaces::shown()) {
        editor_->setMainBar(toolsBar());
        // Coming back to the main screen installs a newly built bar.
        connect(editor_, &PhotoEditorView::screenChanged, this, [this] {
            if (editor_->screen() == PhotoEditorView::Screen::main) editor_->setMainBar(toolsBar());
        });
    }
    editor_->setFocus();
}

// Returns a bar without a parent, which the caller passes on to setMainBar().
QWidget* PhotoEditorPage::toolsBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("photoEditorTools"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#photoEditorTools { background: %1; }").arg(FixedRoles::media.background.name()));
    bar->setFixedHeight(56);
    auto* row = new QWidget;
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto add = [&](const ToolButton& tool, std::function<void()> action) {
        auto* button = new EditorButton(tool.icon, tool.label, std::move(action), row, 22);
        button->setObjectName(tool.key);
        buttons->addWidget(button, 1);
    };
    // Follows the configured order and skips tools that have no button; "Faces" is added after
    // them and does not depend on the configured list.
    for (EditorTool tool : configs().mainTools) {
        if (const std::optional<ToolButton> button = buttonOf(tool))
            add(*button, [this, tool] { editor_->open(tool); });
    }
    add({"Faces", "face_retouching_natural", "open-faces-btn"},
        [this] { startOwnedTask(this, QStringLiteral("photo faces"), [this] { return openFaces(); }); });
    auto* scroll = new QScrollArea(bar);
    scroll->setWidget(row);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: %1; }")
                              .arg(FixedRoles::media.background.name()));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return bar;
}

std::optional<TextChoice> PhotoEditorPage::choiceOf(const std::optional<TextLayer>& layer) {
    if (!layer) return std::nullopt;
    // The sheet has a single colour: the box's when the text is boxed, else the text's own. For a
    // boxed layer the text colour is therefore not carried over, and layerOf() takes it from ink()
    // instead. A layer with a red box becomes a boxed red choice and returns with a red
    // background.
    const bool boxed = layer->boxed();
    return TextChoice{layer->text, boxed ? layer->background : layer->colour, boxed, layer->fontScale};
}

TextLayer PhotoEditorPage::layerOf(const TextChoice& choice) {
    TextLayer layer;
    layer.text = choice.text;
    layer.colour = choice.ink();
    if (choice.boxed) layer.background = choice.colour;  // else the layer's clear background
    layer.backgroundMode = choice.boxed ? TextBackground::backgroundAndColour : TextBackground::colourOnly;
    layer.fontScale = choice.size;
    return layer;
}

QCoro::Task<std::optional<TextLayer>> PhotoEditorPage::askText(std::optional<TextLayer> existing) {
    // Without an existing layer the sheet gets no starting choice. A sheet left without an answer
    // gives none, so no layer is built.
    auto asking = guarded(this, askForText(this, choiceOf(existing)));
    const std::optional<TextChoice> answer = co_await asking;
    if (!answer) co_return std::nullopt;
    co_return layerOf(*answer);
}

QCoro::Task<> PhotoEditorPage::openFaces() {
    if (!PhotoEditorFaces::hooks.editFaces) co_return;
    // The member may leave while the face sheet is open, so the view is held by a pointer that
    // turns null when it is destroyed.
    QPointer<PhotoEditorView> editor(editor_);
    // Always from the photo as opened, so looks never pile up.
    auto asking = guarded(this, PhotoEditorFaces::hooks.editFaces(this, bytes_, faces_));
    const std::optional<PhotoEditorFaces::Answer> answer = co_await asking;
    // Checked after the wait: with no answer, no view or a hidden page, the picture and the
    // remembered look both stay as they were.
    if (!answer || !editor || !isVisible()) co_return;
    // Remembered so that the next opening starts from this look; bytes_ itself is left untouched.
    faces_ = answer->look;
    auto replacing = guarded(this, editor->replaceBackground(answer->bytes));
    co_await replacing;
}

void PhotoEditorPage::closeWith(std::optional<QByteArray> result) {
    // The bytes are wrapped in a QVariant here and unwrapped in pushEditor(), so both ends must
    // agree on QByteArray.
    Navigator::close(this, result ? std::optional<QVariant>(*result) : std::nullopt);
}

void registerPhotoEditorPages() {
    RouteRegistry::add(photoEditorPages::editor, [](const RouteSettings& settings, QWidget* parent) -> QWidget* {
        const auto arguments = settings.arguments.value<std::shared_ptr<EditorArguments>>();
        // Arguments that are absent or of another type read as a null pointer, and then no page is
        // made.
        if (!arguments) return nullptr;
        std::optional<PhotoEditorConfigs> fixed;
        // Only the profile editor gets a fixed configuration; otherwise the page looks up the
        // general one when it first needs it.
        if (arguments->profile) fixed = profilePhotoEditorConfigs();
        return new PhotoEditorPage(arguments->bytes, std::move(fixed), parent);
    });
}

QCoro::Task<std::optional<QByteArray>> editPhoto(QWidget* context, QByteArray bytes) {
    auto editing = pushEditor(context, std::move(bytes), false);
    co_return co_await editing;
}

QCoro::Task<std::optional<QByteArray>> editProfilePhoto(QWidget* context, QByteArray bytes) {
    auto editing = pushEditor(context, std::move(bytes), true);
    co_return co_await editing;
}

}  // namespace velto

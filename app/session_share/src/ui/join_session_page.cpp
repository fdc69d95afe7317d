/*
 * Puts a camera scanner and a paste field on one page and sends the text of either through finish,
 * which closes the page with it. Scanned text must first parse as session input or hold a public
 * PIN, while typed or pasted text goes on unchecked, so the caller has to cope with text that is
 * neither. openJoinSessionPage pushes the page and waits for that text.
 */
#include "session_share/src/ui/join_session_page.h"

#include "qr_scan/src/ui/qr_scan_view.h"
#include "session_share/src/services/session_input.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/text_field.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/velto_icons.h"
#include "words/src/public_pin_text.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velto {

JoinSessionPage::JoinSessionPage(QWidget* parent) : PageFrame(title, parent), text_(new TextController({}, this)) {
    setObjectName(QStringLiteral("joinSessionPage"));
    setTitleBar(new VeltoAppBar({.title = title}, this));
    const Theme& theme = Theme::of(this);
    QVBoxLayout* column = bodyLayout();
    column->setSpacing(theme.metrics.spacing.l);

    auto* point = new QLabel(QStringLiteral("Point the camera at the code on their screen."), body());
    point->setWordWrap(true);
    point->setAlignment(Qt::AlignHCenter);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(point);
    column->addWidget(point);

    auto* scanner = new QrScanView([this](const QString& found) { scanned(found); }, body());
    scanner->setFixedHeight(scannerHeight);
    column->addWidget(scanner);

    FieldDecoration decoration;
    decoration.label = pasteLabel;
    decoration.suffix = FieldSuffix{VeltoIcons::glyph(QStringLiteral("content_paste_go")), VeltoIcons::font(22),
                                    [this] { finish(text_->text()); }, QStringLiteral("Join")};
    field_ = new TextField(text_, decoration, body());
    field_->input()->setAccessibleName(pasteLabel);
    connect(field_->input(), &QLineEdit::returnPressed, this, [this] { finish(field_->input()->text()); });
    column->addWidget(field_);
    column->addStretch();
    // The field has the focus from the start, so a member without a camera can paste and press
    // Return at once.
    field_->input()->setFocus();
}

void JoinSessionPage::scanned(const QString& text) {
    if (finished_) return;
    // Some other QR code in view is dropped without a word and the page stays open for the next
    // reading.
    if (!parseSessionInput(text) && !PublicPinText::pinIn(text)) return;
    finish(text);
}

void JoinSessionPage::finish(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || finished_) return;
    // Set before the close, so a second reading or a Return that comes while the page is going
    // away ends at the check above.
    finished_ = true;
    Navigator::close(this, QVariant(trimmed));
}

void JoinSessionPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Closes with no value, which the waiting caller gets as none.
        Navigator::close(this);
        return;
    }
    PageFrame::keyPressEvent(event);
}

QCoro::Task<std::optional<QString>> openJoinSessionPage(QWidget* context) {
    Navigator* navigator = Navigator::of(context);
    // Without a navigator the answer is the same none as when the member goes back.
    if (!navigator) co_return std::nullopt;
    auto route = PageRoute::of(
        [] { return RouteRegistry::wrap([](QWidget* parent) { return new JoinSessionPage(parent); }); },
        RouteSettings{QStringLiteral("join session"), {}});
    auto pushing = navigator->push<QString>(std::move(route));
    co_return co_await pushing;
}

}  // namespace velto

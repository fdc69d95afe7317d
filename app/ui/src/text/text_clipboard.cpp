/*
 * Reaches the system clipboard through one helper that gives null without a GUI application; then
 * hasText is false, read gives none and put does nothing.
 */
#include "ui/src/text/text_clipboard.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace velto::TextClipboard {

namespace {
QClipboard* clipboard() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }
}  // namespace

bool hasText() {
    QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    return data && data->hasText() && !data->text().isEmpty();
}

std::optional<QString> read() {
    QClipboard* board = clipboard();
    if (!board) return std::nullopt;
    // Empty text is still a value here, which lets callers tell an empty clipboard from a refused
    // one.
    return board->text();
}

void put(const QString& text) {
    if (QClipboard* board = clipboard()) board->setText(text);
}

}  // namespace velto::TextClipboard

#include "share_copy/src/velto_share_copy.h"

#include "toolkit_core/src/clock.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

namespace velto {

// The clipboard's picture as PNG, named by the moment it was pasted; none without one.
QCoro::Task<std::optional<ClipboardPicture>> VeltoShareCopy::clipboardImage() {
    const QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                                               : nullptr;
    const QImage picture = clipboard ? clipboard->image() : QImage();
    if (picture.isNull()) co_return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) co_return std::nullopt;
    co_return ClipboardPicture{bytes, QStringLiteral("pasted-") + QString::number(Clock::nowUtc().millis()) + QStringLiteral(".png")};
}

}  // namespace velto

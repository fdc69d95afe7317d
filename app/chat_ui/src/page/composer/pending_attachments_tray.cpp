#include "chat_ui/src/page/composer/pending_attachments_tray.h"

#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/sending/chat_status_line.h"
#include "media/src/picture_decoding.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_pulse.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int tileSide = 78;
constexpr int rowHeight = 84;

}  // namespace

QString pendingExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

bool isPendingPicture(const QString& name) {
    static const QStringList pictures{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("bmp"),
                                      QStringLiteral("heic")};
    return pictures.contains(pendingExtension(name));
}

bool isPendingVideo(const QString& name) {
    static const QStringList videos{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"),
                                    QStringLiteral("webm"), QStringLiteral("3gp"), QStringLiteral("mkv"),
                                    QStringLiteral("avi")};
    return videos.contains(pendingExtension(name));
}

std::optional<QImage> PendingPictures::pictureOf(const PendingAttachment& file) {
    if (const auto found = pictures_.constFind(file.id); found != pictures_.constEnd()) return *found;
    if (decoding_.contains(file.id)) return std::nullopt;
    const QByteArray bytes = isPendingPicture(file.name) ? file.bytes : file.poster.value_or(QByteArray());
    decoding_.insert(file.id);
    const quint64 id = file.id;
    startOwnedTask(this, QStringLiteral("pending picture"), [this, bytes, id]() -> QCoro::Task<> {
        auto decoding = guarded(this, decodePicture(bytes, PictureBound{.cacheWidth = decodeWidth}));
        const std::optional<QImage> image = co_await decoding;
        // A file dropped while it decoded keeps nothing.
        if (!decoding_.remove(id)) co_return;
        pictures_.insert(id, image.value_or(QImage()));
        emit decoded(id);
    });
    return std::nullopt;
}

void PendingPictures::keepOnly(const std::vector<PendingAttachment>& pending) {
    QSet<quint64> waiting;
    for (const PendingAttachment& file : pending) waiting.insert(file.id);
    for (auto it = pictures_.begin(); it != pictures_.end();) it = waiting.contains(it.key()) ? std::next(it) : pictures_.erase(it);
    for (auto it = decoding_.begin(); it != decoding_.end();) it = waiting.contains(*it) ? std::next(it) : decoding_.erase(it);
}

PendingAttachmentTile::PendingAttachmentTile(const PendingAttachment& file, std::function<void()> onRemove,
                                             QWidget* parent, PendingPictures* pictures)
    : QWidget(parent), id_(file.id), name_(file.name), length_(file.length) {
    setFixedSize(tileSide, tileSide);
    setAccessibleName(file.name);
    if (isPendingPicture(file.name)) {
        look_ = Look::picture;
    } else if (isPendingVideo(file.name)) {
        look_ = file.poster ? Look::videoPoster : Look::videoIcon;
    } else {
        look_ = Look::file;
    }
    if (look_ == Look::picture || look_ == Look::videoPoster) {
        if (!pictures) pictures = new PendingPictures(this);
        connect(pictures, &PendingPictures::decoded, this, [this, pictures, file](quint64 id) {
            if (id != id_) return;
            picture_ = pictures->pictureOf(file).value_or(QImage());
            cover_ = QImage();
            update();
        });
        picture_ = pictures->pictureOf(file).value_or(QImage());
    }

    auto* remove = new QToolButton(this);
    remove->setGeometry(tileSide - 48 + 14, -14, 48, 48);
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setIcon(QIcon(VeltoIcons::pixmap(QStringLiteral("close"), 18, FixedRoles::media.ink)));
    remove->setIconSize(QSize(18, 18));
    // A round dark face inside the button's bigger target.
    QColor removeFace = FixedRoles::media.background;
    removeFace.setAlpha(140);
    remove->setStyleSheet(QStringLiteral("QToolButton{background:%1;border-radius:12px;margin:%2px}")
                              .arg(removeFace.name(QColor::HexArgb))
                              .arg(Theme::of(this).metrics.spacing.m));
    remove->setToolTip(QStringLiteral("Remove ") + file.name);
    remove->setAccessibleName(QStringLiteral("Remove ") + file.name);
    connect(remove, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
}

void PendingAttachmentTile::makeCover(const QColor& fill) {
    const QImage scaled = picture_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    cover_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    cover_.fill(Qt::transparent);
    QPainter painter(&cover_);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(cover_.rect()), 12, 12);
    painter.setClipPath(clip);
    painter.fillRect(cover_.rect(), fill);
    painter.drawImage(QPointF((width() - scaled.width()) / 2.0, (height() - scaled.height()) / 2.0), scaled);
    coverFill_ = fill;
}

void PendingAttachmentTile::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    const QColor fill = theme.scheme.surfaceContainerHighest.value_or(theme.scheme.surface);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!picture_.isNull()) {
        // The tile is painted on every frame of the composer while lines arrive: its picture is
        // scaled and rounded once, and a frame draws it as it is.
        if (cover_.isNull() || coverFill_ != fill) makeCover(fill);
        painter.drawImage(QPointF(0, 0), cover_);
    } else {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        painter.setClipPath(clip);
        painter.fillRect(rect(), fill);
    }
    if (look_ == Look::videoPoster) {
        QColor playInk = FixedRoles::media.ink;
        playInk.setAlpha(210);
        const QPixmap play = VeltoIcons::pixmap(QStringLiteral("play_circle"), 28, playInk);
        painter.drawPixmap(QPointF((width() - 28) / 2.0, (height() - 28) / 2.0), play);
        if (length_) {
            QFont font = painter.font();
            font.setPixelSize(10);
            painter.setFont(font);
            const QString words = ChatStatusWords::time(length_->count() / 1000);
            const QRectF tag(4, height() - 4 - 15, painter.fontMetrics().horizontalAdvance(words) + 8, 15);
            painter.setPen(Qt::NoPen);
            painter.setBrush(FixedRoles::media.controlsBackdrop);
            painter.drawRoundedRect(tag, 4, 4);
            painter.setPen(FixedRoles::media.ink);
            painter.drawText(tag, Qt::AlignCenter, words);
        }
    }
    if (look_ == Look::videoIcon || look_ == Look::file) {
        const QColor ink = theme.mutedText();
        const QString icon = look_ == Look::videoIcon ? QStringLiteral("movie") : QStringLiteral("insert_drive_file");
        painter.drawPixmap(QPointF((width() - 26) / 2.0, 10), VeltoIcons::pixmap(icon, 26, ink));
        QFont font = painter.font();
        font.setPixelSize(10);
        painter.setFont(font);
        painter.setPen(ink);
        const QRectF words(4, 40, width() - 8, height() - 44);
        const QString shown = painter.fontMetrics().elidedText(name_, Qt::ElideRight, int(words.width() * 2 - 8));
        painter.drawText(words, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, shown);
    }
}

PendingAttachmentsTray::PendingAttachmentsTray(ChatComposerState* composer, std::function<void()> onSend,
                                               std::function<void()> onAttachMore, QWidget* parent, PendingPictures* pictures)
    : QWidget(parent) {
    const std::vector<PendingAttachment>& pending = composer->pending();
    for (const PendingAttachment& file : pending) ids_.push_back(file.id);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (pending.empty()) return;
    setFixedHeight(rowHeight);

    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    const Spacing& gap = Theme::of(parent).metrics.spacing;
    row->setContentsMargins(0, gap.xxs + gap.xxs / 2, 0, gap.xxs + gap.xxs / 2);
    row->setSpacing(gap.s);
    QPointer<ChatComposerState> owner(composer);
    for (const PendingAttachment& file : pending) {
        const quint64 id = file.id;
        row->addWidget(new PendingAttachmentTile(file, [owner, id] {
            if (owner) owner->detach(id);
        }, strip, pictures));
    }
    // The tiles stay 8 apart from the left on a wide page.
    row->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent}"));
    strip->setStyleSheet(QStringLiteral("background:transparent"));
    outer->addWidget(scroll, 1);

    const Theme& theme = Theme::of(parent);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(theme.metrics.spacing.xxs);
    if (onSend) {
        auto* send = new QPushButton(QIcon(VeltoIcons::pixmap(QStringLiteral("send"), 18, theme.scheme.error)),
                                     QStringLiteral("Send"), this);
        send->setFlat(true);
        send->setCursor(Qt::PointingHandCursor);
        send->setAccessibleName(QStringLiteral("Send"));
        theme.text.labelLarge.withWeight(700).withColour(theme.scheme.error).applyTo(send);
        connect(send, &QPushButton::clicked, this, [onSend] { onSend(); });
        buttons->addWidget(new VeltoFlashing(send, this));
    }
    if (onAttachMore) {
        const QColor ink = theme.scheme.primary;
        auto* more = new QPushButton(QIcon(VeltoIcons::pixmap(QStringLiteral("add_photo_alternate"), 18, ink)),
                                     QStringLiteral("Attach More"), this);
        more->setFlat(true);
        more->setCursor(Qt::PointingHandCursor);
        more->setAccessibleName(QStringLiteral("Attach More"));
        theme.text.labelLarge.withColour(ink).applyTo(more);
        connect(more, &QPushButton::clicked, this, [onAttachMore] { onAttachMore(); });
        buttons->addWidget(more);
    }
    outer->addLayout(buttons);
}

std::vector<PendingAttachmentTile*> PendingAttachmentsTray::tiles() const {
    const QList<PendingAttachmentTile*> found = findChildren<PendingAttachmentTile*>();
    return {found.begin(), found.end()};
}

}  // namespace velto

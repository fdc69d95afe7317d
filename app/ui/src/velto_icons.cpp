#include "ui/src/velto_icons.h"
#include "ui/src/kept_picture.h"
#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace velto {

namespace {
const QString fontPath = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// The pictures of one glyph icon, each drawn on its first use. Sizes behave as for a QIcon of
// one picture of the icon's size: never larger than that, smaller ones scaled down from it.
class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(QString name, double size, QColor colour, std::optional<QColor> disabledColour)
        : name_(std::move(name)), size_(size), colour_(colour), disabledColour_(disabledColour) {}

    QIconEngine* clone() const override { return new GlyphIconEngine(*this); }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const QSize side(qCeil(size_), qCeil(size_));
        if (side.width() <= size.width() && side.height() <= size.height()) return side;
        return side.scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QSize shown = actualSize(size, mode, state);
        if (shown.isEmpty()) return {};
        const QPixmap full = drawn(mode);
        return shown == full.size() ? full : full.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const QSize inPixels = rect.size() * painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(inPixels, mode, state));
    }

private:
    QPixmap drawn(QIcon::Mode mode) {
        const bool ownColour = mode == QIcon::Disabled && disabledColour_;
        if (mode != QIcon::Normal && !ownColour) return tinted(mode, drawn(QIcon::Normal));
        QPixmap& picture = ownColour ? disabled_ : normal_;
        if (picture.isNull()) picture = VeltoIcons::pixmap(name_, size_, ownColour ? *disabledColour_ : colour_);
        return picture;
    }

    // What Qt's icons do for a state they hold no picture of, in the palette of the moment.
    static QPixmap tinted(QIcon::Mode mode, const QPixmap& normal) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return normal;
        QStyleOption option(0);
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, normal, &option);
    }

    QString name_;
    double size_;
    QColor colour_;
    std::optional<QColor> disabledColour_;
    QPixmap normal_;
    QPixmap disabled_;
};

QString& family() {
    static QString name = [] {
        // The system's fonts are read first: the file added after them is the one the family
        // then resolves to. Added before them, the family resolves to the system's compressed
        // copy of the same font (woff2), which is unpacked whole on its first use, about 10 ms
        // of the first frame.
        QFontDatabase::families();
        int id = QFontDatabase::addApplicationFont(fontPath);
        QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (!families.isEmpty()) return families.first();
        return QFontDatabase::families().contains("Material Icons") ? QString("Material Icons") : QString();
    }();
    return name;
}

// Code points of the glyphs the kit uses, as the font names them.
const QHash<QString, char16_t>& codePoints() {
    static const QHash<QString, char16_t> table = {
        // The session's contacts and people.
        {"people", 0xe7fb}, {"inbox", 0xe156}, {"person_search", 0xf106}, {"upload_file", 0xe9fc},
        {"back_hand", 0xe764}, {"person_off", 0xe510},
        // The audiences of posts.
        {"public", 0xe80b}, {"people_outline", 0xe7fc}, {"travel_explore", 0xe2db}, {"language", 0xe894},
        // The simple video editor's tools.
        {"music_note", 0xe405}, {"flip", 0xe3e8}, {"rotate_right", 0xe41a}, {"crop", 0xe3be}, {"crop_free", 0xe3c2},
        // The home places and the shell's pages.
        {"chat_bubble_outline", 0xe0cb}, {"forum", 0xe0bf}, {"campaign", 0xef49}, {"map", 0xe55b},
        {"devices", 0xe1b1}, {"phonelink_lock", 0xe0dc}, {"download", 0xf090}, {"account_circle", 0xe853},
        {"movie", 0xe02c},
        // The camera page: its light, its switch and its no-camera notice.
        {"flash_on", 0xe3e7}, {"flash_off", 0xe3e6}, {"switch_camera", 0xe41e}, {"videocam_off", 0xe04c},
        {"wb_incandescent", 0xe42e}, {"ac_unit", 0xeb3b},
        // The map's own button, the address rows and the spot search.
        {"my_location", 0xe55c}, {"place", 0xe55f}, {"search_off", 0xea76},
        // The account's sign-up and password pages.
        {"badge", 0xea67}, {"group_add", 0xe7f0}, {"shield", 0xe9e0}, {"auto_fix_high", 0xe663},
        {"password", 0xf042}, {"refresh", 0xe5d5}, {"vpn_key", 0xe0da},
        {"expand_more", 0xe5cf}, {"error_outline", 0xe001}, {"check_circle_outline", 0xe92d},
        {"remove_circle_outline", 0xe15d}, {"open_in_new", 0xe89e}, {"person_add", 0xe7fe},
        {"pause", 0xe034}, {"play_arrow", 0xe037}, {"format_size", 0xe245}, {"check", 0xe5ca},
        {"drag_handle", 0xe25d}, {"circle", 0xef4a}, {"library_add", 0xe02e},
        {"text_fields", 0xe262}, {"arrow_back", 0xe5c4}, {"close", 0xe5cd}, {"add", 0xe145},
        {"send", 0xe163}, {"settings", 0xe8b8}, {"notifications", 0xe7f4}, {"lock", 0xe897},
        {"star", 0xe838}, {"chat", 0xe0b7}, {"photo_camera", 0xe412}, {"mic", 0xe029},
        {"edit", 0xe3c9}, {"delete", 0xe872}, {"location_on", 0xe0c8}, {"palette", 0xe40a},
        {"bolt", 0xea0b}, {"brush", 0xe3ae}, {"content_cut", 0xe14e},
        {"groups", 0xf233}, {"login", 0xea77}, {"school", 0xe80c}, {"group", 0xe7ef},
        {"content_paste_go", 0xea8e},
        {"camera_front", 0xe3b1}, {"no_photography", 0xf1a8},
        // The text tools and pickers.
        {"mouse", 0xe323}, {"arrow_upward", 0xe5d8}, {"arrow_downward", 0xe5db}, {"arrow_forward", 0xe5c8},
        {"content_copy", 0xe14d}, {"content_paste", 0xe14f}, {"space_bar", 0xe256}, {"keyboard_return", 0xe31b},
        {"backspace", 0xe14a}, {"deselect", 0xebb6}, {"keyboard", 0xe312}, {"undo", 0xe166}, {"redo", 0xe15a},
        {"touch_app", 0xe913}, {"auto_awesome", 0xe65f}, {"remove", 0xe15b},
        // The media players and the viewer.
        {"share", 0xe80d}, {"save_alt", 0xe171}, {"broken_image", 0xe3ad},
        {"replay_5", 0xe05b}, {"forward_5", 0xe058}, {"volume_off", 0xe04f}, {"volume_up", 0xe050},
        {"fullscreen", 0xe5d0}, {"closed_caption", 0xe01c}, {"closed_caption_disabled", 0xf1dc},
        // The sound screens.
        {"subtitles", 0xe048}, {"stop", 0xe047}, {"expand_less", 0xe5ce}, {"drive_file_rename_outline", 0xe9a2},
        {"chevron_left", 0xe5cb}, {"chevron_right", 0xe5cc}, {"play_circle", 0xe1c4},
        {"bookmark", 0xe866}, {"bookmark_border", 0xe867}, {"perm_media", 0xe8a7},
        // Bars, dialogs, sheets, menus and quick actions.
        {"more_vert", 0xe5d4}, {"help_outline", 0xe8fd}, {"search", 0xe8b6}, {"timer", 0xe425},
        {"all_inclusive", 0xeb3d}, {"videocam", 0xe04b}, {"phone", 0xe0cd}, {"call", 0xe0b0},
        {"info_outline", 0xe88f}, {"keyboard_arrow_down", 0xe313}, {"keyboard_arrow_up", 0xe316}, {"fiber_manual_record", 0xe061},
        {"stop_circle", 0xef71}, {"check_circle", 0xe86c}, {"mark_chat_unread", 0xf189}, {"done_all", 0xe877},
        {"privacy_tip", 0xf0dc}, {"gavel", 0xe90e}, {"visibility", 0xe8f4}, {"visibility_off", 0xe8f5},
        {"share_location", 0xf05f}, {"open_in_full", 0xf1ce}, {"save", 0xe161}, {"photo_library", 0xe413},
        {"qr_code", 0xef6b}, {"logout", 0xe9ba}, {"more_horiz", 0xe5d3}, {"chat_bubble", 0xe0ca},
        {"insert_drive_file", 0xe24d}, {"history", 0xe889}, {"call_made", 0xe0b2},
        {"call_received", 0xe0b5}, {"call_missed", 0xe0b4}, {"push_pin", 0xf10d}, {"local_fire_department", 0xef55},
        {"schedule_send", 0xea0a}, {"schedule", 0xe8b5}, {"delete_forever", 0xe92b}, {"radio_button_unchecked", 0xe836},
        {"hourglass_empty", 0xe88b}, {"directions", 0xe52e},
        {"add_reaction", 0xe1d3}, {"video_camera_front", 0xf080}, {"data_saver_on", 0xeff3},
        // The conversation page's composer, banners and send-more tray.
        {"add_circle_outline", 0xe148}, {"attach_file", 0xe226}, {"cloud_done", 0xe2bf}, {"edit_note", 0xe745},
        {"lock_open", 0xe898}, {"lock_outline", 0xe899}, {"mic_none", 0xe02a}, {"radio_button_checked", 0xe837},
        {"save_as", 0xeb60},
        // The chats list, its chat actions and the Yourself page.
        {"info", 0xe88e}, {"location_searching", 0xe1b7}, {"admin_panel_settings", 0xef3d},
        {"notifications_off", 0xe7f6}, {"phone_disabled", 0xe9cc}, {"block", 0xe14b}, {"delete_sweep", 0xe16c},
        {"delete_outline", 0xe92e},
        // The session dialogs and the story game.
        {"notifications_active", 0xe7f7}, {"how_to_reg", 0xe174},
        // Device approval, the encryption card and the member-state bars.
        {"verified_user", 0xe8e8}, {"enhanced_encryption", 0xe63f}, {"error", 0xe000}, {"warning", 0xe002},
        {"no_encryption", 0xe641}, {"gpp_maybe", 0xf014}, {"qr_code_scanner", 0xf206}, {"upload", 0xf09b},
        // The member profile page, its report sheet and picture choice.
        {"flag", 0xe153}, {"person_remove", 0xef66}, {"lock_clock", 0xef57}, {"report_gmailerrorred", 0xf052},
        {"front_hand", 0xe769}, {"no_adult_content", 0xf8fe}, {"theater_comedy", 0xea66}, {"contacts", 0xe0ba},
        {"swap_horiz", 0xe8d4}, {"emoji_emotions", 0xea22},
        // The audio editor's transport and tools.
        {"zoom_in", 0xe8ff}, {"zoom_out", 0xe900}, {"library_music", 0xe030}, {"call_split", 0xe0b6},
        {"trending_up", 0xe8e5}, {"trending_down", 0xe8e3}, {"equalizer", 0xe01d}, {"compress", 0xe94d},
        {"blur_on", 0xe3a5}, {"blur_off", 0xe3a4}, {"blur_linear", 0xe3a7}, {"air", 0xefd8},
        {"record_voice_over", 0xe91f}, {"tune", 0xe429}, {"speed", 0xe9e4}, {"surround_sound", 0xe049},
        {"meeting_room", 0xeb4f}, {"speaker", 0xe32d}, {"graphic_eq", 0xe1b8},
        // The message menu and line actions.
        {"reply", 0xe15e}, {"outlined_flag", 0xe16e}, {"checklist", 0xe6b1}, {"call_merge", 0xe0b3},
        {"cancel_schedule_send", 0xea39}, {"copy_all", 0xe2ec}, {"drive_file_move", 0xe675}, {"sell", 0xf05b},
        {"bubble_chart", 0xe6dd}, {"select_all", 0xe162},
        // The composer's ways to send and its waiting files.
        {"timer_3", 0xe424}, {"event", 0xe878}, {"add_photo_alternate", 0xe43e},
        // The attach sheet and the camera menu.
        {"audiotrack", 0xe3a1}, {"description", 0xe873}, {"video_library", 0xe04a}, {"video_call", 0xe070},
        // The people picker, circles and trusted friends.
        {"person", 0xe7fd}, {"tag", 0xe9ef}, {"dynamic_feed", 0xea14},
        {"volunteer_activism", 0xea70}, {"location_off", 0xe0c7}, {"battery_std", 0xe1a5},
        {"battery_unknown", 0xe1a6}, {"battery_alert", 0xe19c}, {"person_add_alt_1", 0xef65}, {"check_box", 0xe834},
        {"check_box_outline_blank", 0xe835}, {"indeterminate_check_box", 0xe909},
        // The signature pad and the document page.
        {"cleaning_services", 0xf0ff}, {"add_a_photo", 0xe439}, {"document_scanner", 0xe5fa},
        {"cloud_download", 0xe2c0}, {"photo_size_select_small", 0xe434},
        // The photo editor's tools, paint modes, crop tools and adjustments.
        {"done", 0xe876}, {"title", 0xe264}, {"crop_rotate", 0xe437}, {"border_color", 0xe22b},
        {"auto_fix_normal", 0xe664}, {"pan_tool", 0xe925}, {"line_weight", 0xe91a}, {"format_color_fill", 0xe23a},
        {"opacity", 0xe91c}, {"rotate_left", 0xe419}, {"straighten", 0xe41c},
        {"aspect_ratio", 0xe85b}, {"restart_alt", 0xf053}, {"brightness_6", 0xe3ab}, {"contrast", 0xeb37},
        {"water_drop", 0xe798}, {"exposure", 0xe3ca}, {"thermostat", 0xf076}, {"gradient", 0xe3e9},
        {"colorize", 0xe3b8}, {"face_retouching_natural", 0xef4e}, {"filter", 0xe3d3},
        {"sentiment_satisfied", 0xe813}, {"sticky_note_2", 0xf1fc},
        // The drafts kept in the account: their state line, room question and conflict sheet.
        {"cloud_upload", 0xe2c3}, {"cloud_off", 0xe2c1}, {"cloud_queue", 0xe2c2}, {"sync_problem", 0xe629},
        {"smartphone", 0xe32c}, {"drafts", 0xe151},
        // The device contacts screens.
        {"email", 0xe0be}, {"person_outline", 0xe7ff}, {"sms", 0xe625}, {"contact_phone", 0xe0cf},
        // The call page and the call details.
        {"call_end", 0xe0b1}, {"mic_off", 0xe02b}, {"hearing", 0xe023},
        {"fullscreen_exit", 0xe5d1}, {"voicemail", 0xe0d9}, {"cloud", 0xe2bd}, {"sync", 0xe627},
        {"message", 0xe0c9}, {"add_comment", 0xe266},
        // The notes page: where the notes are saved, and the kinds of new notes.
        {"phone_android", 0xe324}, {"grid_on", 0xe3ec}, {"notes", 0xe26c}, {"exit_to_app", 0xe879},
        // The create studio's sheets.
        {"fit_screen", 0xea10}, {"add_link", 0xe178}, {"link", 0xe157},
        // The create studio: the cover tool and the frame shapes.
        {"image", 0xe3f4}, {"stay_current_portrait", 0xe0d6}, {"crop_portrait", 0xe3c5}, {"crop_square", 0xe3c6},
        {"stay_current_landscape", 0xe0d3}};
    return table;
}
}  // namespace

QString VeltoIcons::glyph(const QString& name) {
    auto it = codePoints().find(name);
    return it == codePoints().end() ? QString() : QString(QChar(*it));
}

QFont VeltoIcons::font(double pixelSize) {
    QFont f(family());
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

bool VeltoIcons::available() { return !family().isEmpty(); }

void VeltoIcons::paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& colour) {
    if (!available()) return;
    painter.save();
    painter.setFont(font(qMin(box.width(), box.height())));
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, glyph(name));
    painter.restore();
}

QPixmap VeltoIcons::pixmap(const QString& name, double size, const QColor& colour, qreal pixelRatio) {
    const QString key = QStringLiteral("velto-icon:%1:%2:%3@%4").arg(name).arg(size).arg(colour.rgba(), 0, 16).arg(pixelRatio);
    return keptPicture(key, QSizeF(qCeil(size), qCeil(size)), pixelRatio,
                       [&](QPainter& p) { paint(p, QRectF(0, 0, size, size), name, colour); });
}

QIcon VeltoIcons::icon(const QString& name, double size, const QColor& colour, std::optional<QColor> disabledColour) {
    return QIcon(new GlyphIconEngine(name, size, colour, disabledColour));
}

VeltoIcon::VeltoIcon(QString name, double size, QColor colour, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), size_(size), colour_(colour) {
    setFixedSize(sizeHint());
}

QSize VeltoIcon::sizeHint() const { return QSize(qCeil(size_), qCeil(size_)); }

void VeltoIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    VeltoIcons::paint(p, rect(), name_, colour_);
}

}  // namespace velto

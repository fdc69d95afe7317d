/*
 * Builds the settings page as one column that is made afresh whenever the attached-video choice
 * changes. A click on a radio row goes through apply, which sets the new value in
 * AttachedVideoSize; the Rebuild widget watches that value and calls buildList again. The rows
 * therefore keep the choice they were built with and never update themselves. The constructor
 * relies on its order: remembered folds, first-visit closing, the stored choice, and last the list
 * that reads them.
 */
#include "one/src/settings_page.h"

#include "ffmpeg/src/attached_video_size.h"
#include "platform/src/preferences.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/rebuild.h"
#include "ui/src/notification_bar.h"
#include "ui/src/velto_fold_card.h"
#include "ui/src/velto_folds.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// Used both in closedAtFirst and by the card itself. The two must agree, or the first-visit
// closing would be stored under a key the card does not ask for.
const QString attachedVideosKey = QStringLiteral("zavevid.settings.attached_videos");

QLabel* heading(const QString& text, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* label = new QLabel(text, parent);
    theme.text.titleSmall.withColour(theme.scheme.primary).applyTo(label);
    label->setContentsMargins(0, theme.metrics.spacing.m, 0, theme.metrics.spacing.xs);
    return label;
}

// One radio row: the value's label, its description under it.
QWidget* radioRow(const QString& label, const QString& description, bool chosen, QButtonGroup* group, QWidget* parent,
                  std::function<void()> onChoose) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    auto* radio = new QRadioButton(row);
    // Setting the check in code does not emit clicked, so building a row cannot run onChoose.
    radio->setChecked(chosen);
    // The radio has no text of its own, because the wrapped texts stand beside it, so a screen
    // reader needs the name from here.
    radio->setAccessibleName(label);
    // Each radio sits in its own row widget, and Qt's automatic exclusivity reaches only siblings;
    // the shared group is what unchecks the other rows.
    group->addButton(radio);
    line->addWidget(radio, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(label, row);
    theme.text.bodyLarge.withColour(s.onSurface).applyTo(title);
    auto* subtitle = new QLabel(description, row);
    subtitle->setWordWrap(true);
    theme.text.bodySmall.withColour(s.onSurfaceVariant.value_or(s.onSurface)).applyTo(subtitle);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    // Choosing the value that is already chosen changes nothing.
    QObject::connect(radio, &QRadioButton::clicked, row, [chosen, onChoose = std::move(onChoose)] {
        if (!chosen) onChoose();
    });
    return row;
}

}  // namespace

// A key added here is also closed, on the next visit, for members who already use the page but
// have nothing remembered for it.
const QStringList& SettingsPage::closedAtFirst() {
    static const QStringList keys{
        QStringLiteral("zavevid.settings.security"),      QStringLiteral("zavevid.settings.locked_messages"),
        QStringLiteral("zavevid.settings.eye_scan"),      QStringLiteral("zavevid.settings.permissions"),
        QStringLiteral("zavevid.settings.interface"),     QStringLiteral("zavevid.settings.media"),
        QStringLiteral("zavevid.settings.video_quality"), attachedVideosKey,
        QStringLiteral("zavevid.settings.recent_media"),  QStringLiteral("zavevid.settings.transcriber"),
        QStringLiteral("zavevid.settings.text_size"),     QStringLiteral("zavevid.settings.battery"),
    };
    return keys;
}

// The limits are 1024, its square and its cube, and the decimals grow with the unit. So 1600 bytes
// is 1.5625 units and reads "2 KB", 1572864 reads "1.5 MB" and 1610612736 reads "1.50 GB".
QString SettingsPage::sizeText(qint64 bytes) {
    constexpr double unit = 1024.0;
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" bytes");
    if (bytes < 1048576) return QString::number(bytes / unit, 'f', 0) + QStringLiteral(" KB");
    if (bytes < 1073741824) return QString::number(bytes / (unit * unit), 'f', 1) + QStringLiteral(" MB");
    return QString::number(bytes / (unit * unit * unit), 'f', 2) + QStringLiteral(" GB");
}

SettingsPage::SettingsPage(VeltoFolds& folds, Preferences& prefs, QWidget* parent)
    : PageFrame(QStringLiteral("Settings"), parent), folds_(folds), prefs_(prefs) {
    setObjectName("settingsPage");
    setReadableWidth(true);
    // The remembered folds must be in before closeNewFolds asks for them; otherwise a card the
    // member left open would look new and be closed.
    folds_.load();
    closeNewFolds();
    AttachedVideoSize::load(prefs_);
    // The page, not the list, is captured, so the same lambda serves for each rebuild.
    bodyLayout()->addWidget(new Rebuild(&AttachedVideoSize::current(), [this](QWidget*) { return buildList(body()); },
                                        nullptr, body()));
    bodyLayout()->addStretch();
}

// isOpen is given the answer to fall back on, so asking with both defaults shows whether anything
// is stored. A new key answers true, then false, and is set closed; a card left open answers true
// twice and is kept. After the set both answers are false, so later visits pass the key by.
void SettingsPage::closeNewFolds() {
    for (const QString& key : closedAtFirst()) {
        // Nothing remembered when the answer follows the default asked with.
        const bool remembered = folds_.isOpen(key, true) == folds_.isOpen(key, false);
        if (!remembered) folds_.set(key, false);
    }
}

QWidget* SettingsPage::buildList(QWidget* parent) {
    auto* list = new QWidget(parent);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::of(parent).metrics.spacing.s);
    column->addWidget(heading(QStringLiteral("Media & data"), list));
    column->addWidget(attachedVideosCard(list));
    return list;
}

QWidget* SettingsPage::attachedVideosCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    // Read anew on every build; it decides which radio is checked, which row ignores clicks and
    // what the card's subtitle says.
    const AttachedVideoSize::Value chosen = AttachedVideoSize::current().value();
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(body);
    for (AttachedVideoSize::Value value : {AttachedVideoSize::saver, AttachedVideoSize::smaller, AttachedVideoSize::original}) {
        // The lambda holds the page and the value by copy, as it runs long after this loop has
        // ended.
        column->addWidget(radioRow(AttachedVideoSize::label(value), AttachedVideoSize::description(value), value == chosen,
                                   group, body, [this, value] {
                                       apply([this, value] { AttachedVideoSize::set(value, prefs_); },
                                             QStringLiteral("Attached videos: ") + AttachedVideoSize::label(value) +
                                                 QLatin1Char('.'));
                                   }));
    }
    auto* note = new QLabel(QStringLiteral("Making videos smaller works on Android; here they go as they are."), body);
    note->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface)).applyTo(note);
    column->addWidget(note);
    return new VeltoFoldCard(folds_, attachedVideosKey,
                             {.icon = QStringLiteral("movie"), .title = QStringLiteral("Attached videos"),
                              .subtitle = AttachedVideoSize::label(chosen), .body = body},
                             std::nullopt, false, parent);
}

// The change runs first, so the notice appears only once it has returned; if it throws, nothing is
// announced.
void SettingsPage::apply(const std::function<void()>& change, const QString& text) {
    change();
    NotificationBar::show(this, text);
}

}  // namespace velto

#pragma once
// The round picture of a contact: its photo, or its initials on a background, in the contact's
// ink when it has a colour.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

namespace velto {

// One or two upper-case initials from the first and last word of the name; "?" for none.
QString initialsOf(const QString& name);

class ContactAvatar : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString name;
        std::optional<QByteArray> photo{};
        std::optional<QColor> background{};
        std::optional<QColor> ink{};
        int radius = 20;
    };

    explicit ContactAvatar(Look look, QWidget* parent = nullptr);

    // Empty while a photo is shown.
    QString initials() const { return photo_.isNull() ? initialsOf(look_.name) : QString(); }
    bool showsPhoto() const { return !photo_.isNull(); }
    QColor background() const;
    QColor initialsColour() const;
    QFont initialsFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    QImage photo_;
};

ContactAvatar* contactAvatar(const QString& name, const std::optional<QByteArray>& photo,
                             const std::optional<QColor>& background, std::optional<QColor> ink = std::nullopt,
                             int radius = 20, QWidget* parent = nullptr);

}  // namespace velto

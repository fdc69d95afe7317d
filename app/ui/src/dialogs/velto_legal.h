#pragma once
// The service's terms of use and privacy pages: the consent sentence of the sign-up screen
// (VeltoAgreeLine) and the two rows of the settings (VeltoLegalLinks). Both open the pages in
// the system browser; when that fails and the screen is still shown, the banner says so.
#include <QString>
#include <QUrl>
#include <QWidget>

class QLabel;

namespace velto {

class VeltoLegal {
public:
    // The maker's web site, which serves both pages.
    static inline const QString site = QStringLiteral("https://velto.one");
    static QUrl privacy();
    static QUrl terms();
    static void open(const QWidget* context, const QUrl& link);
};

// "By <action> you agree to the Terms of use and Privacy policy.", with the two names as links.
class VeltoAgreeLine : public QWidget {
    Q_OBJECT
public:
    explicit VeltoAgreeLine(QString action, QWidget* parent = nullptr);
    QString sentence() const;
    QLabel* label() const { return label_; }

private:
    QLabel* label_;
};

class VeltoLegalLinks : public QWidget {
    Q_OBJECT
public:
    explicit VeltoLegalLinks(QWidget* parent = nullptr);
};

}  // namespace velto

#pragma once
// Locations open in Google Maps, which the system shows in the browser or a maps application:
// the search link that shows a point, the directions link that routes to it, the pair of buttons
// that offers both under a location (MapsButtons) and the painted pin they carry (MapsPin).
// Nothing is stored and nothing but the link leaves the app.
#include <QString>
#include <QUrl>
#include <QWidget>

namespace velto {

inline const QString mapsAppName = QStringLiteral("Google Maps");

// A coordinate as a link writes it: the shortest decimal form that reads back the same, with
// ".0" on whole numbers and an exponent below 0.000001 ("1e-7").
QString mapsNumber(double value);
QUrl mapsUrlOf(double latitude, double longitude);
QUrl directionsUrlOf(double latitude, double longitude);

// Open the link outside the app; when it cannot be opened and the screen is still shown, the
// banner says so. Nothing reaches the caller.
void openInMaps(const QWidget* context, double latitude, double longitude);
void openDirections(const QWidget* context, double latitude, double longitude);

class MapsPin : public QWidget {
    Q_OBJECT
public:
    explicit MapsPin(bool outlined, QWidget* parent = nullptr);
    bool isOutlined() const { return outlined_; }
    QSize sizeHint() const override { return QSize(20, 20); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool outlined_;
};

class MapsButtons : public QWidget {
    Q_OBJECT
public:
    MapsButtons(double latitude, double longitude, QWidget* parent = nullptr);
};

}  // namespace velto

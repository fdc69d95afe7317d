#pragma once
// The sheet that edits one track of the media editor: its start, end and length from the
// project's origin (three fields that keep each other in step and take commas for points), its
// volume or opacity, for a photo layer its place among the layers, and the way to the track's
// own editor. The fields and the level are only answered; the layer moves take effect at once.
#include "video_editor_advanced/src/edit_project.h"

#include <QMetaType>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace velto {

class TextController;
class TextField;
class VeltoButton;
struct Theme;

struct TrackSheetAnswer {
    std::optional<double> start;   // from the origin; none when the field does not read
    std::optional<double> length;  // none when the field does not read
    double level = 1;              // a sound's volume, else the opacity
    QString result;                // "done", or "editor" for the track's own editor
};

struct TrackSheetHost {
    // Swaps the photo layer `layer` with the next one up or down, in the project, at once.
    std::function<void(int layer, bool up)> moveLayer{};
    // The track's own editor can be reached, so "Edit the …" is offered.
    bool offersEditor = false;
};

// A field's seconds: trimmed, commas taken as points; none when it is no number.
std::optional<double> readSeconds(const QString& text);

class TrackEditSheet : public QWidget {
    Q_OBJECT
public:
    TrackEditSheet(EditTrack track, double origin, std::vector<int> layers, TrackSheetHost host,
                   QWidget* parent = nullptr);

    TextField* startField() const { return startField_; }
    TextField* endField() const { return endField_; }
    TextField* lengthField() const { return lengthField_; }
    QSlider* levelSlider() const { return level_; }
    QString levelText() const;
    QString layerText() const;
    double level() const { return levelValue_; }
    TrackSheetAnswer answer(const QString& result) const;

private:
    void addTitle(QVBoxLayout* column, const Theme& theme);
    void addTimes(QVBoxLayout* column, const Theme& theme);
    void addLevel(QVBoxLayout* column, const Theme& theme);
    void addLayerRow(QVBoxLayout* column, const Theme& theme);
    void addButtons(QVBoxLayout* column, const Theme& theme);
    void addNote(QVBoxLayout* column, const Theme& theme, const QString& text);
    void startChanged();
    void endChanged();
    void lengthChanged();
    void setField(TextController* field, double seconds);
    void moveLayer(bool up);
    void refreshLayer();
    void refreshLevel();

    EditTrack track_;
    double origin_;
    std::vector<int> layers_;
    TrackSheetHost host_;
    double levelValue_;
    bool syncing_ = false;
    TextController* start_;
    TextController* end_;
    TextController* length_;
    TextField* startField_ = nullptr;
    TextField* endField_ = nullptr;
    TextField* lengthField_ = nullptr;
    QLabel* levelIcon_ = nullptr;
    QSlider* level_ = nullptr;
    QLabel* levelBox_ = nullptr;
    QLabel* layerLine_ = nullptr;
    QToolButton* lower_ = nullptr;
    QToolButton* higher_ = nullptr;
};

// Opens the sheet; its answer, or none when it was cancelled or dismissed.
QCoro::Task<std::optional<TrackSheetAnswer>> editTrackSheet(const QWidget* context, EditTrack track, double origin,
                                                            std::vector<int> layers, TrackSheetHost host);

}  // namespace velto

Q_DECLARE_METATYPE(velto::TrackSheetAnswer)

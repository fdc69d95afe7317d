#pragma once
// What moves in the bubbles of one line list, on the project clock. A bubble's size and colour
// ease into new ones, and its frame (a jump's highlight, a search's amber) comes and goes, over
// 250 ms. A reaction chip drawn again with a higher count of 2 or more sends that count rising
// from its top over 700 ms. The layouts ask
// what to draw now; while something moves, the rows it moves in are drawn again, and only
// those. With animations off, both are at their end at once.
#include "toolkit_core/src/timers.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace velto {

class BubbleMotion {
public:
    static constexpr int frameMs = 250;
    static constexpr int riseMs = 700;

    // `redraw` lays the row of a line out again and draws it.
    explicit BubbleMotion(std::function<void(const QString& lineId)> redraw);

    struct Frame {
        QColor colour;
        double strength = 0;  // 0: no frame, 1: the whole frame
    };
    // The frame a line's bubble shows now when it should show `wanted` (none: no frame). A
    // bubble laid out for the first time shows it at once; a change of it afterwards eases.
    Frame frame(const QString& lineId, const std::optional<QColor>& wanted);
    // The colour a line's bubble shows now when it should be `wanted`: at once the first time,
    // easing from the colour shown when it changes afterwards (a send that failed, one retried).
    QColor face(const QString& lineId, const QColor& wanted);
    struct Height {
        double bubble = 0;
        int row = 0;
    };
    // The heights a line's bubble and row show now when laid out to `wanted` at `width`: at once
    // the first time and at a new width, easing from those shown when they change afterwards
    // (an edit, a reaction row that came).
    Height height(const QString& lineId, int width, const Height& wanted);
    // Whether nothing but its height moves in the line's bubble, nor did a moment ago.
    bool onlyHeightMoves(const QString& lineId) const;
    // How far the rise of a chip of the line has gone, 0 to 1, or none while nothing rises.
    // Asked with the chip's count whenever its row is laid out; a count above the last one
    // starts the rise once, and the first count seen starts nothing.
    std::optional<double> rise(const QString& lineId, const QString& emoji, int count);
    // The chips of a line now: those of other emoji forget their counts.
    void keepChips(const QString& lineId, const QSet<QString>& emoji);
    // The lines whose rows are on screen: what the others showed is forgotten unless it still
    // moves, so a row that comes back is drawn as new and a long chat keeps nothing of its past.
    void keepLines(const QSet<QString>& lineIds);

private:
    struct FrameState {
        QColor colour;
        double from = 0;
        double to = 0;
        qint64 startedMs = 0;
    };
    struct FaceState {
        QColor from;
        QColor to;
        qint64 startedMs = 0;
    };
    struct SizeState {
        int width = 0;
        Height from;
        Height to;
        qint64 startedMs = 0;
    };
    struct RiseState {
        int count = 0;
        std::optional<qint64> startedMs;
    };
    static double strengthAt(const FrameState& state, qint64 now);
    static QColor colourAt(const FaceState& state, qint64 now);
    static Height heightAt(const SizeState& state, qint64 now);
    // What moves in the line's bubble: its height, and anything else; `slack` longer than each
    // motion lasts.
    struct Moves {
        bool height = false;
        bool more = false;
    };
    Moves movesOf(const QString& lineId, qint64 now, qint64 slack) const;
    void moving(const QString& lineId);
    void tick();

    std::function<void(const QString&)> redraw_;
    QHash<QString, FrameState> frames_;
    QHash<QString, FaceState> faces_;
    QHash<QString, SizeState> sizes_;
    QHash<QString, QHash<QString, RiseState>> chips_;
    // The lines whose rows are drawn again on the next tick.
    QSet<QString> moving_;
    Timer ticker_;
};

}  // namespace velto

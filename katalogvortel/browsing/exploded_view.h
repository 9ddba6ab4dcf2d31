#pragma once
// The plain parts of the exploded view: the table of clickable position rectangles and its hit test,
// the geometry of moving a drawing that is larger than its page (by dragging or by the page's scroll
// bars), the statements of the rectangles and the drawings, and finding a position's row.
#include "browsing/device_listing.h"

#include <QString>
#include <QStringList>

#include <vector>

// One clickable rectangle of a position; corners in picture pixels, all bounds inclusive.
struct Wsp {
    int X1 = -1;
    int X2 = -1;
    int Y1 = -1;
    int Y2 = -1;
    int NR_RYS = 0;      // drawing (page) index from 0
    QString ID_SCHEMATY; // the device id
    QString ID_CZESCI;
    QString CPOSITION; // hint text: position ":" description
    QString POSITION;  // position label, the caption of the position's parts-list row
};

// The rectangles of a device in statement order. Every rectangle is kept.
using RectangleTable = std::vector<Wsp>;

// The index of the first rectangle of drawing `page` that holds the point, or -1.
int FindRectangle(const RectangleTable& table, int page, int x, int y);

// The hint text of a position: "position:description".
QString PositionHint(const QString& position, const QString& description);

// Every rectangle of a device with its position's description, in the order the database returns
// them.
SqlQuery RectanglesQuery(const QString& deviceId);

// The drawings of a device; the order of the rows is the order of the pages.
SqlQuery DrawingsQuery(const QString& deviceId);

// The first row whose caption equals the position exactly, or -1.
int FindPositionRow(const QStringList& captions, const QString& position);

// Nearest whole number, halves to the even neighbour.
int RoundHalfEven(double value);

// A drawing wider (or higher) than its page moves so that the place of the mouse in the picture
// decides how far: at the picture's left edge the drawing sits at 0, at its right edge its right edge
// lies 60 pixels inside the page control. `over` is what the picture sticks out by:
// picture extent - control extent + 60.
int Overhang(int pictureExtent, int controlExtent);

struct DragStep {
    bool barEnabled = false;
    int barPosition = 0; // 0..100
    int offset = 0;      // the picture's left (or top), 0 or less
};

// Dragging with the mouse at `mouse` (picture pixels) along one axis.
DragStep DragAxis(int pictureExtent, int controlExtent, int mouse);

struct ScrollStep {
    int barPosition = 0; // what the bar takes
    int offset = 0;
};

// Moving a scroll bar to `newPosition` along one axis.
ScrollStep ScrollAxis(int pictureExtent, int controlExtent, int newPosition);

/*
 * Holds the exploded view's plain logic: the rectangle hit test, the hint text, the two statements
 * and the position row lookup. DragAxis and ScrollAxis share Overhang and RoundHalfEven, so
 * dragging and scrolling place a drawing the same way.
 */
#include "browsing/exploded_view.h"

#include <algorithm>
#include <cmath>

int FindRectangle(const RectangleTable& table, int page, int x, int y) {
    // Rectangles are scanned in table order, so where they overlap the earliest one wins.
    for (size_t i = 0; i < table.size(); ++i) {
        const Wsp& w = table[i];
        if (w.NR_RYS == page && w.X1 <= x && x <= w.X2 && w.Y1 <= y && y <= w.Y2)
            return static_cast<int>(i);
    }
    return -1;
}

QString PositionHint(const QString& position, const QString& description) {
    return position + QLatin1Char(':') + description;
}

SqlQuery RectanglesQuery(const QString& deviceId) {
    // distinct drops repeated joined rows.
    return {"select distinct schematy_poz.*, schematy_map.description as description from schematy_poz "
            "inner join schematy_map on schematy_poz.position=schematy_map.position and "
            "schematy_poz.id_schematy=schematy_map.id_schematy where schematy_poz.id_schematy=?",
            {SqlValue::number(deviceId.toStdString())}};
}

SqlQuery DrawingsQuery(const QString& deviceId) {
    return {"select * from schematy where id_schematy=?", {SqlValue::number(deviceId.toStdString())}};
}

int FindPositionRow(const QStringList& captions, const QString& position) {
    return static_cast<int>(captions.indexOf(position));
}

int RoundHalfEven(double value) {
    const double down = std::floor(value);
    const double diff = value - down;
    double r = down;
    // Examples: 2.5 gives 2, 3.5 gives 4, and -0.5 gives 0, since its floor -1 is odd.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(down, 2.0) != 0.0))
        r = down + 1.0;
    return static_cast<int>(r);
}

int Overhang(int pictureExtent, int controlExtent) {
    return pictureExtent - controlExtent + 60;
}

DragStep DragAxis(int pictureExtent, int controlExtent, int mouse) {
    const int over = Overhang(pictureExtent, controlExtent);
    // A negative overhang means the picture plus margin fits the page: the bar is off and the
    // offset is 0. An overhang of exactly 0 still enables the bar, unlike ScrollAxis.
    if (over < 0)
        return {};
    DragStep s;
    s.barEnabled = true;
    // A picture 1000 wide on an 800 page has an overhang of 260. The mouse at 500 gives share 50,
    // bar position 50 and offset -130.
    const double share = pictureExtent > 0 ? double(mouse) / pictureExtent * 100.0 : 0.0;
    s.barPosition = std::clamp(RoundHalfEven(share), 0, 100);
    s.offset = -RoundHalfEven(s.barPosition / 100.0 * over);
    return s;
}

ScrollStep ScrollAxis(int pictureExtent, int controlExtent, int newPosition) {
    const int over = Overhang(pictureExtent, controlExtent);
    if (over <= 0)
        return {};
    // newPosition is used as given, without clamping.
    return {newPosition, -RoundHalfEven(newPosition / 100.0 * over)};
}

/*
 * Renders the sample installation's pictures with QPainter into QImages: exploded drawings with
 * balloons and a title block, device and part photos, the start banner and the placeholder photo.
 * drawShape() draws one part outline into a rectangle and serves both the drawings and the part
 * photos. A Palette decides whether it fills in drawing white and grey or in material colours.
 * Callers set the pen before drawShape(), which sets its brushes itself. Fixed texts go through
 * inLanguage(), so they follow the build's language, and each renderer opens and ends its own
 * painter and leaves saving to the caller.
 */
#include "pictures.h"

#include "language.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>

namespace demo {

namespace {

// Sizes are in pixels, so the text has the same size on the image whatever the screen resolution.
// Qt substitutes another font when DejaVu Sans is not installed.
QFont font(int pixels, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Fill colours of an outline: plain white on drawings, material colours on photos.
struct Palette {
    // photo is true on photos; several shapes test it to pick a transparent hole, near-black chips
    // or a coloured cable.
    bool photo;
    // body fills the main outline, metal the screws and fittings, dark the chips, and accent
    // smaller details such as a rocker or a panel window.
    QColor body, metal, dark, accent;
};

// On drawings every fill is white or light grey, so the black outlines stay the strongest lines.
Palette drawingPalette() {
    return {false, Qt::white, QColor(235, 235, 235), QColor(200, 200, 200), QColor(225, 225, 225)};
}

// Shapes that are not listed fall to the default, a grey metal.
QColor materialOf(Shape s) {
    switch (s) {
    case Shape::Coil:
        return QColor(184, 115, 51);
    case Shape::Board:
        return QColor(40, 120, 60);
    case Shape::Knob:
    case Shape::Switch:
    case Shape::Foot:
    case Shape::Wheel:
    case Shape::Cable:
    case Shape::Hose:
        return QColor(45, 45, 50);
    case Shape::Panel:
    case Shape::Grille:
    case Shape::Fins:
    case Shape::Plate:
        return QColor(236, 236, 232);
    case Shape::Lamp:
        return QColor(210, 40, 30);
    case Shape::Gasket:
        return QColor(200, 70, 50);
    case Shape::Tube:
        return QColor(250, 200, 120);
    case Shape::Tank:
        return QColor(200, 40, 35);
    default:
        return QColor(170, 172, 178);
    }
}

// dark is the material colour at 1/1.6 of its brightness; metal and accent are the same for every
// shape.
Palette photoPalette(Shape s) {
    QColor m = materialOf(s);
    return {true, m, QColor(180, 182, 188), m.darker(160), QColor(230, 160, 40)};
}

// The hole is filled with the painter's current brush, so callers set that brush first.
void drawScrewHole(QPainter& p, QPointF c, double r) {
    p.drawEllipse(c, r, r);
}

// One part outline inside `r`.
void drawShape(QPainter& p, Shape shape, const QRectF& r, const Palette& pal) {
    // Every call starts with body as the brush, so brush changes made inside a case never carry
    // over into the next outline.
    const double w = r.width(), h = r.height();
    const QPointF c = r.center();
    p.setBrush(pal.body);
    switch (shape) {
    case Shape::Panel: {
        p.drawRoundedRect(r, w * 0.04, h * 0.04);
        p.setBrush(pal.accent);
        p.drawRect(QRectF(r.left() + w * 0.1, r.top() + h * 0.35, w * 0.8, h * 0.5));
        // Eight vent slots run from 15% to 78% of the width, 9% apart, in the top quarter.
        for (int i = 0; i < 8; ++i) {
            double x = r.left() + w * (0.15 + 0.09 * i);
            p.drawLine(QPointF(x, r.top() + h * 0.1), QPointF(x, r.top() + h * 0.25));
        }
        p.setBrush(pal.metal);
        // Screw holes are 3% of the shorter side, but never under 1.5 pixels, so they still show
        // on small outlines.
        double hr = std::max(1.5, std::min(w, h) * 0.03);
        drawScrewHole(p, {r.left() + w * 0.05, r.top() + h * 0.06}, hr);
        drawScrewHole(p, {r.right() - w * 0.05, r.top() + h * 0.06}, hr);
        drawScrewHole(p, {r.left() + w * 0.05, r.bottom() - h * 0.06}, hr);
        drawScrewHole(p, {r.right() - w * 0.05, r.bottom() - h * 0.06}, hr);
        break;
    }
    case Shape::Grille: {
        p.drawRect(r);
        // Eleven bars stand at each twelfth of the width and stop 2 pixels short of the frame.
        for (int i = 1; i < 12; ++i) {
            double x = r.left() + w * i / 12.0;
            p.drawLine(QPointF(x, r.top() + 2), QPointF(x, r.bottom() - 2));
        }
        p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
        break;
    }
    case Shape::Fins: {
        const int n = 9;
        // A fin width of w / 12.6 and a spacing of (w - fw) / 8 put the ninth fin's right edge
        // exactly on r.right(). For example, w = 126 gives fins 10 wide and 14.5 apart, the last
        // spanning 116 to 126.
        double fw = w / (n * 1.4);
        for (int i = 0; i < n; ++i) {
            double x = r.left() + i * (w - fw) / (n - 1);
            p.drawRoundedRect(QRectF(x, r.top(), fw, h), fw * 0.4, fw * 0.4);
        }
        p.setBrush(pal.metal);
        p.drawRect(QRectF(r.left(), r.top() + h * 0.12, w, h * 0.06));
        p.drawRect(QRectF(r.left(), r.bottom() - h * 0.18, w, h * 0.06));
        break;
    }
    case Shape::Coil: {
        double lead = w * 0.12;
        p.drawLine(QPointF(r.left(), c.y()), QPointF(r.left() + lead, c.y()));
        p.drawLine(QPointF(r.right() - lead, c.y()), QPointF(r.right(), c.y()));
        // The span between the leads is divided by a pitch of 35% of the height (at least 4
        // pixels), with no fewer than 4 loops. For example, w 200 and h 40 give leads of 24, a
        // span of 152, a pitch of 14 and 10 loops 15.2 apart.
        const int loops = std::max(4, int((w - 2 * lead) / std::max(4.0, h * 0.35)));
        double step = (w - 2 * lead) / loops;
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < loops; ++i)
            p.drawEllipse(QRectF(r.left() + lead + i * step - step * 0.3, r.top(), step * 1.6, h));
        break;
    }
    case Shape::Thermostat: {
        // The body takes the left 62%, followed by a short stem and the bulb at the right, with
        // two terminals leaving the bottom.
        p.drawRect(QRectF(r.left(), r.top() + h * 0.15, w * 0.62, h * 0.7));
        p.setBrush(pal.metal);
        p.drawRect(QRectF(r.left() + w * 0.62, c.y() - h * 0.08, w * 0.14, h * 0.16));
        p.drawEllipse(QRectF(r.left() + w * 0.74, c.y() - h * 0.22, w * 0.26, h * 0.44));
        p.drawLine(QPointF(r.left() + w * 0.1, r.top() + h * 0.85), QPointF(r.left() + w * 0.1, r.bottom()));
        p.drawLine(QPointF(r.left() + w * 0.25, r.top() + h * 0.85),
                   QPointF(r.left() + w * 0.25, r.bottom()));
        break;
    }
    case Shape::Knob: {
        p.drawEllipse(r);
        p.setBrush(pal.metal);
        p.drawEllipse(r.adjusted(w * 0.2, h * 0.2, -w * 0.2, -h * 0.2));
        // A pointer line runs from the centre up to just below the top edge.
        p.drawLine(c, QPointF(c.x(), r.top() + h * 0.05));
        break;
    }
    case Shape::Switch: {
        p.drawRect(r);
        p.setBrush(pal.accent);
        QPolygonF rocker;
        // The rocker's corners are offset up on the left and down on the right, so the
        // quadrilateral looks tilted.
        rocker << QPointF(r.left() + w * 0.15, r.top() + h * 0.25)
               << QPointF(r.right() - w * 0.15, r.top() + h * 0.1)
               << QPointF(r.right() - w * 0.15, r.bottom() - h * 0.25)
               << QPointF(r.left() + w * 0.15, r.bottom() - h * 0.1);
        p.drawPolygon(rocker);
        break;
    }
    case Shape::Lamp: {
        p.drawEllipse(r);
        p.drawLine(QPointF(r.left() + w * 0.25, r.top() + h * 0.25),
                   QPointF(r.right() - w * 0.25, r.bottom() - h * 0.25));
        p.drawLine(QPointF(r.right() - w * 0.25, r.top() + h * 0.25),
                   QPointF(r.left() + w * 0.25, r.bottom() - h * 0.25));
        break;
    }
    case Shape::Cable:
    case Shape::Hose: {
        // Cable and hose share the plug, the curve and the end sleeve. Only the cable gets the two
        // pins, while the hose gets a thicker line and a metal sleeve.
        const bool hose = shape == Shape::Hose;
        QRectF plug(r.left(), c.y() - h * 0.3, w * 0.16, h * 0.6);
        p.drawRoundedRect(plug, 3, 3);
        if (!hose) {
            p.drawLine(QPointF(plug.left(), c.y() - h * 0.12),
                       QPointF(plug.left() + w * 0.03, c.y() - h * 0.12));
            p.drawLine(QPointF(plug.left(), c.y() + h * 0.12),
                       QPointF(plug.left() + w * 0.03, c.y() + h * 0.12));
        }
        QPainterPath path(QPointF(plug.right(), c.y()));
        path.cubicTo(QPointF(r.left() + w * 0.4, r.top()), QPointF(r.left() + w * 0.6, r.bottom()),
                     QPointF(r.right() - w * 0.1, c.y()));
        // The thick pen is used only for the curve, and the old pen is restored so the end sleeve
        // gets a normal outline. With h = 40 the line is 4.8 pixels wide for a cable and 8.8 for a
        // hose.
        QPen old = p.pen();
        QPen thick = old;
        thick.setWidthF(std::max(2.0, h * (hose ? 0.22 : 0.12)));
        thick.setColor(pal.photo ? pal.body : Qt::black);
        p.setPen(thick);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(old);
        p.setBrush(hose ? pal.metal : pal.body);
        p.drawRect(QRectF(r.right() - w * 0.1, c.y() - h * 0.2, w * 0.1, h * 0.4));
        break;
    }
    case Shape::Bracket: {
        QPolygonF l;
        // The polygon is an L: the upright arm is a quarter of the width wide and the foot a
        // quarter of the height tall, with one hole in each.
        l << r.topLeft() << QPointF(r.left() + w * 0.25, r.top())
          << QPointF(r.left() + w * 0.25, r.bottom() - h * 0.25) << QPointF(r.right(), r.bottom() - h * 0.25)
          << r.bottomRight() << r.bottomLeft();
        p.drawPolygon(l);
        p.setBrush(Qt::white);
        drawScrewHole(p, {r.left() + w * 0.125, r.top() + h * 0.25}, std::max(1.5, w * 0.05));
        drawScrewHole(p, {r.left() + w * 0.7, r.bottom() - h * 0.125}, std::max(1.5, w * 0.05));
        break;
    }
    case Shape::Foot: {
        QPolygonF f;
        // The foot is narrow at the top, widens to the full width at 80% of the height, and ends
        // in a straight base.
        f << QPointF(r.left() + w * 0.35, r.top()) << QPointF(r.right() - w * 0.35, r.top())
          << QPointF(r.right(), r.bottom() - h * 0.2) << QPointF(r.right(), r.bottom())
          << QPointF(r.left(), r.bottom()) << QPointF(r.left(), r.bottom() - h * 0.2);
        p.drawPolygon(f);
        break;
    }
    case Shape::Wheel: {
        p.setBrush(pal.metal);
        p.drawRect(QRectF(c.x() - w * 0.15, r.top(), w * 0.3, h * 0.4));
        p.setBrush(pal.body);
        p.drawEllipse(QRectF(r.left() + w * 0.1, r.top() + h * 0.3, w * 0.8, h * 0.7));
        p.setBrush(pal.metal);
        p.drawEllipse(QPointF(c.x(), r.top() + h * 0.65), w * 0.12, h * 0.1);
        break;
    }
    case Shape::Screw: {
        double headH = h * 0.22;
        p.setBrush(pal.metal);
        p.drawRect(QRectF(r.left(), r.top(), w, headH));
        p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), r.top() + headH * 0.6));
        QRectF shaft(c.x() - w * 0.25, r.top() + headH, w * 0.5, h - headH);
        p.drawRect(shaft);
        for (double y = shaft.top() + 3; y < shaft.bottom() - 1; y += std::max(2.5, h * 0.08))
            p.drawLine(QPointF(shaft.left(), y + 2), QPointF(shaft.right(), y));
        break;
    }
    case Shape::Nut: {
        QPolygonF hex;
        for (int i = 0; i < 6; ++i) {
            // The vertices lie every 60 degrees from 0, on an ellipse with semi-axes w/2 and h/2,
            // so the hexagon points left and right and is flat at the top and bottom.
            double a = M_PI / 3 * i;
            hex << QPointF(c.x() + w / 2 * std::cos(a), c.y() + h / 2 * std::sin(a));
        }
        p.setBrush(pal.metal);
        p.drawPolygon(hex);
        p.setBrush(Qt::white);
        p.drawEllipse(c, w * 0.22, h * 0.22);
        break;
    }
    case Shape::Washer:
    case Shape::Gasket: {
        p.setBrush(shape == Shape::Washer ? pal.metal : pal.body);
        p.drawEllipse(r);
        // On photos the inner ellipse is filled with a fully transparent colour, so only its
        // outline is added over the ring. On drawings it is a white hole.
        p.setBrush(pal.photo ? QColor(0, 0, 0, 0) : Qt::white);
        p.drawEllipse(r.adjusted(w * 0.28, h * 0.28, -w * 0.28, -h * 0.28));
        break;
    }
    case Shape::Fan: {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
        p.setBrush(pal.body);
        for (int i = 0; i < 5; ++i) {
            // save() and restore() make each blade's rotation about c start from the untransformed
            // painter. Five blades 72 degrees apart fill the full turn.
            p.save();
            p.translate(c);
            p.rotate(72.0 * i);
            p.drawEllipse(QRectF(-w * 0.08, -h * 0.46, w * 0.16, h * 0.4));
            p.restore();
        }
        p.setBrush(pal.metal);
        p.drawEllipse(c, w * 0.1, h * 0.1);
        break;
    }
    case Shape::Motor:
    case Shape::Pump: {
        // The body takes the left 70% with four ribs. A pump adds a round housing over its right
        // end, and a motor adds a shaft out to the right edge.
        QRectF body(r.left(), r.top() + h * 0.1, w * 0.7, h * 0.8);
        p.drawRoundedRect(body, w * 0.08, h * 0.08);
        for (int i = 1; i < 5; ++i)
            p.drawLine(QPointF(body.left() + body.width() * i / 5, body.top()),
                       QPointF(body.left() + body.width() * i / 5, body.bottom()));
        p.setBrush(pal.metal);
        if (shape == Shape::Pump)
            p.drawEllipse(QRectF(r.left() + w * 0.62, r.top() + h * 0.2, w * 0.38, h * 0.6));
        else
            p.drawRect(QRectF(body.right(), c.y() - h * 0.05, w * 0.3, h * 0.1));
        break;
    }
    case Shape::Board: {
        p.drawRect(r);
        // Chips are near black on photos and the palette's dark grey on drawings.
        p.setBrush(pal.photo ? QColor(30, 30, 30) : pal.dark);
        p.drawRect(QRectF(r.left() + w * 0.1, r.top() + h * 0.2, w * 0.25, h * 0.3));
        p.drawRect(QRectF(r.left() + w * 0.5, r.top() + h * 0.15, w * 0.35, h * 0.2));
        p.setBrush(pal.accent);
        p.drawRect(QRectF(r.left() + w * 0.45, r.top() + h * 0.55, w * 0.15, h * 0.3));
        p.drawEllipse(QPointF(r.left() + w * 0.8, r.top() + h * 0.7), w * 0.07, w * 0.07);
        break;
    }
    case Shape::Sensor:
    case Shape::Igniter: {
        // An igniter has a body 30% wide and a small round tip at the right end. A sensor has a
        // body 45% wide and a second lead.
        const bool rod = shape == Shape::Igniter;
        p.drawRoundedRect(QRectF(r.left(), r.top() + h * 0.15, w * (rod ? 0.3 : 0.45), h * 0.7), h * 0.3,
                          h * 0.3);
        p.drawLine(QPointF(r.left() + w * (rod ? 0.3 : 0.45), c.y()), QPointF(r.right(), c.y()));
        if (!rod)
            p.drawLine(QPointF(r.left() + w * 0.45, c.y() + h * 0.2), QPointF(r.right(), c.y() + h * 0.35));
        else
            p.drawEllipse(QPointF(r.right() - 2, c.y()), 2.0, 2.0);
        break;
    }
    case Shape::Valve: {
        p.setBrush(pal.metal);
        // Two ports sit on the lower half, the body sits between them, and a handwheel sits on
        // top.
        p.drawRect(QRectF(r.left(), c.y(), w * 0.2, h * 0.25));
        p.drawRect(QRectF(r.right() - w * 0.2, c.y(), w * 0.2, h * 0.25));
        p.setBrush(pal.body);
        p.drawRect(QRectF(r.left() + w * 0.2, r.top() + h * 0.35, w * 0.6, h * 0.65));
        p.setBrush(pal.photo ? QColor(30, 30, 30) : pal.accent);
        p.drawEllipse(QRectF(c.x() - w * 0.18, r.top(), w * 0.36, h * 0.36));
        break;
    }
    case Shape::Burner: {
        QPolygonF t;
        // A trapezoid wider at the bottom, with eight flame holes in a row at 35% of the height.
        t << QPointF(r.left() + w * 0.1, r.top()) << QPointF(r.right() - w * 0.1, r.top()) << r.bottomRight()
          << r.bottomLeft();
        p.drawPolygon(t);
        p.setBrush(pal.photo ? QColor(60, 60, 60) : Qt::white);
        for (int i = 0; i < 8; ++i)
            p.drawEllipse(QPointF(r.left() + w * (0.18 + 0.092 * i), r.top() + h * 0.35),
                          std::max(1.5, w * 0.02), std::max(1.5, w * 0.02));
        break;
    }
    case Shape::Reflector: {
        QPainterPath path(r.topLeft());
        // Both quadratic curves have their control points below the box. The outer curve's lowest
        // point is at top + (h + 0.9h) / 2 = top + 0.95h and the inner one's at top + 0.8h, so the
        // shell is 0.15h thick in the middle and 5% of the width at the rims.
        path.quadTo(QPointF(c.x(), r.bottom() + h * 0.9), r.topRight());
        path.lineTo(QPointF(r.right() - w * 0.05, r.top()));
        path.quadTo(QPointF(c.x(), r.bottom() + h * 0.6), QPointF(r.left() + w * 0.05, r.top()));
        path.closeSubpath();
        p.setBrush(pal.metal);
        p.drawPath(path);
        break;
    }
    case Shape::Tube: {
        p.setBrush(pal.body);
        p.drawRoundedRect(QRectF(r.left() + w * 0.06, r.top() + h * 0.2, w * 0.88, h * 0.6), h * 0.3,
                          h * 0.3);
        p.setBrush(pal.metal);
        // The end caps are 7% of the width each and overlap the glass, which starts at 6%.
        p.drawRect(QRectF(r.left(), r.top(), w * 0.07, h));
        p.drawRect(QRectF(r.right() - w * 0.07, r.top(), w * 0.07, h));
        break;
    }
    case Shape::Tank: {
        p.drawRoundedRect(QRectF(r.left(), r.top() + h * 0.15, w, h * 0.85), w * 0.1, h * 0.1);
        p.setBrush(pal.metal);
        // A filler neck stands near the left of the top, with a white gauge on the right side.
        p.drawRect(QRectF(r.left() + w * 0.15, r.top(), w * 0.14, h * 0.16));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(r.left() + w * 0.75, r.top() + h * 0.45), w * 0.08, w * 0.08);
        break;
    }
    case Shape::Plate: {
        p.drawRect(r);
        // Four lines lie at each fifth of the height. Odd ones end 20% short of the right edge and
        // even ones 10%, so their lengths alternate.
        for (int i = 1; i < 5; ++i)
            p.drawLine(QPointF(r.left() + w * 0.1, r.top() + h * i / 5.0),
                       QPointF(r.right() - w * (0.1 + 0.1 * (i % 2)), r.top() + h * i / 5.0));
        break;
    }
    }
}

// Round joins keep polygon corners from ending in mitred spikes at thicker widths.
QPen outlinePen(double width) {
    QPen pen(Qt::black);
    pen.setWidthF(width);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

// drawingIndex must be a valid index into device.drawings, and every mark's position a valid index
// into device.positions.
QImage renderDrawing(const Device& device, int drawingIndex) {
    const Drawing& dr = device.drawings[size_t(drawingIndex)];
    // Format_RGB32 has no alpha channel, so the white fill gives an opaque background.
    QImage img(dr.width, dr.height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Frame.
    p.setPen(outlinePen(2));
    p.setBrush(Qt::NoBrush);
    // The frame runs from 8 to width - 9 on each axis, leaving an 8-pixel margin around it.
    p.drawRect(QRectF(8, 8, dr.width - 17, dr.height - 17));

    // Dashed axes along which the parts are pulled apart.
    QPen axis(QColor(110, 110, 110));
    axis.setStyle(Qt::DashDotLine);
    axis.setWidthF(1);
    p.setPen(axis);
    // Each axis extends 20 pixels beyond axisLeft and axisRight.
    for (int y : dr.axes)
        p.drawLine(QPointF(dr.axisLeft - 20, y), QPointF(dr.axisRight + 20, y));
    // Vertical segments join consecutive axes at their right ends, so all axes read as one zig-zag
    // path.
    for (size_t i = 1; i < dr.axes.size(); ++i)
        p.drawLine(QPointF(dr.axisRight + 20, dr.axes[i - 1]), QPointF(dr.axisRight + 20, dr.axes[i]));

    const Palette pal = drawingPalette();
    // Sheets 1000 pixels wide or more get thicker outlines and larger balloon text.
    const double penW = dr.width >= 1000 ? 1.6 : 1.3;
    for (const Mark& m : dr.marks) {
        // Mark boxes use inclusive pixel coordinates, so the width is x2 - x1 + 1; for example,
        // 10..19 is 10 pixels wide.
        const QRectF box(m.box.x1, m.box.y1, m.box.x2 - m.box.x1 + 1, m.box.y2 - m.box.y1 + 1);
        p.setPen(outlinePen(penW));
        drawShape(p, m.shape, box, pal);
    }

    // Leader lines and balloons on top of the outlines.
    p.setFont(font(dr.width >= 1000 ? 15 : 13, true));
    for (const Mark& m : dr.marks) {
        const QRectF box(m.box.x1, m.box.y1, m.box.x2 - m.box.x1 + 1, m.box.y2 - m.box.y1 + 1);
        // For a balloon above its axis, the leader leaves the balloon's bottom and meets the
        // part's top; for a balloon below, it runs the other way.
        const bool above = m.balloonY < m.axisY;
        const QPointF from(m.balloonX, above ? m.balloonY + m.balloonR : m.balloonY - m.balloonR);
        // The leader ends 4 pixels inside the box edge, or a quarter of the box height when the
        // box is under 16 pixels tall.
        const QPointF to(box.center().x(), above ? box.top() + std::min(4.0, box.height() / 4)
                                                 : box.bottom() - std::min(4.0, box.height() / 4));
        p.setPen(outlinePen(1));
        p.drawLine(from, to);
        p.setBrush(Qt::black);
        p.drawEllipse(to, 2.0, 2.0);
        p.setBrush(Qt::white);
        p.setPen(outlinePen(1.5));
        p.drawEllipse(QPointF(m.balloonX, m.balloonY), m.balloonR, m.balloonR);
        const QRectF textBox(m.balloonX - m.balloonR, m.balloonY - m.balloonR, 2 * m.balloonR,
                             2 * m.balloonR);
        // The balloon shows the number of the position the mark belongs to, not the mark's own
        // index.
        p.drawText(textBox, Qt::AlignCenter, QString::number(device.positions[size_t(m.position)].number));
    }

    // Title block.
    const QRectF tb(dr.width - 372, dr.height - 80, 356, 64);
    p.setPen(outlinePen(1.5));
    p.setBrush(Qt::white);
    p.drawRect(tb);
    p.drawLine(QPointF(tb.left(), tb.top() + 26), QPointF(tb.right(), tb.top() + 26));
    p.drawLine(QPointF(tb.left() + 200, tb.top() + 26), QPointF(tb.left() + 200, tb.bottom()));
    p.setFont(font(14, true));
    p.drawText(tb.adjusted(8, 0, -8, -38), Qt::AlignVCenter | Qt::AlignLeft, qs(device.description));
    p.setFont(font(12));
    // Sheets are numbered from 1 and counted over the device's drawings.
    p.drawText(QRectF(tb.left() + 8, tb.top() + 26, 190, 38), Qt::AlignVCenter | Qt::AlignLeft,
               inLanguage("Exploded view, sheet %1 of %2", "Schemat urządzenia, arkusz %1 z %2")
                   .arg(drawingIndex + 1)
                   .arg(device.drawings.size()));
    p.drawText(QRectF(tb.left() + 208, tb.top() + 26, 140, 38), Qt::AlignVCenter | Qt::AlignLeft,
               inLanguage("%1   Scale 1:5", "%1   Skala 1:5").arg(qs(device.model)));
    p.end();
    return img;
}

QImage renderDevicePhoto(const Device& d) {
    // The gradient covers the whole image, so no fill is needed first.
    QImage img(480, 300, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, 300);
    bg.setColorAt(0, QColor(250, 250, 252));
    bg.setColorAt(1, QColor(205, 208, 214));
    p.fillRect(img.rect(), bg);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    // A translucent ellipse under the device acts as its shadow.
    p.drawEllipse(QRectF(90, 262, 300, 22));
    p.setPen(outlinePen(1.5));

    // A horizontal gradient that is darker at both edges and lighter at 40% gives each rectangle a
    // rounded metal sheen.
    auto metal = [](QRectF r, QColor c) {
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, c.darker(115));
        g.setColorAt(0.4, c.lighter(110));
        g.setColorAt(1, c.darker(130));
        return QBrush(g);
    };

    switch (d.style) {
    case DeviceStyle::Convector: {
        QRectF body(70, 60, 340, 200);
        p.setBrush(metal(body, QColor(240, 240, 236)));
        p.drawRoundedRect(body, 12, 12);
        for (int i = 0; i < 22; ++i)
            p.drawLine(QPointF(95 + i * 13.5, 75), QPointF(95 + i * 13.5, 100));
        p.setBrush(QColor(60, 60, 64));
        p.drawEllipse(QPointF(370, 150), 14, 14);
        p.drawRoundedRect(QRectF(360, 185, 22, 14), 3, 3);
        p.setBrush(QColor(220, 40, 30));
        p.drawEllipse(QPointF(371, 215), 4, 4);
        break;
    }
    case DeviceStyle::Radiator: {
        for (int i = 0; i < 11; ++i) {
            QRectF fin(95 + i * 27, 50, 22, 200);
            p.setBrush(metal(fin, QColor(238, 238, 234)));
            p.drawRoundedRect(fin, 9, 9);
        }
        p.setBrush(QColor(70, 70, 74));
        p.drawRoundedRect(QRectF(60, 120, 36, 70), 6, 6);
        p.drawEllipse(QPointF(110, 262), 10, 10);
        p.drawEllipse(QPointF(370, 262), 10, 10);
        break;
    }
    case DeviceStyle::FanHeater: {
        QRectF body(130, 50, 220, 210);
        p.setBrush(metal(body, QColor(210, 60, 45)));
        p.drawRoundedRect(body, 20, 20);
        p.setBrush(QColor(40, 40, 44));
        p.drawEllipse(QPointF(240, 145), 78, 78);
        p.setPen(QPen(QColor(150, 150, 150), 2));
        // Grille lines stand every 12 pixels from -70 to +70 around the centre. Each spans the
        // chord sqrt(78² - i²) above and below, so its ends sit on the circle; i = 70 reaches
        // about 34 pixels each way.
        for (int i = -70; i <= 70; i += 12)
            p.drawLine(QPointF(240 + i, 145 - std::sqrt(78.0 * 78 - i * i)),
                       QPointF(240 + i, 145 + std::sqrt(78.0 * 78 - i * i)));
        // The outline pen returns after the grey grille pen, for the two dark feet.
        p.setPen(outlinePen(1.5));
        p.setBrush(QColor(30, 30, 30));
        p.drawEllipse(QPointF(190, 240), 9, 9);
        p.drawEllipse(QPointF(290, 240), 9, 9);
        break;
    }
    case DeviceStyle::Infrared: {
        QRectF body(40, 110, 400, 80);
        p.setBrush(metal(body, QColor(190, 192, 198)));
        p.drawRoundedRect(body, 10, 10);
        QLinearGradient glow(0, 130, 0, 170);
        glow.setColorAt(0, QColor(255, 210, 120));
        glow.setColorAt(1, QColor(255, 120, 30));
        p.setBrush(glow);
        p.drawRoundedRect(QRectF(70, 135, 340, 14), 7, 7);
        p.drawRoundedRect(QRectF(70, 156, 340, 14), 7, 7);
        p.setBrush(QColor(60, 60, 60));
        p.drawRect(QRectF(220, 190, 40, 60));
        break;
    }
    case DeviceStyle::GasCabinet: {
        QRectF body(160, 30, 170, 240);
        p.setBrush(metal(body, QColor(200, 45, 40)));
        p.drawRoundedRect(body, 10, 10);
        QLinearGradient glow(0, 60, 0, 190);
        glow.setColorAt(0, QColor(255, 160, 60));
        glow.setColorAt(1, QColor(200, 60, 20));
        p.setBrush(glow);
        p.drawRect(QRectF(180, 60, 130, 130));
        p.setBrush(QColor(30, 30, 30));
        p.drawEllipse(QPointF(290, 220), 10, 10);
        break;
    }
    case DeviceStyle::Patio: {
        // The hood's gradient is laid over the hood's bounding rectangle, so the sheen follows the
        // triangle's width.
        p.setBrush(metal(QRectF(150, 20, 180, 40), QColor(200, 200, 205)));
        QPolygonF hood;
        hood << QPointF(240, 18) << QPointF(340, 60) << QPointF(140, 60);
        p.drawPolygon(hood);
        p.setBrush(metal(QRectF(230, 60, 20, 160), QColor(190, 190, 195)));
        p.drawRect(QRectF(232, 60, 16, 160));
        p.setBrush(metal(QRectF(190, 220, 100, 50), QColor(180, 180, 185)));
        p.drawRect(QRectF(195, 220, 90, 50));
        break;
    }
    case DeviceStyle::Diesel: {
        p.setBrush(metal(QRectF(70, 80, 340, 110), QColor(230, 180, 30)));
        p.drawRoundedRect(QRectF(70, 80, 340, 110), 50, 50);
        p.setBrush(QColor(60, 60, 60));
        p.drawEllipse(QPointF(410, 135), 20, 48);
        p.setBrush(QColor(90, 90, 95));
        p.drawRect(QRectF(100, 190, 280, 50));
        p.setBrush(QColor(30, 30, 30));
        p.drawEllipse(QPointF(130, 250), 20, 20);
        p.drawEllipse(QPointF(350, 250), 20, 20);
        break;
    }
    }
    p.setFont(font(13, true));
    p.setPen(QColor(60, 60, 70));
    // The model name is drawn at the top left over every style.
    p.drawText(QRectF(10, 8, 460, 20), Qt::AlignLeft, qs(d.model));
    p.end();
    return img;
}

QImage renderPartPhoto(const Part& part) {
    QImage img(240, 180, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The radial gradient centres slightly above the middle and brightens the area where the part
    // sits.
    QRadialGradient bg(120, 80, 180);
    bg.setColorAt(0, QColor(252, 252, 252));
    bg.setColorAt(1, QColor(196, 200, 206));
    p.fillRect(img.rect(), bg);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 35));
    p.drawEllipse(QRectF(50, 150, 140, 16));

    // The outline keeps the proportions it has on the drawings, as large as the photo allows.
    int nw = 100, nh = 60;
    switch (part.shape) {
    case Shape::Screw:
        nw = 18;
        nh = 50;
        break;
    case Shape::Knob:
    case Shape::Lamp:
    case Shape::Nut:
    case Shape::Washer:
    case Shape::Fan:
    case Shape::Wheel:
        nw = 60;
        nh = 60;
        break;
    case Shape::Coil:
    case Shape::Tube:
    case Shape::Cable:
    case Shape::Hose:
        nw = 180;
        nh = 40;
        break;
    default:
        break;
    }
    // The outline fills the largest box of 180 × 120 that keeps its proportions. The default 100 ×
    // 60 gives a scale of min(1.8, 2.0) = 1.8, or 180 × 108, while a screw's 18 × 50 gives 2.4, or
    // 43.2 × 120.
    const double scale = std::min(180.0 / nw, 120.0 / nh);
    // The box is centred at (120, 82), just above the shadow.
    const QRectF box(120 - nw * scale / 2, 82 - nh * scale / 2, nw * scale, nh * scale);
    p.setPen(outlinePen(1.5));
    drawShape(p, part.shape, box, photoPalette(part.shape));
    p.end();
    return img;
}

QImage renderStartPicture() {
    // A 944 × 60 banner with a gradient from dark red on the left to orange on the right.
    QImage img(944, 60, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 944, 0);
    g.setColorAt(0, QColor(150, 20, 20));
    g.setColorAt(1, QColor(235, 120, 30));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    p.setFont(font(26, true));
    p.drawText(QRectF(18, 0, 600, 60), Qt::AlignVCenter | Qt::AlignLeft,
               inLanguage("Spare parts catalogue 2008/2009", "Katalog części zamiennych 2008/2009"));
    p.setFont(font(14));
    // The subtitle box ends at 926, so it is right-aligned 18 pixels from the edge, the same
    // margin as the title on the left.
    p.drawText(QRectF(560, 0, 366, 60), Qt::AlignVCenter | Qt::AlignRight,
               inLanguage("Heaters - original spare parts", "Ogrzewacze - oryginalne części zamienne"));
    p.end();
    return img;
}

QImage renderNoPhoto() {
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(QColor(232, 232, 232));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 150, 150), 3));
    p.setBrush(Qt::NoBrush);
    // A grey camera outline is drawn above the caption: the body, a viewfinder bump and a round
    // lens.
    p.drawRoundedRect(QRectF(110, 70, 100, 70), 10, 10);
    p.drawRect(QRectF(140, 58, 40, 12));
    p.drawEllipse(QPointF(160, 105), 22, 22);
    p.setFont(font(20, true));
    p.drawText(QRectF(0, 160, 320, 40), Qt::AlignCenter, inLanguage("No photo", "Brak zdjęcia"));
    p.end();
    return img;
}

} // namespace demo

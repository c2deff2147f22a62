/*
 * Paints a grey ring and two keys, gold and light blue at different angles, onto a transparent
 * square pixmap. Every length is a fraction of the size, so the icon scales to any size.
 */
#include "gui/KeysIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Each key is drawn in a frame moved to the ring's centre and turned by angle degrees. save and
// restore keep that transform and the brush from carrying over to the next key.
void DrawKey(QPainter& painter, const QColor& colour, qreal angle, qreal size) {
    painter.save();
    painter.translate(size * 0.38, size * 0.38);
    painter.rotate(angle);
    painter.setBrush(colour);
    painter.setPen(QPen(colour.darker(160), size / 32.0));
    // Bow, shaft and two bits.
    QPainterPath key;
    key.addEllipse(QPointF(size * 0.16, 0), size * 0.13, size * 0.13);
    key.addRect(QRectF(size * 0.27, -size * 0.035, size * 0.42, size * 0.07));
    key.addRect(QRectF(size * 0.55, size * 0.035, size * 0.05, size * 0.09));
    key.addRect(QRectF(size * 0.63, size * 0.035, size * 0.05, size * 0.12));
    // Winding fill fills the places where the bow, shaft and bits overlap, which an odd-even fill
    // would leave empty.
    key.setFillRule(Qt::WindingFill);
    painter.drawPath(key);
    painter.setBrush(Qt::white);
    // A white circle over the bow's centre makes the hole of the bow.
    painter.drawEllipse(QPointF(size * 0.16, 0), size * 0.05, size * 0.05);
    painter.restore();
}

}  // namespace

QPixmap KeysIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    painter.setPen(QPen(QColor(90, 90, 90), s / 20.0));
    painter.setBrush(Qt::NoBrush);
    // The ring shares its centre with the keys' rotation point, so both keys hang from it.
    painter.drawEllipse(QPointF(s * 0.38, s * 0.38), s * 0.2, s * 0.2);  // the ring
    DrawKey(painter, QColor(218, 165, 32), 40, s);
    DrawKey(painter, QColor(176, 196, 222), 95, s);
    return pixmap;
}

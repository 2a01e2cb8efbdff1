#pragma once

#include <QImage>
#include <QRect>
#include <cstdlib>

// Whether two colours agree within `tolerance` on each of red, green and blue.
inline bool nearColour(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// How many pixels of `area` are within `tolerance` of `colour`.
inline int countNear(const QImage& shot, const QRect& area, QRgb colour, int tolerance) {
    const QRect inside = area.intersected(shot.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (nearColour(shot.pixel(x, y), colour, tolerance)) ++count;
    return count;
}

// The share (0..1) of the pixels of `area` that differ by more than `tolerance` between two
// pictures of the same size.
inline double changedShare(const QImage& before, const QImage& after, const QRect& area,
                           int tolerance = 24) {
    const QRect inside = area.intersected(before.rect()).intersected(after.rect());
    if (inside.isEmpty()) return 0;
    int changed = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (!nearColour(before.pixel(x, y), after.pixel(x, y), tolerance)) ++changed;
    return double(changed) / (double(inside.width()) * inside.height());
}

/*
 * Scales the desktop's screens into a centred picture and turns a click on it back into a screen
 * index. compute() fills the whole struct; toDesktop() reverses its centring, scale and shift, and
 * screenAt() searches drawOrder from the top at that desktop point. drawOrder and chosen are
 * indexes, so screenAt() needs the list that compute() was given.
 */
#include "companion_link/DisplaySelectorLayout.h"

#include "core/ScreenGeometry.h"

#include <algorithm>
#include <cmath>

namespace {
int whole(double v)
{
    return static_cast<int>(std::trunc(v));
}
} // namespace

DisplaySelectorLayout DisplaySelectorLayout::compute(const QList<ScreenInfo> &list, QSize control,
                                                     int activeScreen)
{
    DisplaySelectorLayout l;
    l.desktop = ScreenGeometry::GetDesktopBounds(list);
    const double availableWidth = control.width() - 2 * kMargin;
    const double availableHeight = control.height() - 2 * kMargin;
    if (l.desktop.totalWidth > 0 && l.desktop.totalHeight > 0) {
        const double ratioW = availableWidth / static_cast<double>(l.desktop.totalWidth);
        const double ratioH = availableHeight / static_cast<double>(l.desktop.totalHeight);
        // The smaller ratio lets both sides fit. A 3840 by 1080 desktop in a 480 by 320 control
        // has 450 by 290 available: 0.117 wins over 0.269, the picture is 450 by 126 and its
        // position 15, 97.
        l.scaleRatio = ratioH > ratioW ? ratioW : ratioH;
    }
    // A control narrower or lower than both margins gives a negative ratio; zero makes the picture
    // empty and screenAt() answer -1.
    if (l.scaleRatio < 0)
        l.scaleRatio = 0;
    l.pictureSize = QSize(whole(l.scaleRatio * static_cast<double>(l.desktop.totalWidth)),
                          whole(l.scaleRatio * static_cast<double>(l.desktop.totalHeight)));
    for (int i = 0; i < list.size(); ++i)
        if (l.main < 0 && list.at(i).primary)
            l.main = i;
    if (l.main < 0 && !list.isEmpty())
        l.main = 0;
    for (int i = 0; i < list.size(); ++i) {
        const QRect &b = list.at(i).bounds;
        const int h = whole(b.height() * l.scaleRatio);
        const int w = whole(b.width() * l.scaleRatio);
        // The shift moves desktop coordinates, which may be negative, to the picture's origin: a
        // left edge of -1920 with a shift of 1920 lands at 0.
        const int x = whole(static_cast<double>(b.left() + l.desktop.shiftX) * l.scaleRatio);
        const int y = whole(static_cast<double>(b.top() + l.desktop.shiftY) * l.scaleRatio);
        l.screens.append(QRect(x, y, w, h));
        if (i == l.main)
            l.strip = QRect(x, y + h - kStripHeight, w, kStripHeight);
    }
    l.chosen = activeScreen >= 0 && activeScreen < list.size() ? activeScreen : -1;
    for (int i = 0; i < list.size(); ++i)
        if (i != l.chosen)
            l.drawOrder.append(i);
    const auto area = [&list](int i) {
        return qint64(list.at(i).bounds.width()) * list.at(i).bounds.height();
    };
    // Larger areas go to the bottom; the stable sort keeps equal ones, such as mirrored screens,
    // in index order.
    std::stable_sort(l.drawOrder.begin(), l.drawOrder.end(), [&](int a, int b) { return area(a) > area(b); });
    if (l.chosen >= 0)
        l.drawOrder.append(l.chosen);
    l.picturePos = QPoint(whole((control.width() - l.pictureSize.width()) / 2.0),
                          whole((control.height() - l.pictureSize.height()) / 2.0));
    return l;
}

QPoint DisplaySelectorLayout::toDesktop(QPoint p) const
{
    if (scaleRatio <= 0)
        return {};
    return QPoint(whole((p.x() - picturePos.x()) / scaleRatio - static_cast<double>(desktop.shiftX)),
                  whole((p.y() - picturePos.y()) / scaleRatio - static_cast<double>(desktop.shiftY)));
}

int DisplaySelectorLayout::screenAt(const QList<ScreenInfo> &list, QPoint p) const
{
    if (scaleRatio <= 0)
        return -1;
    const QPoint d = toDesktop(p);
    // The screens under the point, top first, both edges inclusive as WhatScreen has them.
    QList<int> under;
    // Each screen is tested in a list of its own, so a hit is index 0 whatever its place in the
    // full list.
    for (auto it = drawOrder.crbegin(); it != drawOrder.crend(); ++it)
        if (*it < list.size() && ScreenGeometry::WhatScreen({list.at(*it)}, d.x(), d.y(), false) == 0)
            under.append(*it);
    const auto overlaps = [&] {
        for (int a = 0; a < under.size(); ++a)
            for (int b = a + 1; b < under.size(); ++b)
                if (list.at(under.at(a)).bounds.intersects(list.at(under.at(b)).bounds))
                    return true;
        return false;
    };
    // Screens that only touch: the shared edge goes to the lower index.
    if (under.size() < 2 || !overlaps())
        return under.isEmpty() ? -1 : *std::min_element(under.cbegin(), under.cend());
    // The chosen screen is last in drawOrder and so first here when it is under the point. With
    // two mirrored screens and 0 chosen, under is 1 after 0 and the click picks 1; the next click
    // picks 0 again.
    if (under.first() == chosen)
        return under.at(1);
    return under.first();
}

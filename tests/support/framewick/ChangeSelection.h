#pragma once
// Changes Framewick's selection as its writers outside the frame do: a copy of it, changed, set.

#include "framewick/App.h"

namespace FramewickTest {

template <typename Change> void changeSelection(fw::App &app, Change change)
{
    SelectionReport selection = app.selection();
    change(selection);
    app.setSelection(selection);
}

inline void setEdges(fw::App &app, qint64 left, qint64 right, qint64 top, qint64 bottom)
{
    changeSelection(app, [&](SelectionReport &s) {
        s.cropLeft = left;
        s.cropRight = right;
        s.cropTop = top;
        s.cropBottom = bottom;
    });
}

} // namespace FramewickTest

// Where a window goes on the screen: wholly inside the screen's free area (the screen without the
// desktop's panels), its frame included, so that no part of a form hides under a panel or past the
// screen's edge.
#pragma once

#include <QRect>

namespace ui {

// The window rectangle `frame` (frame included) moved into `area`, and first made as small as `area`
// in each direction in which it is larger.
QRect FitIntoArea(const QRect &frame, const QRect &area);

} // namespace ui

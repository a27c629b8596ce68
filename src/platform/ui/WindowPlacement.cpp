/*
 * Shrinks the window rectangle to the area, then clamps its corner inside; shrinking first keeps
 * each clamp's upper bound at or above its lower bound.
 */
#include "platform/ui/WindowPlacement.h"

#include <algorithm>

namespace ui {

QRect FitIntoArea(const QRect &frame, const QRect &area)
{
    const int width = std::min(frame.width(), area.width());
    const int height = std::min(frame.height(), area.height());
    const int left = std::clamp(frame.left(), area.left(), area.left() + area.width() - width);
    const int top = std::clamp(frame.top(), area.top(), area.top() + area.height() - height);
    return QRect(left, top, width, height);
}

} // namespace ui

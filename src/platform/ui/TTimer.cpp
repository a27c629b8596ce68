/*
 * Wraps a repeating QTimer whose ticks reach OnTimer only while enabled, and restarts the count on
 * every change of interval or enabled state; Defer runs one guarded call later.
 */
#include "platform/ui/TTimer.h"

#include "platform/ui/TApplication.h"

TTimer::TTimer(QObject *owner, int interval, bool enabled) : QObject(owner), interval_(interval), enabled_(enabled)
{
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (enabled_ && OnTimer)
            ui::Guarded([this] { OnTimer(*this); });
    });
    Restart();
}

void TTimer::SetInterval(int ms)
{
    interval_ = ms;
    Restart();
}

void TTimer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    Restart();
}

void TTimer::Restart()
{
    // A zero or negative interval leaves the timer stopped.
    timer_.stop();
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
}

namespace ui {

void Defer(QObject *context, int ms, std::function<void()> fn)
{
    QTimer::singleShot(ms, context, [fn = std::move(fn)] { Guarded(fn); });
}

} // namespace ui

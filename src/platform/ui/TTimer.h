// The platform timer: Interval in milliseconds, Enabled, OnTimer; it fires again and
// again until disabled. Forms use it for their deferred first load. An exception from
// the handler goes to the default exception box.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class TTimer : public QObject
{
    Q_OBJECT

public:
    explicit TTimer(QObject *owner = nullptr, int interval = 1000, bool enabled = true);

    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    std::function<void(TTimer &)> OnTimer;

private:
    void Restart();

    QTimer timer_;
    int interval_;
    bool enabled_;
};

namespace ui {

// Runs fn once after ms milliseconds, unless `context` is gone by then; errors go to
// the default exception box.
void Defer(QObject *context, int ms, std::function<void()> fn);

} // namespace ui

// A pipe (FIFO) that no one reads, for tests of code that must never open such a file: a writer that
// opened it would wait for a reader for good. So that such a fault fails the test instead of hanging
// it, a watchdog opens the reading end after a while, reads what comes, and records that it had to.
#pragma once

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filetest {

class UnreadFifo
{
public:
    explicit UnreadFifo(const QString &path, std::chrono::seconds patience = std::chrono::seconds(10)) : path_(path)
    {
        made_ = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        EXPECT_TRUE(made_) << path.toStdString();
        if (made_)
            watchdog_ = std::thread([this, patience] { Watch(patience); });
    }
    ~UnreadFifo() { StopWatching(); }
    UnreadFifo(const UnreadFifo &) = delete;
    UnreadFifo &operator=(const UnreadFifo &) = delete;

    // Called once the code under test has returned: stops the watchdog; true when it had to open the
    // reading end first, that is, when the code was held by the pipe.
    bool StopWatching()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        if (watchdog_.joinable())
            watchdog_.join();
        return held_;
    }
    // Still a pipe (not replaced by a regular file).
    bool StillAPipe() const
    {
        struct stat st
        {
        };
        return ::lstat(QFile::encodeName(path_).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

private:
    void Watch(std::chrono::seconds patience)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, patience, [this] { return done_; }))
            return;
        lock.unlock();
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        held_ = true;
        // Read what the writer sends until it closes, so that it is not held again by a full pipe.
        char buffer[4096];
        for (int idle = 0; idle < 50;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                ++idle;
                continue;
            }
            if (::read(fd, buffer, sizeof buffer) <= 0)
                break;
        }
        ::close(fd);
    }

    QString path_;
    bool made_ = false;
    std::atomic<bool> held_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread watchdog_;
};

} // namespace filetest

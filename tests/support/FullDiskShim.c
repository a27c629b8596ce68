/* Preloaded into a test's helper process: makes one folder behave like a full file system.
 * Every write into a file under MIRDANE_FULL_DISK_DIR fails as MIRDANE_FULL_DISK_MODE says:
 *   write  - every write fails with "no space left"
 *   short  - the first write stores half of its bytes, every later one fails with "no space left"
 *   fsync  - writes succeed, flushing to disk fails with an I/O error
 *   close  - writes and flushes succeed, closing reports "no space left" (as network file systems do)
 * Other files (the terminal, pipes, files elsewhere) are left alone. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static int InFullFolder(int fd)
{
    const char *dir = getenv("MIRDANE_FULL_DISK_DIR");
    if (!dir || !*dir || fd < 0)
        return 0;
    char link[64];
    char target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return 0;
    target[n] = 0;
    const size_t len = strlen(dir);
    return strncmp(target, dir, len) == 0 && target[len] == '/';
}

static int Mode(const char *name)
{
    const char *mode = getenv("MIRDANE_FULL_DISK_MODE");
    return mode && strcmp(mode, name) == 0;
}

static int shortDone = 0;

/* How many of `size` bytes a write may store; -1 with errno set when it must fail. */
static ssize_t Allowed(int fd, size_t size)
{
    if (!InFullFolder(fd))
        return (ssize_t)size;
    if (Mode("write") || (Mode("short") && shortDone)) {
        errno = ENOSPC;
        return -1;
    }
    if (Mode("short")) {
        shortDone = 1;
        return (ssize_t)(size / 2 > 0 ? size / 2 : 0);
    }
    return (ssize_t)size;
}

ssize_t write(int fd, const void *buf, size_t count)
{
    static ssize_t (*real)(int, const void *, size_t);
    if (!real)
        real = (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
    const ssize_t allowed = Allowed(fd, count);
    if (allowed < 0)
        return -1;
    if (allowed == 0 && count > 0) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, buf, (size_t)allowed);
}

ssize_t pwrite64(int fd, const void *buf, size_t count, off_t offset)
{
    static ssize_t (*real)(int, const void *, size_t, off_t);
    if (!real)
        real = (ssize_t(*)(int, const void *, size_t, off_t))dlsym(RTLD_NEXT, "pwrite64");
    const ssize_t allowed = Allowed(fd, count);
    if (allowed < 0)
        return -1;
    return real(fd, buf, (size_t)allowed, offset);
}

ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset)
{
    return pwrite64(fd, buf, count, offset);
}

ssize_t writev(int fd, const struct iovec *iov, int iovcnt)
{
    static ssize_t (*real)(int, const struct iovec *, int);
    if (!real)
        real = (ssize_t(*)(int, const struct iovec *, int))dlsym(RTLD_NEXT, "writev");
    if (InFullFolder(fd) && (Mode("write") || Mode("short"))) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, iov, iovcnt);
}

static int FailedFlush(int fd)
{
    if (InFullFolder(fd) && Mode("fsync")) {
        errno = EIO;
        return 1;
    }
    return 0;
}

int fsync(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    if (FailedFlush(fd))
        return -1;
    return real(fd);
}

int fdatasync(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    if (FailedFlush(fd))
        return -1;
    return real(fd);
}

int close(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "close");
    const int fail = InFullFolder(fd) && Mode("close");
    const int rc = real(fd);
    if (rc == 0 && fail) {
        errno = ENOSPC;
        return -1;
    }
    return rc;
}

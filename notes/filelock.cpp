/*
 * Takes an exclusive flock without blocking and retries every 10 ms until the deadline, so the
 * caller's thread never waits without end; Windows builds report Unsupported.
 */
#include "filelock.h"

#include <QThread>

#ifndef Q_OS_WIN
#include <cerrno>
#include <sys/file.h>
#endif

LockWait lockExclusive(int fd, const QDeadlineTimer &deadline)
{
#ifdef Q_OS_WIN
    Q_UNUSED(fd);
    Q_UNUSED(deadline);
    return LockWait::Unsupported;
#else
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // EINTR retries at once; any error other than EWOULDBLOCK means no usable lock.
        if (errno != EWOULDBLOCK)
            return LockWait::Unsupported;
        if (deadline.hasExpired())
            return LockWait::Busy;
        QThread::msleep(10);
    }
    return LockWait::Locked;
#endif
}

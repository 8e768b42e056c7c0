#pragma once

#include <QDeadlineTimer>

// Another window of this program holds a lock only while it writes and syncs one small file; one that keeps
// it longer is stopped or stuck, and the window, which waits on its only thread, must not freeze with it.
enum class LockWait {
    Locked,
    // another program held the lock past the deadline
    Busy,
    // the file system has no such locks (or the system has no flock): only the callers' own checks stand
    Unsupported,
};

// Takes an exclusive flock on the descriptor, polling until the deadline.
LockWait lockExclusive(int fd, const QDeadlineTimer &deadline);

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// File access for the notes tests, byte for byte, without the text mode that the program uses.

// the timestamp of every record a test writes itself
inline const QString stamp = QStringLiteral("2024-05-06T07:08:09");

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The warnings for a typed text that would not read back as that one note: a line that would start a note of
// its own, and a text that the check gave up on.
inline QString headerLineWarning(const QString &line)
{
    return QStringLiteral("The line \"%1\" after an empty line would start a note of its own in the notes file. "
                          "Change that line or remove the empty line before it.")
        .arg(line);
}
inline const QString uncheckedTextWarning
    = QStringLiteral("The text could not be checked for lines that would start a note of their own in the notes file, "
                     "because one of its lines is too long. Shorten that line or break it into several.");

// "<unreadable>" for a file that does not open, so that it never equals an expected content
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

#ifdef Q_OS_UNIX
// Another program that holds the exclusive lock on a file, as a second window stopped or stuck inside its
// write does: from its construction until `milliseconds` have passed or it is released. A forked child, so
// that the lock is another process's; it makes only system calls before it exits.
class LockHolder
{
public:
    LockHolder(const QString &path, int milliseconds)
    {
        const QByteArray nativePath = QFile::encodeName(path);
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        if (::pipe(stop) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            ::close(stop[1]);
            const int fd = ::open(nativePath.constData(), O_RDWR);
            const char held = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
            if (::write(ready[1], &held, 1) == 1 && held) {
                pollfd released {stop[0], POLLIN, 0};
                ::poll(&released, 1, milliseconds);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        char held = 0;
        holding = child > 0 && ::read(ready[0], &held, 1) == 1 && held;
        ::close(ready[0]);
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    bool isHolding() const { return holding; }
    void release()
    {
        if (stop[1] >= 0)
            ::close(std::exchange(stop[1], -1));
        if (child > 0)
            ::waitpid(std::exchange(child, -1), nullptr, 0);
    }

private:
    int stop[2] = {-1, -1};
    pid_t child = -1;
    bool holding = false;
};
#endif

#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

struct fz_context;

// Each bench_*.cpp registers its measurements with a static Bench object; the runner calls them
// in name order and prints one table.
struct Bench
{
    using Function = std::function<void()>;
    Bench(const char *name, Function function);
};

// A context with the document handlers registered, shared by every measurement.
fz_context *benchContext();
// A generated document of the given number of text pages, written once into a temporary folder.
QString benchDocument(int pages);
// The fastest of `repeats` runs of `work`, in milliseconds.
double benchMilliseconds(const std::function<void()> &work, int repeats = 5);
// The fastest of seven runs of each side, taken in turns, so that a busy machine slows both alike.
void benchAlternating(
    const std::function<void()> &ours, const std::function<void()> &bare, double *oursMs, double *bareMs);
// One row of the table: what was measured, both times, their ratio and the target it should meet.
void benchRow(const QString &what, double oursMs, double bareMs, double target);
// A row with a time of ours alone and the most it may take.
void benchLimit(const QString &what, double oursMs, double limitMs);
// A row with a value that is no ratio (a memory peak, a growth factor); target < 0 means none.
void benchNote(const QString &what, const QString &value);
// Runs the measurement named in a child of this runner that has the environment variable given (a screen's
// pixel ratio is fixed when the application starts), and takes its rows and its misses as this runner's own.
void benchInChild(const QString &name, const char *variable, const QByteArray &value);

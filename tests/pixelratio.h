#pragma once

#include <QGuiApplication>

// Whether this run of a test binary has the screens of the given pixel ratio. The rows of a table that
// depend on the ratio are made only in the run that has it: the binary's entries at other ratios
// (AT_RATIOS in tests/CMakeLists.txt) set QT_SCALE_FACTOR before the application starts.
inline bool runsAtRatio(double ratio)
{
    return qGuiApp->devicePixelRatio() == ratio;
}

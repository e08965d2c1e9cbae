// The main of a benchmark program that draws or builds widgets: Qt needs its application object
// before the first font or widget, and the offscreen platform needs no display.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

template <class TApplication> int RunQtBenchmarks(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

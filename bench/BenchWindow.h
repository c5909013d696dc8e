#pragma once

#include "core/SpriteFrame.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <exception>
#include <memory>
#include <string>

class frmMain;

// The one editor window the benchmarks of drawing, painting and frame access
// share, shown like the real program shows it, with a ROM image of its own in
// a temporary folder already chosen in the open dialog. main() owns the one
// instance, between the application object's birth and death.
class BenchWindow {
public:
    BenchWindow();
    ~BenchWindow();
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    static BenchWindow& instance();

    frmMain& window() { return *window_; }
    const std::string& romPath() const { return romPath_; }

    // A few frames with every colour index in them, so that no benchmark
    // draws a uniform picture.
    static constexpr std::size_t kFrameCount = 6;
    const modCore::SpriteFrame& frame(std::size_t i) const { return frames_[i % kFrameCount]; }

private:
    QTemporaryDir romDir_;
    std::string romPath_;
    std::unique_ptr<frmMain> window_;
    std::array<modCore::SpriteFrame, kFrameCount> frames_{};
};

// Lets the event loop deliver what the previous iteration left behind
// (chiefly the canvas repaint), so that every timed iteration starts from a
// window at rest, as a real event does.
void settleEvents();

// Times body() alone, after settleEvents(), and hands the time to the
// benchmark; use with UseManualTime(). A body that throws ends the benchmark
// with the error, which the summary then reports as not measured.
template <typename Body>
void timeOneIteration(benchmark::State& state, Body&& body)
{
    settleEvents();
    try {
        const auto start = std::chrono::steady_clock::now();
        body();
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

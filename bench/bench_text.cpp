// The text helpers under Open, Save and the program pass, at growing sizes (Google Benchmark):
// reading lines, putting a program into a box, reading it back, decoding a step line.
#include "bench_support.h"
#include "program/line_reader.h"
#include "program/step_line.h"

#include <benchmark/benchmark.h>

namespace {

void readLines(benchmark::State &state) {
    const QString text = kxbench::programText(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(kx::readLines(text));
    state.SetComplexityN(state.range(0));
}

void setTextOf(benchmark::State &state) {
    const QString text = kxbench::programText(static_cast<int>(state.range(0)));
    QPlainTextEdit box;
    for (auto _ : state)
        kx::setTextOf(&box, text);
    state.SetComplexityN(state.range(0));
}

void textOf(benchmark::State &state) {
    QPlainTextEdit box;
    kx::setTextOf(&box, kxbench::programText(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(kx::textOf(&box));
    state.SetComplexityN(state.range(0));
}

void decodeStepLine(benchmark::State &state) {
    const QString line = QStringLiteral("001  :   1       :    10  :   0 :   20   :  1111");
    for (auto _ : state)
        benchmark::DoNotOptimize(kx::decodeStepLine(line));
}

} // namespace

BENCHMARK(readLines)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();
BENCHMARK(setTextOf)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(textOf)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(decodeStepLine);

int main(int argc, char **argv) {
    kxbench::useOffscreenPlatform();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

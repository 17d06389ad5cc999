// Costs of the language layer on paths a frame takes: calling listeners through lang::Function
// and writing numbers as text (statistics display, event text forms).

#include <benchmark/benchmark.h>

#include "lang/Function.h"
#include "lang/Number.h"
#include "lang/Value.h"

namespace {

struct Event : lang::Object {
    int id = 1;
};

struct Listener : lang::Object {
    long sum = 0;
    void onEvent(Event* e) { sum += e->id; }
};

// The Event is made once outside the loop, so each iteration times only the bound call, which adds
// its id to sum.
void BM_BoundListenerCall(benchmark::State& state) {
    Listener l;
    lang::Function f = lang::Function::bind(&l, &Listener::onEvent);
    const lang::Value args[] = {lang::Value(lang::make<Event>())};
    for (auto _ : state) f.call(args);
    benchmark::DoNotOptimize(l.sum);
}
BENCHMARK(BM_BoundListenerCall);

// The lambda declares three parameters while args holds one value, so this row times a call with
// fewer arguments than the target takes.
void BM_LambdaPaddedCall(benchmark::State& state) {
    double total = 0;
    lang::Function f = [&](double a, double b, const lang::Value& c) { total += a + b + (c.isNull() ? 1 : 0); };
    const lang::Value args[] = {lang::Value(1.5)};
    for (auto _ : state) f.call(args);
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_LambdaPaddedCall);

// x grows by 1.37 each time, so every call writes a different number.
void BM_NumberToText(benchmark::State& state) {
    double x = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lang::str(x));
        x += 1.37;
    }
}
BENCHMARK(BM_NumberToText);

// Starting at 0.125 in steps of 0.25, every value ends in .125, .375, .625 or .875: exact in
// binary and halfway between two hundredths, so each call rounds a tie.
void BM_ToFixed(benchmark::State& state) {
    double x = 0.125;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lang::toFixed(x, 2));
        x += 0.25;
    }
}
BENCHMARK(BM_ToFixed);

}  // namespace

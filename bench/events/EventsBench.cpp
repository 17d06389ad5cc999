// Dispatch costs on the per-frame paths, with the heap allocations per iteration as a counter
// ("allocs"): once the pools are warm it must stay 0.

#include <benchmark/benchmark.h>

#include "engine/events/EnterFrameEvent.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "lang/Function.h"
#include "support/AllocationCounter.h"

namespace {

using bench::support::AllocationCounter;
using engine::events::EnterFrameEvent;
using engine::events::Event;
using engine::events::EventDispatcher;

class Node : public EventDispatcher {
public:
    EventDispatcher* bubbleParent() const override { return parent; }
    Node* parent = nullptr;
};

// The stage's per-frame event: reset and sent to a listener of one parameter.
void BM_EnterFrameReusedEvent(benchmark::State& state) {
    auto d = lang::make<EventDispatcher>();
    double total = 0;
    d->addEventListener(Event::ENTER_FRAME, lang::Function([&](EnterFrameEvent* e) { total += e->passedTime(); }));
    auto event = lang::make<EnterFrameEvent>(Event::ENTER_FRAME, 0.0);
    const long before = AllocationCounter::count();
    for (auto _ : state) {
        event->reset(Event::ENTER_FRAME, false, lang::Value(0.016));
        d->dispatchEvent(event.get());
    }
    AllocationCounter::report(state, before);
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_EnterFrameReusedEvent);

// A pooled event with data to a two-parameter listener.
void BM_DispatchEventWithPooled(benchmark::State& state) {
    auto d = lang::make<EventDispatcher>();
    int sum = 0;
    d->addEventListener(Event::REMOVE_FROM_JUGGLER, lang::Function([&](Event*, int data) { sum += data; }));
    d->dispatchEventWith(Event::REMOVE_FROM_JUGGLER, false, lang::Value(1));  // warms the pool
    const long before = AllocationCounter::count();
    for (auto _ : state) d->dispatchEventWith(Event::REMOVE_FROM_JUGGLER, false, lang::Value(1));
    AllocationCounter::report(state, before);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_DispatchEventWithPooled);

// Nobody listens: no event is made.
void BM_DispatchEventWithUnheard(benchmark::State& state) {
    auto d = lang::make<EventDispatcher>();
    d->addEventListener("other", lang::Function([] {}));
    const long before = AllocationCounter::count();
    for (auto _ : state) d->dispatchEventWith("triggered");
    AllocationCounter::report(state, before);
}
BENCHMARK(BM_DispatchEventWithUnheard);

// A bubbling event through a chain of the given depth with a listener at the top.
void BM_BubbleThroughChain(benchmark::State& state) {
    const auto depth = static_cast<int>(state.range(0));
    std::vector<lang::Ref<Node>> nodes;
    for (int i = 0; i < depth; ++i) {
        nodes.push_back(lang::make<Node>());
        if (i > 0) nodes[i]->parent = nodes[i - 1].get();
    }
    int calls = 0;
    nodes.front()->addEventListener("touch", lang::Function([&] { ++calls; }));
    nodes.back()->dispatchEventWith("touch", true);  // warms both pools
    const long before = AllocationCounter::count();
    for (auto _ : state) nodes.back()->dispatchEventWith("touch", true);
    AllocationCounter::report(state, before);
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_BubbleThroughChain)->Arg(4)->Arg(16);

}  // namespace

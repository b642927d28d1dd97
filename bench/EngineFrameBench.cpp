// One frame over 10,000 components with a trivial per-frame operation, and the heap allocations a steady
// frame makes (there must be none).

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/engine/ui/EngineTypes.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations { 0 };
}

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace pitstop;

class Spinner : public Component {
public:
    int turns = 0;
    void on_update() override { ++turns; }
};

void EngineFrame10k(benchmark::State& state)
{
    Device device;
    Registry registry;
    register_engine_types(registry);
    Services services;
    services.device = &device;
    Engine engine(services, registry);
    constexpr int count = 10'000;
    for (int i = 0; i < 100; ++i) {
        auto& group = engine.create_object("Group");
        for (int j = 0; j < count / 100; ++j)
            engine.create_object("Spinner", &group).add_component<Spinner>();
    }
    engine.frame(); // starts
    engine.frame();
    long before = allocations.load();
    std::int64_t frames = 0;
    for (auto _ : state) {
        engine.frame();
        ++frames;
    }
    long allocated = allocations.load() - before;
    // A rate over (items x 1e-9) inverted reads as nanoseconds per item.
    state.counters["ns_per_component"]
        = benchmark::Counter(static_cast<double>(count) * static_cast<double>(frames) * 1e-9,
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations_per_frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
}
BENCHMARK(EngineFrame10k)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();

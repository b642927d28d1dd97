// The engine's frame at 10,000, 100,000 and 1,000,000 components with a trivial per-frame operation, each
// beside a plain loop that calls the same operation on as many objects of the component's size, allocated
// one by one; the heap allocations a steady frame makes (there must be none); and repeating timed calls that
// all come due every frame, at 10,000 and 100,000 of them.

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/engine/ui/EngineRegistration.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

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
using Clock = std::chrono::steady_clock;

class Spinner : public Component {
public:
    int turns = 0;
    void on_update() override { ++turns; }
};

// The plain loop's object: as large as a Spinner, with the same virtual per-frame call and its counter at
// the same end of the object.
class PlainObject {
public:
    virtual ~PlainObject() = default;
    virtual void on_update() { ++turns; }

    char head[sizeof(Spinner) - 2 * sizeof(void*)] = {};
    int turns = 0;
};
static_assert(sizeof(PlainObject) == sizeof(Spinner));

// What each plain object sits beside in memory: a block of a scene object's size, allocated just before it
// as an engine's object is allocated before its component.
struct Holder {
    char bytes[sizeof(GameObject)];
};

double median(std::vector<double> samples)
{
    std::nth_element(samples.begin(), samples.begin() + long(samples.size() / 2), samples.end());
    return samples[samples.size() / 2];
}

struct EngineWorld {
    Device device;
    Registry registry;
    Services services;
    std::unique_ptr<Engine> engine;
    EngineWorld()
    {
        register_engine_components(registry);
        services.device = &device;
        engine = std::make_unique<Engine>(services, registry);
    }
};

// Components live on objects in groups of 100 under one parent each, as a scene holds them.
void frame_rows(benchmark::State& state, int count, int frames_per_sample)
{
    EngineWorld w;
    for (int i = 0; i < count / 100; ++i) {
        auto& group = w.engine->create_object("Group");
        for (int j = 0; j < 100; ++j)
            w.engine->create_object("Spinner", &group).add_component<Spinner>();
    }
    std::vector<std::shared_ptr<Holder>> holders;
    std::vector<std::shared_ptr<PlainObject>> plain;
    holders.reserve(std::size_t(count));
    plain.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        holders.push_back(std::make_shared<Holder>());
        plain.push_back(std::make_shared<PlainObject>());
    }
    // The same components' state packed in one array, as a data-oriented engine would keep it: the counter
    // alone, updated in a loop the compiler may vectorise.
    std::vector<int> packed(std::size_t(count), 0);
    benchmark::DoNotOptimize(w.engine->frame()); // starts
    benchmark::DoNotOptimize(w.engine->frame());

    std::vector<double> engine_ns, plain_ns, packed_ns;
    long allocated = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (int sample = 0; sample < 41; ++sample) {
            long before = allocations.load();
            auto t0 = Clock::now();
            for (int f = 0; f < frames_per_sample; ++f)
                benchmark::DoNotOptimize(w.engine->frame());
            auto t1 = Clock::now();
            allocated += allocations.load() - before;
            frames += frames_per_sample;
            for (int f = 0; f < frames_per_sample; ++f)
                for (auto& o : plain)
                    o->on_update();
            benchmark::ClobberMemory();
            auto t2 = Clock::now();
            for (int f = 0; f < frames_per_sample; ++f) {
                for (auto& turns : packed)
                    ++turns;
                benchmark::DoNotOptimize(packed.data());
                benchmark::ClobberMemory();
            }
            auto t3 = Clock::now();
            const double per = double(count) * frames_per_sample;
            engine_ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / per);
            plain_ns.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / per);
            packed_ns.push_back(std::chrono::duration<double, std::nano>(t3 - t2).count() / per);
        }
    }
    state.counters["ns_per_component"] = median(engine_ns);
    state.counters["plain_ns_per_object"] = median(plain_ns);
    state.counters["packed_ns_per_object"] = median(packed_ns);
    state.counters["allocations_per_frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
}

void EngineFrame10k(benchmark::State& state) { frame_rows(state, 10'000, 50); }
void EngineFrame100k(benchmark::State& state) { frame_rows(state, 100'000, 5); }
void EngineFrame1M(benchmark::State& state) { frame_rows(state, 1'000'000, 1); }
BENCHMARK(EngineFrame10k)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineFrame100k)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineFrame1M)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

class Ticker : public Component {
public:
    int ticks = 0;
    void Tick() { ++ticks; }
};

// Every component repeats a timed call. With one shared period, every timer comes due in every frame;
// with mixed periods (one, two, three and five frame steps, a quarter of the timers each), a share of them
// does. Nothing else runs, and a frame's time over the calls it fired is the cost of one.
void timer_rows(benchmark::State& state, int count, bool mixed)
{
    EngineWorld w;
    TypeBuilder<Ticker>(w.registry, "Ticker").op("Tick", &Ticker::Tick);
    const double step = w.engine->frame_step();
    std::vector<Ticker*> tickers;
    for (int i = 0; i < count / 100; ++i) {
        auto& group = w.engine->create_object("Group");
        for (int j = 0; j < 100; ++j)
            tickers.push_back(&w.engine->create_object("Ticker", &group).add_component<Ticker>());
    }
    constexpr int periods[] = { 1, 2, 3, 5 };
    // Spread over the frame's step, so the queue holds many due times and not one.
    for (std::size_t i = 0; i < tickers.size(); ++i)
        tickers[i]->schedule_repeating("Tick", step * double(i % 97) / 97.0, step * (mixed ? periods[i % 4] : 1));
    benchmark::DoNotOptimize(w.engine->frame());
    benchmark::DoNotOptimize(w.engine->frame());
    auto ticks = [&] {
        long long n = 0;
        for (auto* t : tickers)
            n += t->ticks;
        return n;
    };

    // A sample is one whole cycle of the periods (30 frame steps), its time over the calls it fired: single
    // frames of the mixed row fire between a quarter and all of the timers, so their own ratios would vary
    // with which periods happen to be due.
    constexpr int cycle = 30;
    std::vector<double> per_call;
    for (auto _ : state) {
        for (int sample = 0; sample < 9; ++sample) {
            const long long before = ticks();
            double nanoseconds = 0;
            for (int f = 0; f < cycle; ++f) {
                auto t0 = Clock::now();
                benchmark::DoNotOptimize(w.engine->frame());
                auto t1 = Clock::now();
                nanoseconds += std::chrono::duration<double, std::nano>(t1 - t0).count();
            }
            const long long fired = ticks() - before;
            if (fired <= 0 || (!mixed && fired != count * cycle))
                state.SkipWithError("a timed call did not fire once in its frame");
            per_call.push_back(nanoseconds / double(fired));
        }
    }
    state.counters["ns_per_call"] = median(per_call);
}

void TimedCalls10k(benchmark::State& state) { timer_rows(state, 10'000, false); }
void TimedCalls100k(benchmark::State& state) { timer_rows(state, 100'000, false); }
void TimedCallsMixed10k(benchmark::State& state) { timer_rows(state, 10'000, true); }
void TimedCallsMixed100k(benchmark::State& state) { timer_rows(state, 100'000, true); }
BENCHMARK(TimedCalls10k)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TimedCalls100k)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TimedCallsMixed10k)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TimedCallsMixed100k)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();

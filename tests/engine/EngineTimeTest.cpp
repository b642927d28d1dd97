#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace pitstop;
using namespace pitstop::testing;

namespace {

class Waiter : public Component {
public:
    std::vector<std::string>* out = nullptr;
    Task<> sleeper(double seconds)
    {
        co_await wait_seconds(seconds);
        out->push_back("slept " + std::to_string(engine().frame_count()));
    }
    Task<> steps()
    {
        out->push_back("begin " + std::to_string(engine().frame_count()));
        co_await next_frame();
        out->push_back("frame " + std::to_string(engine().frame_count()));
        co_await end_of_frame();
        out->push_back("end " + std::to_string(engine().frame_count()));
        co_await inner();
        out->push_back("after inner " + std::to_string(engine().frame_count()));
    }
    Task<> inner()
    {
        co_await next_frame();
        out->push_back("inner " + std::to_string(engine().frame_count()));
    }
    Task<> thrower()
    {
        co_await next_frame();
        throw std::runtime_error("boom");
    }
    Task<> forever()
    {
        for (;;) {
            co_await next_frame();
            out->push_back("tick");
        }
    }
    void Beep() { out->push_back("beep " + std::to_string(engine().frame_count())); }
    void on_update() override { out->push_back("update " + std::to_string(engine().frame_count())); }
};

struct TimeWorld : World {
    std::vector<std::string> out;
    Waiter* waiter;
    TimeWorld()
    {
        TypeBuilder<Waiter>(registry, "Waiter").op("Beep", &Waiter::Beep);
        engine->set_frame_step(0.25);
        auto& o = engine->create_object("W");
        waiter = &o.add_component<Waiter>();
        waiter->out = &out;
        frames(1); // started
        out.clear();
    }
    int count(const std::string& prefix) const
    {
        int n = 0;
        for (auto& s : out)
            n += s.rfind(prefix, 0) == 0;
        return n;
    }
};

}

// A wait of one second at 0.25 s per frame: 4 frames at scale 1, 8 at 0.5, never at 0.
TEST(EngineTime, WaitsAndTimedCallsFollowTheTimeScale)
{
    struct Case {
        double scale;
        int frames_to_wait;
    };
    for (auto c : { Case { 1.0, 4 }, Case { 0.5, 8 } }) {
        TimeWorld w;
        w.engine->set_time_scale(c.scale);
        w.waiter->start_task(w.waiter->sleeper(1.0));
        w.waiter->schedule("Beep", 1.0);
        w.frames(c.frames_to_wait - 1);
        EXPECT_EQ(w.count("slept"), 0) << c.scale;
        EXPECT_EQ(w.count("beep"), 0) << c.scale;
        w.frames(1);
        EXPECT_EQ(w.count("slept"), 1) << c.scale;
        EXPECT_EQ(w.count("beep"), 1) << c.scale;
    }
    TimeWorld w;
    w.engine->set_time_scale(0);
    w.waiter->start_task(w.waiter->sleeper(1.0));
    w.waiter->schedule_repeating("Beep", 0.5, 0.5);
    w.frames(100);
    EXPECT_EQ(w.count("slept") + w.count("beep"), 0);
    EXPECT_EQ(w.count("update"), 100); // per-frame calls go on
}

TEST(EngineTime, RepeatingCallsRunAtFirstDelayThenEachPeriod)
{
    TimeWorld w;
    w.engine->set_frame_step(1.0);
    w.waiter->schedule_repeating("Beep", 5, 4);
    w.frames(13);
    EXPECT_EQ(w.count("beep"), 3); // at 5, 9 and 13 seconds
}

TEST(EngineTime, FrameOrderPerFrameThenTimersThenTasksThenEndOfFrame)
{
    TimeWorld w;
    w.waiter->start_task(w.waiter->steps());
    w.waiter->schedule("Beep", 0);
    w.frames(3);
    std::vector<std::string> expected = { "begin 1", "update 2", "beep 2", "frame 2", "end 2", "update 3",
        "inner 3", "after inner 3", "update 4" };
    EXPECT_EQ(w.out, expected);
}

namespace {
class Caller : public Component {
public:
    std::vector<std::string>* out = nullptr;
    std::string tag;
    std::function<void(Caller&)> when_called;
    void Call()
    {
        out->push_back(tag);
        if (when_called)
            when_called(*this);
    }
};
}

// Calls due in one frame run by due time, then in the order they were scheduled; each fires at most once a
// frame, and one scheduled while the calls run (even due at once) waits for the next frame.
TEST(EngineTime, TimedCallsDueTogetherRunByDueTimeThenSchedulingOrder)
{
    TimeWorld w;
    std::vector<std::string> calls;
    TypeBuilder<Caller>(w.registry, "Caller").op("Call", &Caller::Call);
    w.engine->set_frame_step(1.0);
    auto& o = w.engine->create_object("Callers");
    auto caller = [&](std::string tag) -> Caller& {
        auto& c = o.add_component<Caller>();
        c.out = &calls;
        c.tag = std::move(tag);
        return c;
    };
    Caller& late = caller("late");
    Caller& early_first = caller("early-first");
    Caller& early_second = caller("early-second");
    Caller& repeating = caller("repeating");
    Caller& chained = caller("chained");
    Caller& gone = caller("gone");
    w.frames(1);
    calls.clear();
    late.schedule("Call", 0.75);
    gone.schedule("Call", 0.1);
    early_first.schedule("Call", 0.5);
    early_second.schedule("Call", 0.5);
    repeating.schedule_repeating("Call", 0.25, 0.25); // due four times a frame, fires once
    chained.schedule("Call", 0.6);
    chained.when_called = [](Caller& c) {
        c.when_called = nullptr;
        c.schedule("Call", 0);
    };
    auto& doomed = w.engine->create_object("Doomed");
    Caller& removed = doomed.add_component<Caller>();
    removed.out = &calls;
    removed.tag = "removed";
    removed.schedule("Call", 0.2);
    w.engine->remove(doomed);

    w.frames(1);
    std::vector<std::string> first = { "gone", "repeating", "early-first", "early-second", "chained", "late" };
    EXPECT_EQ(calls, first);
    calls.clear();
    w.frames(1);
    std::vector<std::string> second = { "repeating", "chained" };
    EXPECT_EQ(calls, second);
}

// Many timers of mixed delays and periods, added between frames: the calls come in exactly the order of a
// plain model that picks, again and again, the earliest due (then earliest scheduled) timer not yet fired
// in the frame.
TEST(EngineTime, TimedCallsOfMixedPeriodsFollowThePlainOrder)
{
    TimeWorld w;
    std::vector<std::string> calls;
    TypeBuilder<Caller>(w.registry, "Caller").op("Call", &Caller::Call);
    auto& o = w.engine->create_object("Callers");
    struct Model {
        double due, period;
        std::uint64_t seq;
        std::string tag;
        bool live = true;
    };
    std::vector<Model> model;
    std::vector<std::string> expected;
    std::uint64_t seq = 0;
    double time = w.engine->time();
    std::uint32_t random = 7;
    auto next = [&](std::uint32_t n) {
        random = random * 1103515245u + 12345u;
        return (random >> 8) % n;
    };
    for (int frame = 0; frame < 60; ++frame) {
        for (int k = 0, n = int(next(40)); k < n; ++k) {
            auto& c = o.add_component<Caller>();
            c.out = &calls;
            c.tag = std::to_string(model.size());
            double delay = 0.25 * double(next(8));
            // More distinct periods than the queue keeps runs for: the rest go through its heap.
            double period = next(3) == 0 ? 0.0 : 0.25 * double(1 + next(12));
            if (period > 0)
                c.schedule_repeating("Call", delay, period);
            else
                c.schedule("Call", delay);
            model.push_back({ time + delay, period, seq++, c.tag });
        }
        EXPECT_TRUE(w.engine->frame());
        time += 0.25;
        const std::uint64_t limit = seq;
        for (;;) {
            Model* best = nullptr;
            for (auto& m : model)
                if (m.live && m.seq < limit && m.due <= time + 1e-6
                    && (!best || m.due < best->due || (m.due == best->due && m.seq < best->seq)))
                    best = &m;
            if (!best)
                break;
            expected.push_back(best->tag);
            if (best->period > 0) {
                best->due += best->period;
                best->seq = seq++;
            } else {
                best->live = false;
            }
        }
        ASSERT_EQ(calls, expected) << "frame " << frame;
    }
    EXPECT_GT(calls.size(), 1000u);
}

// Calls of a member function or a callable share the queue and the order of calls by name, repeat, and die
// with their owner.
TEST(EngineTime, MemberAndCallableTimedCallsShareTheOrderOfCallsByName)
{
    TimeWorld w;
    std::vector<std::string> calls;
    TypeBuilder<Caller>(w.registry, "Caller").op("Call", &Caller::Call);
    w.engine->set_frame_step(1.0);
    auto& o = w.engine->create_object("Callers");
    auto& named = o.add_component<Caller>();
    named.out = &calls;
    named.tag = "by name";
    auto& member = o.add_component<Caller>();
    member.out = &calls;
    member.tag = "member";
    auto& doomed = w.engine->create_object("Doomed").add_component<Caller>();
    w.frames(1);
    calls.clear();

    named.schedule("Call", 0.5);
    w.engine->schedule(member, &Caller::Call, 0.5);
    named.schedule([&] { calls.push_back("callable"); }, 0.25);
    named.schedule_repeating([&] { calls.push_back("every frame"); }, 0.5, 1);
    w.engine->schedule(doomed, [&] { calls.push_back("doomed"); }, 0.5);
    w.engine->remove(doomed.object());
    w.frames(1);
    std::vector<std::string> first = { "callable", "by name", "member", "every frame" };
    EXPECT_EQ(calls, first);
    calls.clear();
    w.frames(2);
    std::vector<std::string> later = { "every frame", "every frame" };
    EXPECT_EQ(calls, later);
}

TEST(EngineTime, ErrorInTaskIsLoggedAndFramesGoOn)
{
    TimeWorld w;
    w.waiter->start_task(w.waiter->thrower());
    w.frames(3);
    ASSERT_FALSE(w.engine->log().lines().empty());
    EXPECT_EQ(w.engine->log().lines().back().level, LogLevel::Error);
    EXPECT_NE(w.engine->log().lines().back().text.find("boom"), std::string::npos);
    EXPECT_EQ(w.count("update"), 3);
}

TEST(EngineTime, TasksAndTimersEndWithTheirComponent)
{
    TimeWorld w;
    w.waiter->start_task(w.waiter->forever());
    w.waiter->schedule_repeating("Beep", 0, 0.25);
    w.frames(2);
    EXPECT_EQ(w.count("tick"), 2);
    w.engine->remove(w.waiter->object());
    w.out.clear();
    w.frames(5);
    EXPECT_TRUE(w.out.empty());
}

namespace {
class Holder : public Component {
public:
    // The library's form: the condition is named before it is awaited (engine/Task.h).
    Task<> waits_on(std::string name, std::shared_ptr<int> token)
    {
        auto arrived = wait_until([this, name, token] { return engine().active_scene_name() == name && *token > 0; });
        co_await arrived;
    }
#if !(defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13)
    // The same condition as a temporary of the co_await expression, which GCC 12 destroys twice.
    Task<> waits_on_temporary(std::string name, std::shared_ptr<int> token)
    {
        co_await wait_until([this, name, token] { return engine().active_scene_name() == name && *token > 0; });
    }
#endif
};
}

// Removing a component while its task waits on a condition that owns strings and shared state frees each
// exactly once. Run under GCC too (.ci/consumers): the named form is what keeps GCC 12 builds correct.
TEST(EngineTime, RemovingAComponentWaitingOnAConditionFreesItOnce)
{
    World w;
    auto token = std::make_shared<int>(0);
    auto& o = w.engine->create_object("H");
    auto& h = o.add_component<Holder>();
    h.start_task(h.waits_on("a scene name longer than the small-string buffer", token));
    h.start_task(h.waits_on("short", token));
#if !(defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13)
    h.start_task(h.waits_on_temporary("a scene name longer than the small-string buffer", token));
#endif
    w.frames(2);
    EXPECT_GT(token.use_count(), 1);
    w.engine->remove(o);
    w.frames(3);
    EXPECT_EQ(token.use_count(), 1);
}

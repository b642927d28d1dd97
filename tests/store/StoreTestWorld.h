#pragma once
// A small world for the store tests: an engine over a memory preference store that can be told to refuse
// writes, with the game data, store and sound types registered and a GameData in place.

#include <pitstop/data/GameData.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/services/MemoryPrefStore.h>
#include <pitstop/engine/ui/EngineRegistration.h>
#include <pitstop/shell/ShellRegistration.h>
#include <pitstop/data/DataRegistration.h>
#include <pitstop/store/StoreRegistration.h>

#include "tests/platform/sim/StartedRun.h"

#include <memory>
#include <string>
#include <vector>


namespace pitstop::testing {

// Refuses every batch while `fail` is set, and every batch that touches `refused_key`, as a store that
// loses its disk part-way through does; nothing of a refused batch is applied.
class FlakyPrefStore : public MemoryPrefStore {
public:
    bool fail = false;
    std::string refused_key;
    int batches = 0;
    Result<void> write_batch(std::span<const PrefWrite> writes, Durability durability = Durability::ProcessCrash) override
    {
        if (fail)
            return Error { "disk full" };
        for (const auto& w : writes)
            if (!refused_key.empty() && w.key == refused_key)
                return Error { "disk full" };
        ++batches;
        return MemoryPrefStore::write_batch(writes, durability);
    }
};

struct StoreWorld {
    SimPlatform platform;
    Registry registry;
    FlakyPrefStore prefs;
    std::unique_ptr<Engine>& engine = platform.engine;
    GameData* data = nullptr;

    StoreWorld()
    {
        register_engine_components(registry);
        register_data_components(registry);
        register_store_components(registry);
        register_audio_components(registry);
        auto setup = platform.setup(registry);
        setup.services.prefs = &prefs;
        fixture_started(platform, setup);
        data = &engine->create_object("GameData").add_component<GameData>();
    }

    void frames(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            EXPECT_TRUE(engine->frame());
    }

    bool logged(const std::string& text, LogLevel level) const
    {
        for (const auto& line : engine->log().lines())
            if (line.text == text && line.level == level)
                return true;
        return false;
    }

    int errors() const
    {
        int n = 0;
        for (const auto& line : engine->log().lines())
            n += line.level == LogLevel::Error;
        return n;
    }
};

}

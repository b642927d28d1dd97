// The scene loader on arbitrary bytes: a scene builds or is refused with a message, and a refused scene
// leaves no object behind. Every game type is known, so the components' own creation runs too.

#include <pitstop/engine/Engine.h>
#include <pitstop/scene/SceneLoader.h>
#include <pitstop/simulation/Simulation.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A store and a data folder on disk are slow to make, so a world serves many inputs, each in a fresh app
    // run; it is renewed now and then so that its log does not grow without end.
    static std::unique_ptr<pitstop::Simulation> sim;
    static int runs = 0;
    if (!sim || ++runs % 500 == 0)
        sim = std::make_unique<pitstop::Simulation>();
    sim->restart();
    auto& engine = sim->engine();
    pitstop::SceneLoader loader;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto built = loader.build_text(engine, "fuzz.json", text);
    if (!built && !engine.roots().empty())
        __builtin_trap();
    if (built) {
        for (auto* root : engine.roots())
            if (root->is_template())
                __builtin_trap();
        (void)engine.frame(); // nothing here asks for a scene
    }
    return 0;
}

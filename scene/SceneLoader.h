#pragma once
// Builds scenes from a game folder: scenes.json (the build order), scenes/<Name>.json and assets/.
//
//   SceneLoader loader;
//   if (auto opened = loader.open("game"); !opened) ... // reads scenes.json, lists the assets
//   loader.set_server("http://127.0.0.1:8080"); // what ${server} becomes in string settings
//   loader.install(engine);                     // engine.load_scene("Menu") now builds from the folder
//   if (auto framed = engine.frame(); !framed) ...  // a scene the engine asked for that did not load
//
// A scene is built whole before any of it is placed: every object (document order, depth first) and
// component is made unplaced, every setting is set through the type's registry field (so references reach
// objects anywhere in the scene), then each root is placed in order, which runs the lifecycle calls.
// Templates are never placed; instantiating one rebuilds a fresh copy from its JSON. A load error names the
// file, the object's path and the member, and leaves nothing of the scene behind.

#include <pitstop/engine/Engine.h>
#include <pitstop/base/Picture.h>
#include <pitstop/base/Result.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

class SceneLoader {
public:
    SceneLoader();

    // Reads the folder's scene list and asset names. Pictures are decoded on first use.
    Result<void> open(const std::filesystem::path& folder);
    const std::filesystem::path& folder() const;
    const std::vector<std::string>& scenes() const;

    void set_server(std::string base_url);

    // Builds the named scene into the engine (after the engine removed the old one).
    Result<void> build(Engine& engine, const std::string& name);
    // Builds a scene from text; `file` names it in messages. For tests and fuzzing.
    Result<void> build_text(Engine& engine, const std::string& file, std::string_view text);

    // Makes the engine build its scenes from this folder; a scene that does not build is the error of
    // Engine::load_scene_now, or of the Engine::frame that loads it. The loader must outlive the engine's
    // scene loads.
    void install(Engine& engine);

    struct Shared; // assets and settings the template recipes keep alive

private:
    std::shared_ptr<Shared> shared_;
};

}

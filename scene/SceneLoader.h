#pragma once
// Builds scenes from a game folder: scenes.json (the build order), scenes/<Name>.json and assets/.
//
//   SceneLoader loader;
//   if (auto error = loader.open("game")) ... // reads scenes.json, lists the assets
//   loader.set_server("http://127.0.0.1:8080"); // what ${server} becomes in string settings
//   loader.install(engine);                     // engine.load_scene("Menu") now builds from the folder
//   if (auto error = loader.take_error()) ...   // a scene the engine asked for that did not load
//
// A scene is built whole before any of it is placed: every object (document order, depth first) and
// component is made unplaced, every setting is set through the type's registry field (so references reach
// objects anywhere in the scene), then each root is placed in order, which runs the lifecycle calls.
// Templates are never placed; instantiating one rebuilds a fresh copy from its JSON. A load error names the
// file, the object's path and the member, and leaves nothing of the scene behind.

#include <pitstop/engine/Engine.h>
#include <pitstop/base/Picture.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

class SceneLoader {
public:
    SceneLoader();

    // Reads the folder's scene list and asset names. Pictures are decoded on first use.
    std::optional<std::string> open(const std::filesystem::path& folder);
    const std::filesystem::path& folder() const;
    const std::vector<std::string>& scenes() const;

    void set_server(std::string base_url);

    // Builds the named scene into the engine (after the engine removed the old one).
    std::optional<std::string> build(Engine& engine, const std::string& name);
    // Builds a scene from text; `file` names it in messages. For tests and fuzzing.
    std::optional<std::string> build_text(Engine& engine, const std::string& file, std::string_view text);

    // Makes the engine build its scenes from this folder. The loader must outlive the engine's scene loads.
    void install(Engine& engine);
    // The error of a scene the engine loaded through the installed builder, once.
    std::optional<std::string> take_error();

    struct Shared; // assets and settings the template recipes keep alive

private:
    std::shared_ptr<Shared> shared_;
    std::optional<std::string> error_;
};

}

/*
 * Loads one scene of a game folder into a simulation and prints its objects as a tree. The name is
 * looked up in the folder's own list first, so that a misspelt one gets a suggestion and its own
 * exit status before any simulation is set up. The simulation is then set up, given the game and
 * told to load, in that order, and print_object walks down from each root.
 */
#include <pitstop/cli/TreeCommand.h>

#include <pitstop/base/NearestName.h>
#include <pitstop/cli/CommandLine.h>
#include <pitstop/simulation/Simulation.h>

#include <algorithm>
#include <ostream>

namespace pitstop {

namespace {

void print_object(const GameObject& object, int depth, std::ostream& out)
{
    out << std::string(std::size_t(depth) * 2, ' ') << object.name();
    // Only the object's own flag counts, so an active child of an inactive parent is not marked.
    if (!object.active_self())
        out << " (inactive)";
    // Stays true until a component is printed, and so also tells whether a closing bracket is due:
    // an object with no components, or only removed ones, gets no brackets.
    bool first = true;
    for (const auto& c : object.components()) {
        if (c->removed())
            continue;
        // An enabled Image followed by a disabled Button gives "  [Image, Button-".
        out << (first ? "  [" : ", ") << c->type_name() << (c->enabled() ? "" : "-");
        first = false;
    }
    out << (first ? "" : "]") << "\n";
    for (const auto* child : object.children())
        print_object(*child, depth + 1, out);
}

}

int run_tree_command(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    auto app = make_command("pitstop tree", "Print a scene's objects with their components, as a scenario's "
                                            "`load` builds them.");
    std::string game, scene;
    app->add_option("--game", game, "the game folder (holding scenes.json)")->required()->type_name("DIR");
    app->add_option("SCENE", scene, "the scene's name, as scenes.json lists it")->required();
    if (auto status = parse_command(*app, args, out, err))
        return *status;

    // A scene name the folder does not list is a thing looked up that is not there, not unreadable input.
    SceneLoader folder;
    if (auto opened = folder.open(game); !opened) {
        err << "pitstop tree: " << opened.error() << "\n";
        return kExitUsage;
    }
    const auto& names = folder.scenes();
    if (std::find(names.begin(), names.end(), scene) == names.end()) {
        err << "pitstop tree: " << game << " has no scene \"" << scene << "\"";
        if (auto near = nearest_name(scene, names))
            err << "; did you mean \"" << *near << "\"?";
        err << "\n";
        return kExitFailed;
    }

    Simulation sim;
    if (!sim.setup()) {
        err << "pitstop tree: " << sim.setup().error() << "\n";
        return kExitUsage;
    }
    if (auto done = sim.set_game(game); !done) {
        err << "pitstop tree: " << done.error() << "\n";
        return kExitUsage;
    }
    if (auto done = sim.load(scene); !done) {
        err << "pitstop tree: " << done.error() << "\n";
        return kExitUsage;
    }
    for (const auto* root : sim.engine().roots())
        print_object(*root, 0, out);
    return kExitDone;
}

}

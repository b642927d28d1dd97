/*
 * Prints the component types a registry holds: a summary line for each, or one named type in full.
 * For the full form it starts a simulated platform, makes one component of the type, and lets
 * print_type read the default values from that instance. The lists themselves come from the
 * registry, so a newly registered type appears without a change here.
 */
#include <pitstop/cli/TypesCommand.h>

#include <pitstop/base/NearestName.h>
#include <pitstop/cli/CommandLine.h>
#include <pitstop/engine/Component.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/platform/sim/SimPlatform.h>
#include <pitstop/scene/GameTypes.h>

#include <ostream>

namespace pitstop {

namespace {

const char* parameter_kind(ParameterKind kind)
{
    // With no default case, a compiler can warn when a new kind is left out of the switch.
    switch (kind) {
    case ParameterKind::None: return "";
    case ParameterKind::Bool: return "bool";
    case ParameterKind::Integer: return "int";
    case ParameterKind::Number: return "number";
    case ParameterKind::Text: return "string";
    }
    return "";
}

// Adds a plain "s" except for one, so 0 gives "0 fields" and 1 gives "1 field"; it suits only
// words with a regular plural.
std::string plural(std::size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

// fresh may be null, and the fields are then listed without defaults. A field without a getter
// shows no default either.
void print_type(const TypeInfo& type, const Component* fresh, std::ostream& out)
{
    out << type.name << "\n";
    out << "  fields:\n";
    for (const auto& f : type.fields) {
        out << "    " << f.name << "  " << f.kind;
        // An indent of -1 keeps the JSON on one line. The replace handler substitutes invalid
        // UTF-8, where the library's default is to throw.
        if (fresh && f.get)
            out << "  default " << f.get(*fresh).dump(-1, ' ', false, Json::error_handler_t::replace);
        if (!f.set)
            out << "  (state, read only)";
        out << "\n";
        if (!f.members.empty()) {
            out << "      members:";
            for (const auto& m : f.members)
                out << " " << m;
            out << "\n";
        }
    }
    out << "  operations:" << (type.operations.empty() ? " none" : "") << "\n";
    for (const auto& op : type.operations)
        out << "    " << op.name << "(" << parameter_kind(op.parameter) << ")\n";
    if (!type.statics.empty()) {
        out << "  class-wide fields:\n";
        for (const auto& s : type.statics)
            out << "    " << s.name << "\n";
    }
}

}

int run_types_command(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    auto app = make_command("pitstop types", "List the component types with their fields, enumeration members and "
                                             "operations; with TYPE, that type in full.");
    std::string name;
    app->add_option("TYPE", name, "a component type, as scene files name it");
    if (auto status = parse_command(*app, args, out, err))
        return *status;

    // Filled before anything else, since the summary, the lookup, the suggestion and the platform
    // all use it.
    Registry registry;
    register_game_types(registry);
    if (name.empty()) {
        for (const auto* type : registry.all())
            out << type->name << "  (" << plural(type->fields.size(), "field") << ", "
                << plural(type->operations.size(), "operation") << ")\n";
        return kExitDone;
    }
    const auto* type = registry.find(name);
    if (!type) {
        std::vector<std::string> names;
        for (const auto* t : registry.all())
            names.push_back(t->name);
        err << "pitstop types: no component type \"" << name << "\"";
        if (auto near = nearest_name(name, names))
            err << "; did you mean \"" << *near << "\"?";
        err << "\n";
        return kExitFailed;
    }
    // A fresh component holds the defaults a scene file starts from. Its state may read the services (the
    // balance is what the store holds), so it joins an object of a fresh install's run, one that is never
    // placed: it gets no lifecycle call, and what it reads is what a new install shows.
    SimPlatform platform;
    if (auto started = platform.start(registry); !started) {
        err << "pitstop types: " << started.error() << "\n";
        return kExitFailed;
    }
    // The pointer leads into the platform's engine, so platform has to stay in scope until
    // print_type is done.
    const Component* fresh = platform.engine->new_object(type->name).add_component(type->name);
    print_type(*type, fresh, out);
    return kExitDone;
}

}

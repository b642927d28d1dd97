#include <pitstop/cli/ChartboostSettingsCommand.h>

#include <pitstop/cli/CommandLine.h>
#include <pitstop/ads/placement/ChartboostSettingsFile.h>
#include <pitstop/base/ReadFile.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <ostream>

namespace pitstop {

namespace {

// The first AdsIds_GT of the scene's objects, depth first.
const nlohmann::json* find_ads_ids(const nlohmann::json& objects)
{
    if (!objects.is_array())
        return nullptr;
    for (const auto& o : objects) {
        if (!o.is_object())
            continue;
        if (auto it = o.find("components"); it != o.end() && it->is_array())
            for (const auto& c : *it)
                if (c.is_object() && c.value("type", "") == "AdsIds_GT")
                    return &c;
        if (auto it = o.find("children"); it != o.end())
            if (auto* found = find_ads_ids(*it))
                return found;
    }
    return nullptr;
}

}

int run_chartboost_settings_command(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    auto app = make_command("pitstop chartboost-settings",
        "Write the Chartboost app id and signature that the scene's AdsIds_GT sets into the project's Chartboost "
        "settings file (the build's authoring-time hook; other members are kept).");
    std::string scene_file, settings_file;
    app->add_option("SCENE_FILE", scene_file, "the scene file holding AdsIds_GT")->required();
    app->add_option("SETTINGS_FILE", settings_file, "the Chartboost settings file to write")->required();
    if (auto status = parse_command(*app, args, out, err))
        return *status;
    const std::string parsed[] = { scene_file, settings_file };
    args = parsed;
    auto text = read_whole_file(args[0]);
    if (!text) {
        err << args[0] << ": cannot be read\n";
        return 2;
    }
    auto scene = nlohmann::json::parse(*text, nullptr, false);
    if (!scene.is_object()) {
        err << args[0] << ": not a scene file (not a JSON object)\n";
        return 2;
    }
    auto objects = scene.find("objects");
    const auto* ids = objects == scene.end() ? nullptr : find_ads_ids(*objects);
    if (!ids) {
        err << args[0] << ": no AdsIds_GT in the scene\n";
        return 1;
    }
    auto member = [&](const char* name) -> std::optional<std::string> {
        auto it = ids->find(name);
        if (it == ids->end() || !it->is_string())
            return std::nullopt;
        return it->get<std::string>();
    };
    auto id = member("chartboostId");
    auto signature = member("chartboostSignature");
    if (!id || !signature) {
        err << args[0] << ": AdsIds_GT sets no chartboostId and chartboostSignature strings\n";
        return 1;
    }
    if (auto error = write_chartboost_settings(args[1], *id, *signature)) {
        err << args[1] << ": " << *error << "\n";
        return 1;
    }
    out << "wrote the Chartboost app id and signature to " << args[1] << "\n";
    return 0;
}

}

#include <pitstop/cli/ChartboostSettingsCommand.h>

#include <filesystem>

#include <pitstop/cli/CommandLine.h>
#include <pitstop/ads/placement/ChartboostSettingsFile.h>
#include <pitstop/base/JsonText.h>
#include <pitstop/base/ReadFile.h>
#include <pitstop/base/Result.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <ostream>

namespace pitstop {

namespace {

// Objects nested deeper than this are refused, as the scene loader refuses them: the walk recurses once
// per level.
constexpr int kMaxObjectDepth = 200;

// The first AdsIds_GT of the scene's objects, depth first; null when there is none.
Result<const nlohmann::json*> find_ads_ids(const nlohmann::json& objects, int depth = 0)
{
    if (!objects.is_array())
        return nullptr;
    if (depth > kMaxObjectDepth)
        return Error { "objects nested deeper than " + std::to_string(kMaxObjectDepth) };
    for (const auto& o : objects) {
        if (!o.is_object())
            continue;
        if (auto it = o.find("components"); it != o.end() && it->is_array())
            for (const auto& c : *it)
                if (c.is_object() && c.value("type", "") == "AdsIds_GT")
                    return &c;
        if (auto it = o.find("children"); it != o.end()) {
            auto found = find_ads_ids(*it, depth + 1);
            if (!found || *found)
                return found;
        }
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
    // The settings file is replaced: it must be neither empty nor the scene file (compared as files).
    if (settings_file.empty())
        return usage_error(*app, "SETTINGS_FILE: the path is empty", err);
    std::error_code same_error;
    if (std::filesystem::equivalent(scene_file, settings_file, same_error)) {
        err << "pitstop chartboost-settings: " << settings_file << ": is also the scene file (" << scene_file
            << "); it would be overwritten\n";
        return kExitUsage;
    }
    // The steps below read the two files by position.
    const std::string files[] = { scene_file, settings_file };
    args = files;
    auto text = read_file(args[0], max_text_file_bytes);
    if (!text) {
        err << text.error() << "\n";
        return 2;
    }
    auto parsed = parse_json_text(*text);
    if (!parsed || !parsed->is_object()) {
        err << args[0] << ": not a scene file (not a JSON object)\n";
        return 2;
    }
    const auto& scene = *parsed;
    auto objects = scene.find("objects");
    auto found = objects == scene.end() ? Result<const nlohmann::json*>(nullptr) : find_ads_ids(*objects);
    if (!found) {
        err << args[0] << ": " << found.error() << "\n";
        return 2;
    }
    const auto* ids = *found;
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
    // A settings file that cannot be read as settings is a file this command cannot parse; one that cannot
    // be written is a failure of the step.
    auto settings = read_chartboost_settings(args[1]);
    if (!settings) {
        err << args[1] << ": " << settings.error() << "\n";
        return 2;
    }
    if (auto written = write_chartboost_settings(args[1], std::move(*settings), *id, *signature); !written) {
        err << args[1] << ": " << written.error() << "\n";
        return 1;
    }
    out << "wrote the Chartboost app id and signature to " << args[1] << "\n";
    return 0;
}

}

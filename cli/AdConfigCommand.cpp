#include <pitstop/cli/AdConfigCommand.h>

#include <pitstop/base/ReadFile.h>
#include <pitstop/ads/server/AdConfigScanner.h>
#include <pitstop/ads/server/AdEntryWrites.h>
#include <pitstop/ads/server/AdIdScheme.h>
#include <pitstop/ads/server/AdIdsFromServer.h>
#include <pitstop/base/JsonText.h>
#include <pitstop/tools/AdConfigEncoder.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <variant>
#include <vector>

namespace pitstop {

namespace {

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

const char* const kUsageText =
    "usage: pitstop adconfig encode --bundle ID --unity GAME_ID --banner UNIT_ID --interstitial UNIT_ID\n"
    "                                --rewarded UNIT_ID --app APP_ID\n"
    "                                [--static-first admob|unity] [--banner-first admob|unity]"
    " [--rewarded-first admob|unity]\n"
    "       pitstop adconfig document FILE...\n"
    "       pitstop adconfig decode DOC --bundle ID\n"
    "       pitstop adconfig constants\n";

int usage(std::ostream& err, const std::string& why)
{
    err << "adconfig: " << why << "\n" << kUsageText;
    return kUsage;
}

// "--name value" pairs; every flag in `known`, none twice.
std::optional<std::map<std::string, std::string>> read_flags(
    std::span<const std::string> args, std::span<const char* const> known, std::string& why)
{
    std::map<std::string, std::string> flags;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const auto& name = args[i];
        bool ok = false;
        for (const char* k : known)
            ok = ok || name == k;
        if (!ok) {
            why = "unknown argument " + name;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            why = name + " needs a value";
            return std::nullopt;
        }
        if (!flags.emplace(name, args[i + 1]).second) {
            why = name + " given twice";
            return std::nullopt;
        }
    }
    return flags;
}

// An optional "--FORMAT-first admob|unity" flag into `first`; false on any other value.
bool network_first(const std::map<std::string, std::string>& flags, const std::string& name,
    std::optional<AdNetworkFirst>& first, std::string& why)
{
    auto it = flags.find(name);
    if (it == flags.end())
        return true;
    if (it->second == "admob")
        first = AdNetworkFirst::Admob;
    else if (it->second == "unity")
        first = AdNetworkFirst::Unity;
    else {
        why = name + " takes admob or unity, not " + it->second;
        return false;
    }
    return true;
}

int encode(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    static constexpr const char* known[] = { "--bundle", "--unity", "--banner", "--interstitial", "--rewarded",
        "--app", "--static-first", "--banner-first", "--rewarded-first" };
    std::string why;
    auto flags = read_flags(args, known, why);
    if (!flags)
        return usage(err, why);
    for (const char* required : { "--bundle", "--unity", "--banner", "--interstitial", "--rewarded", "--app" })
        if (!flags->contains(required))
            return usage(err, std::string(required) + " is missing");
    AdAppConfig app;
    app.bundle_id = flags->at("--bundle");
    app.unity_game_id = flags->at("--unity");
    app.banner_id = flags->at("--banner");
    app.interstitial_id = flags->at("--interstitial");
    app.rewarded_id = flags->at("--rewarded");
    app.app_id = flags->at("--app");
    if (!network_first(*flags, "--static-first", app.static_first, why)
        || !network_first(*flags, "--banner-first", app.banner_first, why)
        || !network_first(*flags, "--rewarded-first", app.rewarded_first, why))
        return usage(err, why);

    auto entry = encode_ad_entry(app);
    if (!entry) {
        err << "adconfig encode: " << entry.error() << "\n";
        return kRefused;
    }
    out << *entry << "\n";
    return kDone;
}

// The entries of one file: one object, an array of objects, or objects one per line.
std::optional<std::vector<std::string>> entries_of(const std::string& text, std::string& why)
{
    if (auto whole = parse_ordered_json_text(text)) {
        if (whole->is_object())
            return std::vector<std::string> { whole->dump() };
        if (whole->is_array()) {
            std::vector<std::string> entries;
            for (const auto& e : *whole)
                entries.push_back(e.dump());
            return entries;
        }
    }
    std::vector<std::string> entries;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        if (!parse_ordered_json_text(line)) {
            why = "line " + std::to_string(number) + " is not JSON";
            return std::nullopt;
        }
        entries.push_back(line);
    }
    return entries;
}

int document(std::span<const std::string> files, std::ostream& out, std::ostream& err)
{
    if (files.empty())
        return usage(err, "document needs at least one file of entries");
    std::vector<std::string> entries;
    for (const auto& file : files) {
        auto text = read_file(file, max_text_file_bytes);
        if (!text) {
            err << "adconfig document: " << text.error() << "\n";
            return kUsage;
        }
        std::string why;
        auto found = entries_of(*text, why);
        if (!found) {
            err << "adconfig document: " << file << ": " << why << "\n";
            return kRefused;
        }
        entries.insert(entries.end(), found->begin(), found->end());
    }
    auto doc = make_ad_document(entries);
    if (!doc) {
        err << "adconfig document: " << doc.error() << "\n";
        return kRefused;
    }
    out << *doc;
    return kDone;
}

int decode(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return usage(err, "decode needs a document file");
    static constexpr const char* known[] = { "--bundle" };
    std::string why;
    auto flags = read_flags(args.subspan(1), known, why);
    if (!flags)
        return usage(err, why);
    if (!flags->contains("--bundle"))
        return usage(err, "--bundle is missing");
    const auto& bundle = flags->at("--bundle");
    auto text = read_file(args[0], max_text_file_bytes);
    if (!text) {
        err << "adconfig decode: " << text.error() << "\n";
        return kUsage;
    }

    // The device's own steps: cut by braces, read every entry, then store each entry for this app in turn.
    auto scan = scan_ad_config(*text);
    if (!scan) {
        err << "adconfig decode: document rejected: " << scan.error() << "\n";
        return kRefused;
    }
    auto records = read_ad_entries(scan->texts);
    if (!records) {
        err << "adconfig decode: document rejected: " << records.error() << "\n";
        return kRefused;
    }
    std::optional<std::vector<PrefWrite>> stored;
    for (std::size_t n = 0; n < records->size(); ++n) {
        if ((*records)[n].BundleId != bundle)
            continue;
        if (auto writes = ad_entry_writes((*records)[n]))
            stored = std::move(*writes);
        else
            err << "adconfig decode: entry " << n + 1 << " not stored: " << writes.error() << "\n";
    }
    if (!stored) {
        err << "adconfig decode: nothing stored for " << bundle << "\n";
        return kRefused;
    }
    for (const auto& w : *stored) {
        out << w.key << ' ';
        std::visit([&](const auto& v) { out << v; }, *w.value);
        out << "\n";
    }
    return kDone;
}

int constants(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    if (!args.empty())
        return usage(err, "constants takes no arguments");
    using namespace ad_id_scheme;
    out << "first_position " << kFirstPosition << "\n"
        << "second_position " << kSecondPosition << "\n"
        << "run_start " << kRunStart << "\n"
        << "run_step " << kRunStep << "\n"
        << "prefix_length " << kPrefixLength << "\n"
        << "divisor " << kDivisor << "\n";
    return kDone;
}

}

int run_adconfig_command(std::span<const std::string> args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return usage(err, "no command");
    const auto& command = args[0];
    const auto rest = args.subspan(1);
    if (command == "encode")
        return encode(rest, out, err);
    if (command == "document")
        return document(rest, out, err);
    if (command == "decode")
        return decode(rest, out, err);
    if (command == "constants")
        return constants(rest, out, err);
    return usage(err, "unknown command " + command);
}

}

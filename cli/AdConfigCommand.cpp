/*
 * Builds, joins and reads back the ad configuration document from the command line. Arguments are
 * parsed into local variables, and the chosen subcommand's helper then works on those, writing
 * results to one stream and diagnostics to another and returning the exit status. The subcommands
 * chain through files: an entry printed by encode is one line that document accepts, and the text
 * document prints is what decode takes. Decode follows the device's steps for one application id
 * and lists the resulting key and value pairs.
 */
#include <pitstop/cli/AdConfigCommand.h>

#include <pitstop/cli/CommandLine.h>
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

constexpr int kDone = kExitDone;
// Used when input was read but its content was turned down, or when decode ends with nothing
// stored. A file that cannot be read returns kUsage instead, like a bad command line.
constexpr int kRefused = kExitFailed;
constexpr int kUsage = kExitUsage;

// Empty means the option was not given and leaves the order unset. Any text other than "admob"
// becomes Unity, so this relies on the parser having let through only the two known names.
std::optional<AdNetworkFirst> network_first(const std::string& value)
{
    if (value.empty())
        return std::nullopt;
    return value == "admob" ? AdNetworkFirst::Admob : AdNetworkFirst::Unity;
}

// The app is taken by value, so the three orders are filled in on a local copy. On refusal only
// the error stream is written.
int encode(AdAppConfig app, const std::string& static_first, const std::string& banner_first,
    const std::string& rewarded_first, std::ostream& out, std::ostream& err)
{
    app.static_first = network_first(static_first);
    app.banner_first = network_first(banner_first);
    app.rewarded_first = network_first(rewarded_first);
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
    // The whole text is tried first. Two objects on two lines are not one JSON value, so they fall
    // through to the line reader, as does a lone number or string.
    if (auto whole = parse_ordered_json_text(text)) {
        // Objects found this way are serialized again onto one line, so their original spacing is
        // lost; entries from the line reader keep their text as written.
        if (whole->is_object())
            return std::vector<std::string> { whole->dump() };
        if (whole->is_array()) {
            std::vector<std::string> entries;
            for (const auto& e : *whole)
                entries.push_back(e.dump());
            return entries;
        }
    }
    // A file that is empty or holds only blank lines ends with an empty list, not an error. Lines
    // are checked for being JSON but not for being objects, so a line holding 42 passes here and
    // goes on to make_ad_document.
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

// Entries are joined in the order the files were given, and the order matters to decode, where a
// later entry for the same app replaces an earlier one. The first bad file ends the command, and
// nothing is printed until the whole document has been made.
int document(std::span<const std::string> files, std::ostream& out, std::ostream& err)
{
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

int decode(const std::string& doc, const std::string& bundle, std::ostream& out, std::ostream& err)
{
    std::string why;
    auto text = read_file(doc, max_text_file_bytes);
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
    // A failure here ends the command before any entry is matched to the bundle, whereas a failure
    // in ad_entry_writes below loses just that one entry.
    auto records = read_ad_entries(scan->texts);
    if (!records) {
        err << "adconfig decode: document rejected: " << records.error() << "\n";
        return kRefused;
    }
    // Holds the writes of the last matching entry that succeeded, replaced whole and never merged.
    // If entries 1, 3 and 5 match and 5 fails, the writes of 3 are printed, 5 is reported, and the
    // command still returns kDone.
    std::optional<std::vector<PrefWrite>> stored;
    for (std::size_t n = 0; n < records->size(); ++n) {
        if ((*records)[n].BundleId != bundle)
            continue;
        if (auto writes = ad_entry_writes((*records)[n]))
            stored = std::move(*writes);
        else
            err << "adconfig decode: entry " << n + 1 << " not stored: " << writes.error() << "\n";
    }
    // Being unset differs from holding an empty list: an entry that succeeded with no writes
    // prints nothing and still counts as stored.
    if (!stored) {
        err << "adconfig decode: nothing stored for " << bundle << "\n";
        return kRefused;
    }
    for (const auto& w : *stored) {
        out << w.key << ' ';
        // The value is dereferenced untested, so each write must carry one; the generic lambda
        // prints whichever type it holds.
        std::visit([&](const auto& v) { out << v; }, *w.value);
        out << "\n";
    }
    return kDone;
}

int constants(std::ostream& out)
{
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
    auto app = make_command("pitstop adconfig", "The configuration server's side of the ad configuration document.");
    // Exactly one subcommand must be given, so the checks after parsing find a single match.
    app->require_subcommand(1);

    // The options below are bound to these variables and fill them during parse_command, so they
    // must stay alive until then and be read only afterwards.
    AdAppConfig config;
    std::string static_first, banner_first, rewarded_first;
    auto* encode_word = add_word(*app, "encode", "print one entry for an app, as one line of JSON");
    encode_word->add_option("--bundle", config.bundle_id, "the app's application id")->required()->type_name("ID");
    encode_word->add_option("--unity", config.unity_game_id, "the Unity game id (digits)")->required()->type_name("ID");
    encode_word->add_option("--banner", config.banner_id, "the AdMob banner unit id")->required()->type_name("ID");
    encode_word->add_option("--interstitial", config.interstitial_id, "the AdMob interstitial unit id")->required()->type_name("ID");
    encode_word->add_option("--rewarded", config.rewarded_id, "the AdMob rewarded unit id")->required()->type_name("ID");
    encode_word->add_option("--app", config.app_id, "the AdMob app id")->required()->type_name("ID");
    const std::vector<std::string> networks { "admob", "unity" };
    // This membership check is what lets network_first treat every name but "admob" as Unity.
    encode_word->add_option("--static-first", static_first, "impose this network order on static ads")
        ->check(CLI::IsMember(networks))->type_name("NETWORK");
    encode_word->add_option("--banner-first", banner_first, "impose this network order on banners")
        ->check(CLI::IsMember(networks))->type_name("NETWORK");
    encode_word->add_option("--rewarded-first", rewarded_first, "impose this network order on rewarded videos")
        ->check(CLI::IsMember(networks))->type_name("NETWORK");

    std::vector<std::string> files;
    auto* document_word = add_word(*app, "document", "print the document holding the entries of the files");
    document_word->add_option("FILE", files, "files of entries: one entry, an array, or one entry a line")
        ->required();

    std::string doc, bundle;
    auto* decode_word = add_word(*app, "decode", "print what a device with that application id stores");
    decode_word->add_option("DOC", doc, "the document file")->required();
    decode_word->add_option("--bundle", bundle, "the device's application id")->required()->type_name("ID");

    auto* constants_word = add_word(*app, "constants", "print the identifier scheme's six constants");

    // A status here means the run is already settled and is returned unchanged; otherwise the
    // bound variables are ready for use.
    if (auto status = parse_command(*app, args, out, err))
        return *status;
    if (encode_word->parsed())
        return encode(config, static_first, banner_first, rewarded_first, out, err);
    if (document_word->parsed())
        return document(files, out, err);
    if (decode_word->parsed())
        return decode(doc, bundle, out, err);
    if (constants_word->parsed())
        return constants(out);
    // Not expected to be reached, as a subcommand is required; it gives the function a result on
    // every path.
    return kUsage;
}

}

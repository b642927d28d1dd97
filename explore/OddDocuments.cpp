/*
 * Builds JSON documents that parse but hold odd values, and hands each back as a `serve` body.
 * Every generator starts from usual members and draws each change from one Pick seeded by the
 * caller's number. The draws form a single sequence, so adding, removing or moving one changes
 * everything drawn after it, and a seed that reached the old document then gives another.
 */
#include <pitstop/explore/OddDocuments.h>

#include <pitstop/scenario/Scenario.h>

#include <nlohmann/json.hpp>

#include <array>
#include <random>

namespace pitstop {

namespace {

using json = nlohmann::ordered_json;

// Values of every kind a server could put where a member belongs.
const std::array<json, 14>& odd_values()
{
    // Built once and handed out by reference. The order and length decide what a draw lands on, so
    // editing the list changes the documents of existing seeds.
    static const std::array<json, 14> values { nullptr, "3", 3.5, 1e30, -1, true, false, 7, "",
        "Ünïty 🚗", "Unity", "unity", json::array({ 1 }), 99999999999LL };
    return values;
}

// The session's dice. The standard fixes the numbers mt19937_64 produces but not those of the
// library's distributions, so a plain remainder is used to get the same picks on every machine.
class Pick {
public:
    explicit Pick(std::uint64_t seed) : engine_(seed) {}
    // Zero gives 0 without a draw, while 1 also gives 0 but uses a draw up.
    std::uint64_t below(std::uint64_t n) { return n ? engine_() % n : 0; }
    // `chance(20)` holds for the draws 0 to 19 of 0 to 99, so 0 never holds and 100 always does.
    bool chance(int percent) { return int(below(100)) < percent; }
    // Needs a non-empty list, as an empty one would still be indexed at 0. The result refers into
    // the list, so it must be copied before a temporary list goes away.
    template<class T>
    const auto& one(const T& items) { return items[below(items.size())]; }

private:
    std::mt19937_64 engine_;
};

// This app's entry as the usual document has it.
json app_entry()
{
    return json {
        { "BundleId", "com.example.racer" },
        { "isStaticAdPeriorityMatters", false },
        { "StaticAdPeriority", "Admob" },
        { "isBannerAdPeriorityMatters", false },
        { "BannerAdPeriority", "Admob" },
        { "isRewardedAdPeriorityMatters", false },
        { "RewardedAdPeriority", "Admob" },
        { "UnityAdIds", "303410521634741852965" },
        { "AdmobBannerAdIds", "ca-app-pub-2415376989264779472/3940249798964433" },
        { "AdmobInsterstitialAdIds", "ca-app-pub-2415376989264779472/3940255066768832" },
        { "AdmobRewardedAdIds", "ca-app-pub-2415376989264779472/3940250875587627" },
        { "AdmobAppId", "ca-app-pub-2415376989264779472~3940252752430831" },
    };
}

// One member of the entry changed, left out, or joined by a member the reader does not know.
void make_odd(json& entry, Pick& pick)
{
    // The names are copied out first, so the chosen one stays valid when its member is erased
    // below.
    std::vector<std::string> names;
    for (const auto& [name, value] : entry.items())
        names.push_back(name);
    const auto& name = pick.one(names);
    // Cases 3, 4 and 5 share the default, so half of the draws put in a value of any kind and a
    // sixth goes to each other change.
    switch (pick.below(6)) {
    case 0: entry.erase(name); break;
    // The right side of an assignment is evaluated first, so the value is drawn before the number
    // in the member's name.
    case 1: entry["Extra_" + std::to_string(pick.below(100))] = pick.one(odd_values()); break;
    case 2: // a value of the member's own kind, but odd
        // A drawn boolean may equal the old one, which leaves the entry as it was. The json copy
        // is made while the temporary array still lives.
        entry[name] = entry[name].is_boolean() ? json(pick.chance(50)) : json(pick.one(std::array { "Unity", "unity", "Ünïty", "", "Admob " }));
        break;
    default: entry[name] = pick.one(odd_values()); break;
    }
}

std::string ad_config(Pick& pick)
{
    json apps = json::array();
    // One document in five has 0 to 299 other apps, the rest 0 to 3.
    const std::size_t others = pick.chance(20) ? pick.below(300) : pick.below(4);
    // The loop makes `others` + 1 passes and `place` is one of them, so exactly one pass writes
    // this app's entry: with 3 others, place is 0 to 3 and four entries come out.
    const std::size_t place = pick.below(others + 1);
    for (std::size_t n = 0; n <= others; ++n) {
        if (n == place) {
            auto entry = app_entry();
            make_odd(entry, pick);
            apps.push_back(std::move(entry));
            continue;
        }
        auto entry = app_entry();
        entry["BundleId"] = pick.chance(30) ? "com.tarnwick.ünïcode" + std::to_string(n) : "com.tarnwick.other" + std::to_string(n);
        if (pick.chance(3))
            make_odd(entry, pick); // another app's odd value: a member of the wrong kind rejects them all
        apps.push_back(std::move(entry));
    }
    if (pick.chance(15)) { // a second entry for this app, which stands when it is stored
        auto entry = app_entry();
        entry["isStaticAdPeriorityMatters"] = true;
        entry["StaticAdPeriority"] = "Unity";
        if (pick.chance(50))
            make_odd(entry, pick);
        apps.push_back(std::move(entry));
    }
    return json { { "apps", std::move(apps) } }.dump();
}

std::string descriptor(Pick& pick)
{
    static const std::array<json, 14> versions { 5, "6", " 7 ", "+8", 9.0, 3.5, 1e30, -1, true, nullptr, "x",
        99999999999LL, 2147483647, "2147483648" };
    json doc = json::object();
    if (!pick.chance(8))
        doc["Version"] = pick.one(versions);
    // The count is drawn once, as 1 to 3, so the list is never empty and picking an app from it
    // below is valid.
    json apps = json::array();
    for (std::size_t n = 0, count = 1 + pick.below(3); n < count; ++n) {
        json app { { "AppTitle", pick.chance(30) ? "Ràlly ✓ " + std::to_string(n) : "Rally " + std::to_string(n) },
            { "IconUrl", "${server}/promo/icon" + std::to_string(n) + ".png" },
            { "Id", "com.tarnwick.promo" + std::to_string(n) } };
        if (pick.chance(20)) {
            static const std::array<const char*, 3> members { "AppTitle", "IconUrl", "Id" };
            // Of the fifth of apps that get here, 60 in 100 have the member null: 12 in 100 of all
            // apps, with 8 in 100 given a value of any kind.
            app[pick.one(members)] = pick.chance(60) ? json(nullptr) : pick.one(odd_values());
        }
        if (pick.chance(20))
            app["Rating"] = pick.one(odd_values());
        apps.push_back(std::move(app));
    }
    // Done after the apps are made, so it also replaces an Id that was made odd above.
    if (pick.chance(25)) // this app in its own catalogue, whose icon is never shown
        apps[pick.below(apps.size())]["Id"] = "com.example.racer";
    if (!pick.chance(5))
        doc["AppsList-Android"] = std::move(apps);
    if (pick.chance(10))
        doc["Note"] = pick.one(odd_values());
    return doc.dump();
}

std::string house(Pick& pick)
{
    static const std::array<json, 6> firsts { "com.example.racer", "com.tarnwick.harbourrally", "COM.EXAMPLE.RACER",
        "", nullptr, 3 };
    json doc = json::object();
    if (!pick.chance(10))
        doc["FirstGameBundleID"] = pick.one(firsts);
    for (const char* member : { "Gameurl1", "Gameurl2" }) {
        if (pick.chance(10))
            continue;
        const std::string link = std::string("https://play.example.com/") + member + (pick.chance(20) ? "/ünï" : "");
        doc[member] = pick.chance(85) ? json(link) : pick.one(odd_values());
    }
    if (pick.chance(20))
        doc["Gameurl3"] = pick.one(odd_values()); // the link document's member: not the record's, ignored
    return doc.dump();
}

std::string links(Pick& pick)
{
    json doc = json::object();
    for (int n = 1; n <= 4; ++n) {
        const std::string member = "Gameurl" + std::to_string(n);
        if (pick.chance(10))
            continue;
        const std::string link = "https://play.example.com/game" + std::to_string(n) + (pick.chance(20) ? "/ünï 🚗" : "");
        doc[member] = pick.chance(85) ? json(link) : pick.one(odd_values());
    }
    // `gameurl1` differs from a known member only in the case of its first letter, which tests
    // that names are matched exactly.
    if (pick.chance(20)) // members the record does not have, game 5's among them
        doc[pick.chance(50) ? "Gameurl5" : "gameurl1"] = pick.one(odd_values());
    return doc.dump();
}

}

std::string odd_document(OddDocument kind, std::uint64_t pick)
{
    Pick dice(pick);
    // Only the chosen generator runs, so the others use no draws.
    const std::string body = kind == OddDocument::AdConfig ? ad_config(dice)
        : kind == OddDocument::Descriptor                  ? descriptor(dice)
        : kind == OddDocument::House                       ? house(dice)
                                                           : links(dice);
    // dump() without an indent keeps the document on one line, as a scenario command needs.
    // scenario_word then writes each `"` as `\"`; an empty object, `{}`, has nothing to quote and
    // stays bare.
    return "text " + scenario_word(body);
}

}

#include <pitstop/explore/ExploreSession.h>
#include <pitstop/explore/OddDocuments.h>

#include <pitstop/explore/SessionDigest.h>

#include <pitstop/engine/GameObject.h>
#include <pitstop/engine/ui/Button.h>
#include <pitstop/scenario/Scenario.h>
#include <pitstop/scenario/ScenarioSession.h>

#include <algorithm>
#include <array>
#include <random>

namespace pitstop {

namespace fs = std::filesystem;

namespace {

// The documents and pictures the bundled game asks its servers for, and how each is served when all is well.
struct Document {
    const char* path;
    const char* body; // "file X" or "template X"
    // Other well-formed forms served now and then, so that every path of the document's reading is taken:
    // imposed network orders, another catalogue version, odd values, a house document naming this app.
    std::array<const char*, 4> others {};
    // A form made afresh with odd values (explore/OddDocuments), for the documents whose reading is checked.
    std::optional<OddDocument> odd {};
};
constexpr std::array<Document, 12> documents { {
    { "/docs/adconfig.json", "file docs/adconfig.json",
        { "file docs/adconfig-imposed-unity.json", "file docs/adconfig-imposed-admob.json", "file docs/adconfig-odd.json",
            "file docs/adconfig-nested.json" },
        OddDocument::AdConfig },
    { "/promo/descriptor.json", "template promo/descriptor.json",
        { "template promo/descriptor-v4.json", "template promo/descriptor-odd.json" }, OddDocument::Descriptor },
    { "/promo/icon0.png", "file promo/icon0.png" },
    { "/promo/icon1.png", "file promo/icon1.png" },
    { "/promo/icon2.png", "file promo/icon2.png" },
    { "/promo/links.json", "file promo/links.json", {}, OddDocument::Links },
    { "/promo/panel0.png", "file promo/panel0.png" },
    { "/promo/panel1.png", "file promo/panel1.png" },
    { "/promo/panel2.png", "file promo/panel2.png" },
    { "/promo/house.json", "file promo/house.json", { "file promo/house-self.json" }, OddDocument::House },
    { "/promo/house_first.png", "file promo/house_first.png" },
    { "/promo/house_second.png", "file promo/house_second.png" },
} };

// Pictures that are well formed but odd, served now and then under any picture's address (made by
// tools/make-odd-pictures): the decoder shows the first six and refuses the last two.
constexpr std::array<const char*, 8> odd_pictures { "file promo/picture-jpeg.png", "file promo/picture-1x1.png",
    "file promo/picture-palette.png", "file promo/picture-gray.png", "file promo/picture-interlaced.png",
    "file promo/picture-16bit.png", "file promo/picture-huge.png", "file promo/picture-not-a-picture.png" };

bool is_picture(const Document& doc) { return std::string_view(doc.path).ends_with(".png"); }

// The choices of one session, from its seed only. (The standard distributions differ between libraries,
// so ranges are taken from the raw generator.)
class Dice {
public:
    explicit Dice(std::uint64_t seed) : engine_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t below(std::uint64_t n) { return n ? engine_() % n : 0; }
    int range(int lo, int hi) { return lo + int(below(std::uint64_t(hi - lo + 1))); }
    bool chance(int percent) { return int(below(100)) < percent; }
    template<class T, std::size_t N>
    const T& pick(const std::array<T, N>& items) { return items[below(N)]; }

private:
    std::mt19937_64 engine_;
};

// Tenths of a second as a scenario number: 1 -> "0.1", 25 -> "2.5", 30 -> "3".
std::string tenths(int n)
{
    return std::to_string(n / 10) + (n % 10 ? "." + std::to_string(n % 10) : "");
}


// How often the odd forms come, each against the usual forms' 100.
struct OddShare {
    int documents = 0;
    int pictures = 0;
};

bool odd_one(Dice& dice, int share) { return share > 0 && dice.below(std::uint64_t(100 + share)) >= 100; }

// The document's usual form, or now and then one of its others, or one made with odd values. A picture's
// usual form or now and then an odd one, drawn from the session's own dice for pictures, so that adding
// picture forms changes no other choice a seed makes.
std::string good_body(Dice& dice, Dice& pictures, const Document& doc, OddShare odd)
{
    if (is_picture(doc))
        return odd_one(pictures, odd.pictures) ? pictures.pick(odd_pictures) : doc.body;
    if (doc.odd && odd_one(dice, odd.documents))
        return odd_document(*doc.odd, dice.below(UINT64_MAX));
    const auto others = std::size_t(std::count_if(doc.others.begin(), doc.others.end(), [](const char* b) { return b; }));
    if (others == 0 || !dice.chance(40))
        return doc.body;
    return doc.others[dice.below(others)];
}

std::string serve_line(Dice& dice, Dice& pictures, const Document& doc, int faulty_percent, OddShare odd)
{
    std::string head = std::string("serve ") + doc.path + " ";
    if (!dice.chance(faulty_percent))
        return head + good_body(dice, pictures, doc, odd);
    switch (dice.range(0, 9)) {
    case 0: return head + "status 404 " + doc.body;
    case 1: return head + "status 503 " + doc.body;
    case 2: return head + "reset " + std::to_string(dice.range(0, 200)) + " " + doc.body;
    case 3: return head + "truncate " + std::to_string(dice.range(0, 200)) + " " + doc.body;
    case 4: return head + "stall " + std::to_string(dice.range(0, 200)) + " " + doc.body;
    case 5: return head + "hang";
    case 6: return head + "error \"Could not resolve host\"";
    case 7: return head + "empty";
    case 8: return head + "text \"{\\\"version\\\": \"";
    default: return head + "after " + std::to_string(dice.range(1, 40)) + " " + doc.body;
    }
}

std::string network_line(Dice& dice)
{
    static constexpr std::array<const char*, 4> nets { "admob", "unity", "applovin", "chartboost" };
    std::string net = dice.pick(nets);
    std::string head = "sdk " + net + " ";
    const int what = dice.range(0, 9);
    if (what == 0)
        return head + "latency " + tenths(dice.chance(70) ? dice.range(0, 30) : dice.range(30, 300));
    if (what == 1)
        return head + "show-time " + tenths(dice.chance(70) ? dice.range(0, 50) : dice.range(50, 400));
    const char* fill = dice.chance(60) ? "fill" : "nofill";
    if (net == "admob") {
        static constexpr std::array<const char*, 3> kinds { "banner", "interstitial", "rewarded" };
        if (what == 9)
            return head + "reward coins " + std::to_string(dice.range(0, 50));
        return head + dice.pick(kinds) + " " + fill;
    }
    if (net == "unity") {
        static constexpr std::array<const char*, 5> placements { "default", "video", "rewardedVideo", "banner",
            "interstitial" };
        static constexpr std::array<const char*, 3> results { "finished", "finished", "skipped" };
        if (what >= 8)
            return head + "result " + (dice.chance(10) ? "failed" : dice.pick(results));
        return head + dice.pick(placements) + " " + (dice.chance(60) ? "ready" : "unready");
    }
    if (net == "applovin") {
        if (what == 9)
            return head + "reward " + std::to_string(dice.range(0, 50)) + " coins";
        return head + (dice.chance(50) ? "interstitial " : "rewarded ") + fill;
    }
    static constexpr std::array<const char*, 4> locations { "MainMenuEnd", "Static", "GameLoopEnd", "MainMenuStart" };
    return head + dice.pick(locations) + " " + fill;
}

std::string mid_walk_line(Dice& dice)
{
    return std::string("sdk mid-walk ") + (dice.chance(50) ? "unity " : "applovin ") + (dice.chance(50) ? "ready" : "unready");
}

// How a network's show callbacks come; usual again half the time, so the quirk stays the world's exception.
std::string callbacks_line(Dice& dice)
{
    static constexpr std::array<const char*, 4> quirks { "applovin callbacks close-twice",
        "applovin callbacks reward-after-close", "unity callbacks result-twice", "chartboost callbacks close-twice" };
    static constexpr std::array<const char*, 3> nets { "applovin", "unity", "chartboost" };
    if (dice.chance(50))
        return std::string("sdk ") + dice.pick(nets) + " callbacks normal";
    return std::string("sdk ") + dice.pick(quirks);
}

std::string remote_line(Dice& dice)
{
    static constexpr std::array<const char*, 5> keys { "AdPriority0", "AdPriority1", "AdPriority2", "AdPriority3",
        "AdPriority4" };
    if (dice.chance(15))
        return std::string("remote CB_promotion ") + (dice.chance(50) ? "true" : "false");
    int value = dice.chance(85) ? dice.range(0, 3) : dice.range(-2, 9); // odd values now and then
    return std::string("remote ") + dice.pick(keys) + " " + std::to_string(value);
}

std::string reach_line(Dice& dice)
{
    static constexpr std::array<const char*, 4> reach { "wifi", "wifi", "carrier", "none" };
    return std::string("net ") + dice.pick(reach);
}

std::string ping_line(Dice& dice)
{
    if (dice.chance(20))
        return "ping lost";
    return "ping " + std::to_string(dice.chance(80) ? dice.range(5, 400) : dice.range(400, 5000));
}

// Every button a player could press now: on screen and enabled, in tree order.
void visible_buttons(const GameObject& o, const std::string& prefix, std::vector<std::string>& out)
{
    if (o.removed() || !o.active_in_hierarchy())
        return;
    std::string path = prefix.empty() ? o.name() : prefix + "/" + o.name();
    if (auto* button = o.get_component<Button>(); button && !button->removed() && button->active_and_enabled()
        && button->interactable)
        out.push_back(path);
    for (auto* child : o.children())
        visible_buttons(*child, path, out);
}

// Plays a session and stops at the first violation.
class Explorer {
public:
    Explorer(std::uint64_t seed, const ExploreOptions& options)
        : seed_(seed), options_(options), dice_(seed), picture_dice_(~seed), session_(SimulationOptions { .memory_store = true }),
          digest_(session_.simulation(), session_.simulation().directory().string())
    {
        session_.set_base(options.game);
        session_.check_invariants();
    }

    SessionResult play()
    {
        set_up();
        const double end = options_.minutes * 60;
        int idle = 0; // actions in a row that let no time pass
        while (!done() && now() < end) {
            double before = now();
            if (idle > 20)
                run("wait " + tenths(dice_.range(1, 20)));
            else
                act();
            idle = now() > before ? 0 : idle + 1;
        }
        SessionResult result;
        result.seed = seed_;
        result.game_seconds = now();
        if (const auto* invariants = session_.invariants()) {
            result.violation = invariants->violation();
            result.branches = invariants->branches();
        }
        result.stopped = stopped_;
        result.digest = digest_.hex();
        result.lines = std::move(lines_);
        return result;
    }

private:
    double now() { return session_.simulation().engine().unscaled_time(); }
    OddShare odd_share() const { return { options_.weights.odd_documents, options_.weights.odd_pictures }; }
    bool done() const
    {
        return !stopped_.empty() || (session_.invariants() && session_.invariants()->violation());
    }

    void run(std::string line)
    {
        if (done())
            return;
        lines_.push_back(line);
        digest_.command(line);
        // An action that fails (a press the screen refuses) is part of the play; a command that cannot run
        // at all (a scene that does not load) ends the session.
        auto parsed = parse_scenario_line(line);
        if (!parsed || !*parsed) {
            stopped_ = line + ": " + (parsed ? std::string("nothing to run") : parsed.error());
            return;
        }
        if (auto checked = session_.check(**parsed); !checked) {
            stopped_ = line + ": " + checked.error();
            return;
        }
        if (auto step = session_.run(**parsed); step.kind == ScenarioSession::Step::Kind::Stopped)
            stopped_ = line + ": " + step.text;
    }

    void set_up()
    {
        static constexpr std::array<const char*, 4> steps { "0.05", "0.1", "0.25", "0.5" };
        run(std::string("frame-step ") + dice_.pick(steps));
        run("game .");
        run("random " + std::to_string(seed_ % 1000000));
        const int faulty = dice_.range(0, 40);
        for (const auto& doc : documents)
            run(serve_line(dice_, picture_dice_, doc, faulty, odd_share()));
        for (int i = 0, n = dice_.range(0, 6); i < n; ++i)
            run(remote_line(dice_));
        for (int i = 0, n = dice_.range(4, 14); i < n; ++i)
            run(network_line(dice_));
        if (dice_.chance(30))
            run(ping_line(dice_));
        run("load StartUp");
    }

    void act()
    {
        const auto& w = options_.weights;
        const int total = w.press + w.wait + w.restart + w.network + w.approval + w.documents + w.reach + w.ping
            + w.remote + w.store + w.mid_walk + w.callbacks;
        int roll = int(dice_.below(std::uint64_t(std::max(total, 1))));
        auto take = [&](int weight) {
            roll -= weight;
            return roll < 0;
        };
        if (total == 0 || take(w.wait)) {
            run("wait " + tenths(dice_.range(1, std::max(1, int(w.longest_wait * 10)))));
        } else if (take(w.press)) {
            std::vector<std::string> buttons;
            for (auto* root : session_.simulation().engine().roots())
                visible_buttons(*root, "", buttons);
            if (buttons.empty())
                run("frames 1");
            else
                run("press " + scenario_word(buttons[dice_.below(buttons.size())]));
        } else if (take(w.restart)) {
            run("restart");
            run("load StartUp");
        } else if (take(w.network)) {
            run(network_line(dice_));
        } else if (take(w.approval)) {
            run("event applovin REWARDAPPROVEDINFO|10|coins");
        } else if (take(w.documents)) {
            run(serve_line(dice_, picture_dice_, documents[dice_.below(documents.size())], 50, odd_share()));
        } else if (take(w.reach)) {
            run(reach_line(dice_));
        } else if (take(w.ping)) {
            run(ping_line(dice_));
        } else if (take(w.remote)) {
            run(remote_line(dice_));
        } else if (take(w.mid_walk)) {
            run(mid_walk_line(dice_));
        } else if (take(w.callbacks)) {
            run(callbacks_line(dice_));
        } else if (dice_.chance(50)) {
            run("pref refuse " + std::to_string(dice_.range(1, 2)));
        } else {
            // One operation's write refused, whenever it comes: the half of a change made in two batches.
            static constexpr std::array<const char*, 7> keys { "PurchasedItem", "coins", "PendingVideoRewards",
                "GetWatchVideo0", "GetWatchVideo1", "GetWatchVideo2", "gunDefult" };
            run(std::string("pref refuse key ") + dice_.pick(keys));
        }
    }

    std::uint64_t seed_;
    const ExploreOptions& options_;
    Dice dice_;
    Dice picture_dice_; // the odd pictures' forms only
    ScenarioSession session_;
    SessionDigest digest_;
    std::vector<std::string> lines_;
    std::string stopped_;
};

}

SessionResult explore_session(std::uint64_t seed, const ExploreOptions& options)
{
    return Explorer(seed, options).play();
}

std::optional<InvariantViolation> replay_session(const std::vector<std::string>& lines, const fs::path& game,
    double* seconds)
{
    ScenarioSession session(SimulationOptions { .memory_store = true });
    session.set_base(game);
    session.check_invariants();
    for (const auto& line : lines) {
        (void)session.execute(line);
        if (session.invariants()->violation())
            break;
    }
    if (seconds)
        *seconds = session.simulation().engine().unscaled_time();
    return session.invariants()->violation();
}

}

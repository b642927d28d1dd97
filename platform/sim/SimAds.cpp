/*
 * Puts the simulated ad networks and the games service on one event queue and drives them from
 * scenario commands. The words of a command are first parsed into a typed value; the checking
 * entry points stop there, while the others apply it to a network's settings or raise it as an
 * event. Queued callbacks are delivered at frame boundaries. While a single source is in force,
 * settings exist twice: the live ones, with fills imposed, and the networks' own in own_, from
 * which the live ones are derived again after each change.
 */
#include <pitstop/platform/sim/SimAds.h>
#include <pitstop/base/StrictNumber.h>

#include <cmath>

namespace pitstop {

namespace {

// Merges several lambdas into one callable, so std::visit picks the one whose parameter fits the
// value held. A kind of setting without a lambda fails to compile.
template <class... F>
struct overloaded : F... {
    using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

using Words = std::span<const std::string>;

std::optional<double> parse_number(const std::string& word)
{
    auto value = parse_finite(word);
    // The parser's own error is dropped here; callers answer with their usage text instead.
    return value ? std::optional(*value) : std::nullopt;
}

// A negative number is refused in the same way as a malformed one; 0 is accepted.
std::optional<double> parse_seconds(const std::string& word)
{
    auto value = parse_number(word);
    if (value && *value < 0)
        return std::nullopt;
    return value;
}

// Any word but the first three gives Chartboost, so callers must have checked the word beforehand.
SimNetwork network_of(std::string_view net)
{
    return net == "admob" ? SimNetwork::AdMob
        : net == "unity"  ? SimNetwork::Unity
        : net == "applovin" ? SimNetwork::AppLovin
                            : SimNetwork::Chartboost;
}

// The Unity placements and Chartboost locations the bundled game asks for, so a single source fills them
// even before a scenario has named them.
constexpr const char* game_placements[] = { "default", "video", "rewardedVideo" };
constexpr const char* game_locations[] = { "MainMenuEnd", "Static", "GameLoopEnd" };

std::string usage(std::string_view form) { return "expected: sdk " + std::string(form); }

bool is_net(std::string_view word)
{
    return word == "admob" || word == "unity" || word == "applovin" || word == "chartboost";
}

}

// The networks are built with queue_, so it must be declared ahead of them: members are
// constructed in declaration order, whatever the order of this list.
SimAds::SimAds(std::function<double()> unscaled_now)
    : queue_(std::move(unscaled_now))
    , admob_(queue_)
    , unity_(queue_)
    , applovin_(queue_)
    , chartboost_(queue_)
    , games_(queue_)
{
}

// Joins an engine directly. Calling run_started here sets the engine pointers at once instead of
// leaving that to a later hook call.
void SimAds::attach(Engine& engine)
{
    engine.add_hook(*this);
    run_started(engine);
}

void SimAds::run_started(Engine& engine)
{
    engine_ = &engine;
    applovin_.set_engine(&engine);
}

// Joins through a run's setup, before there is an engine to point at; run_started supplies that
// pointer.
void SimAds::join(RunSetup& setup)
{
    provide(setup.services);
    setup.hooks.push_back(this);
}

void SimAds::app_restarted()
{
    // Emptied first, so no callback posted in the old run is left to deliver. own_, single_source_
    // and mid_walk_ are not reset, so a single source stays in force across the restart.
    queue_.clear();
    engine_ = nullptr;
    admob_.app_restarted();
    unity_.app_restarted();
    applovin_.app_restarted();
    chartboost_.app_restarted();
    games_.app_restarted();
}

void SimAds::frame_boundary(Engine& engine)
{
    // Handlers run from here, between frames, and not inside the game's call that posted the
    // event.
    queue_.deliver(&engine.log());
}

Result<void> SimAds::check_sdk_command(Words words)
{
    // Parses and discards the value, so it reports the same errors as sdk_command but applies
    // nothing.
    PITSTOP_TRY(parse_sdk(words));
    return {};
}

Result<void> SimAds::check_event_command(Words words)
{
    PITSTOP_TRY(parse_event(words));
    return {};
}

Result<void> SimAds::sdk_command(Words words)
{
    auto setting = parse_sdk(words);
    if (!setting)
        return Error { setting.error() };
    apply(*setting);
    return {};
}

Result<void> SimAds::event_command(Words words)
{
    auto event = parse_event(words);
    if (!event)
        return Error { event.error() };
    return raise(*event);
}

// Turns the words into one typed setting or a usage error and applies nothing. The order of the
// tests matters: commands that do not start with a network come first, then the forms networks
// share, then each network's own.
Result<SdkSetting> SimAds::parse_sdk(Words words)
{
    if (words.empty())
        return Error { usage("NET ...") };
    const std::string& net = words[0];
    if (net == "single-source") {
        if (words.size() == 2 && (is_net(words[1]) || words[1] == "all"))
            return SdkSetting { SdkSingleSource { words[1] == "all" ? std::nullopt : std::optional(network_of(words[1])) } };
        return Error { usage("single-source admob|unity|applovin|chartboost|all") };
    }
    if (net == "mid-walk") {
        if (words.size() == 3 && (words[1] == "unity" || words[1] == "applovin")
            && (words[2] == "ready" || words[2] == "unready"))
            return SdkSetting { SdkMidWalk { network_of(words[1]), words[2] == "ready" } };
        return Error { usage("mid-walk unity|applovin ready|unready") };
    }
    if (!is_net(net))
        return Error { "unknown ad network: " + net + " (admob, unity, applovin or chartboost)" };

    // Unity placements and Chartboost locations are free names: "sdk unity latency ready" names a placement.
    const bool named_target = (net == "unity" && words.size() == 3 && (words[2] == "ready" || words[2] == "unready"))
        || (net == "chartboost" && words.size() == 3
            && (words[2] == "fill" || words[2] == "nofill" || words[2] == "cached"));

    // Without the named_target test, "unity callbacks ready" would be refused here instead of
    // naming a placement called callbacks.
    if (!named_target && words.size() >= 2 && words[1] == "callbacks") {
        const std::string order = words.size() == 3 ? words[2] : "";
        const bool fits = (order == "normal" && net != "admob")
            || (net == "applovin" && (order == "close-twice" || order == "reward-after-close"))
            || (net == "unity" && order == "result-twice") || (net == "chartboost" && order == "close-twice");
        if (!fits)
            return Error { usage("applovin callbacks normal|close-twice|reward-after-close, unity callbacks "
                                 "normal|result-twice, chartboost callbacks normal|close-twice") };
        const auto callbacks = order == "normal" ? SdkCallbacks::Normal
            : order == "close-twice"             ? SdkCallbacks::CloseTwice
            : order == "reward-after-close"      ? SdkCallbacks::RewardAfterClose
                                                 : SdkCallbacks::ResultTwice;
        return SdkSetting { SdkCallbackOrder { network_of(net), callbacks } };
    }
    if (!named_target && words.size() >= 2 && (words[1] == "latency" || words[1] == "show-time")) {
        std::optional<double> seconds = words.size() == 3 ? parse_seconds(words[2]) : std::nullopt;
        if (!seconds)
            return Error { usage(net + " " + words[1] + " SECONDS (a number of seconds, 0 or more)") };
        // One type serves both words: "unity latency 0.5" gives true and 0.5, "unity show-time
        // 0.5" gives false and 0.5.
        return SdkSetting { SdkTiming { network_of(net), words[1] == "latency", *seconds } };
    }

    if (net == "admob") {
        if (words.size() >= 2 && words[1] == "reward") {
            // Unlike a time, the amount may be negative; it only has to be finite.
            std::optional<double> amount = words.size() == 4 ? parse_number(words[3]) : std::nullopt;
            if (!amount)
                return Error { usage("admob reward TYPE AMOUNT") };
            return SdkSetting { SdkAdMobReward { words[2], *amount } };
        }
        const bool kind_ok = words.size() >= 3
            && (words[1] == "banner" || words[1] == "interstitial" || words[1] == "rewarded");
        // fill takes no further word, while nofill may carry a message: "admob banner nofill
        // Timeout" has four words and fails with Timeout.
        const bool fill = kind_ok && words[2] == "fill" && words.size() == 3;
        const bool nofill = kind_ok && words[2] == "nofill" && words.size() <= 4;
        if (!fill && !nofill)
            return Error { usage("admob banner|interstitial|rewarded fill|nofill [TEXT], admob reward TYPE AMOUNT, "
                                 "admob latency|show-time SECONDS") };
        using Format = SdkAdMobFill::Format;
        auto format = words[1] == "banner" ? Format::Banner
            : words[1] == "interstitial"   ? Format::Interstitial
                                           : Format::Rewarded;
        return SdkSetting { SdkAdMobFill { format, fill, words.size() == 4 ? words[3] : "No fill" } };
    }

    if (net == "unity") {
        if (named_target)
            return SdkSetting { SdkUnityReady { words[1], words[2] == "ready" } };
        // Reached only when the third word is neither ready nor unready, so "unity result ready"
        // names a placement called result.
        if (words.size() == 3 && words[1] == "result") {
            if (words[2] == "finished")
                return SdkSetting { SdkUnityResult { UnityShowResult::Finished } };
            if (words[2] == "skipped")
                return SdkSetting { SdkUnityResult { UnityShowResult::Skipped } };
            if (words[2] == "failed")
                return SdkSetting { SdkUnityResult { UnityShowResult::Failed } };
        }
        return Error { usage("unity PLACEMENT ready|unready, unity result finished|skipped|failed, "
                             "unity latency|show-time SECONDS") };
    }

    if (net == "applovin") {
        if (words.size() >= 2 && words[1] == "reward") {
            // The amount must parse as a number but is passed on as the word that was typed.
            if (words.size() != 4 || !parse_number(words[2]))
                return Error { usage("applovin reward AMOUNT CURRENCY") };
            return SdkSetting { SdkAppLovinReward { words[2], words[3] } };
        }
        if (words.size() == 3 && (words[1] == "interstitial" || words[1] == "rewarded")
            && (words[2] == "fill" || words[2] == "nofill"))
            return SdkSetting { SdkAppLovinFill { words[1] == "rewarded", words[2] == "fill" } };
        return Error { usage("applovin interstitial|rewarded fill|nofill, applovin reward AMOUNT CURRENCY, "
                             "applovin latency|show-time SECONDS") };
    }

    // chartboost
    if (!named_target)
        return Error { usage("chartboost LOCATION fill|nofill|cached, chartboost latency|show-time SECONDS") };
    using State = SdkChartboostLocation::State;
    auto state = words[2] == "cached" ? State::Cached : words[2] == "fill" ? State::Fill : State::NoFill;
    return SdkSetting { SdkChartboostLocation { words[1], state } };
}

// Exchanges the live settings with those in own_, which must hold a value. A second call undoes
// the first.
void SimAds::swap_own()
{
    std::swap(admob_.settings, own_->admob);
    std::swap(unity_.settings, own_->unity);
    std::swap(applovin_.settings, own_->applovin);
    std::swap(chartboost_.settings, own_->chartboost);
}

void SimAds::set_single_source(std::optional<SimNetwork> only)
{
    // Every switch starts from the networks' own settings, so "all" puts back exactly what they were.
    if (own_) {
        // Going from AdMob to Unity, this makes the own settings live before they are copied
        // below. Copying without it would keep the fills imposed for AdMob as if they were the
        // networks' own.
        swap_own();
        own_.reset();
    }
    single_source_ = only;
    if (!only)
        return;
    own_ = OwnSettings { admob_.settings, unity_.settings, applovin_.settings, chartboost_.settings };
    impose_single_source();
}

// The live settings are the networks' own with every fill the single source's: it fills whatever its own
// setting says, the others answer no fill and lose what they hold ready.
void SimAds::impose_single_source()
{
    // Overwrites the live settings in place, so they must equal the own ones on entry, and
    // single_source_ must be set. own_ is not touched.
    const SimNetwork only = *single_source_;
    auto mine = [&](SimNetwork n) { return only == n; };
    for (auto* outcome : { &admob_.settings.banner, &admob_.settings.interstitial, &admob_.settings.rewarded })
        *outcome = mine(SimNetwork::AdMob) ? SimLoadOutcome { true, outcome->message } : SimLoadOutcome { false, "No fill" };
    // try_emplace adds only names that are absent, so the loop below covers the game's placements
    // as well as those a scenario has named.
    for (const char* placement : game_placements)
        unity_.settings.ready.try_emplace(placement, false);
    for (auto& [placement, ready] : unity_.settings.ready)
        ready = mine(SimNetwork::Unity);
    applovin_.settings.interstitial_fill = applovin_.settings.rewarded_fill = mine(SimNetwork::AppLovin);
    for (const char* location : game_locations)
        chartboost_.settings.fill.try_emplace(location, false);
    for (auto& [location, fill] : chartboost_.settings.fill)
        fill = mine(SimNetwork::Chartboost);
    // New settings do not reach AdMob ads already loaded or loading; take_back is what empties
    // those.
    if (!mine(SimNetwork::AdMob))
        admob_.take_back();
    if (!mine(SimNetwork::AppLovin))
        applovin_.take_back();
    if (!mine(SimNetwork::Chartboost))
        chartboost_.take_back();
}

void SimAds::apply(const SdkSetting& setting)
{
    // Handled apart from the rest because it replaces whole sets of settings, and does its own
    // swapping.
    if (auto* single = std::get_if<SdkSingleSource>(&setting)) {
        set_single_source(single->only);
        return;
    }
    if (!own_) {
        apply_own(setting);
        return;
    }
    // A setting made under a single source is the network's own, kept for when all networks answer again;
    // what answers now is derived from it again, so a fill set for another network does not make it fill.
    swap_own();
    apply_own(setting);
    swap_own();
    // own_ now holds the changed settings, and the live ones start again as copies. With AdMob as
    // the single source, "unity video ready" leaves video true in own_ and, once the fills are
    // imposed, false in the live settings.
    admob_.settings = own_->admob;
    unity_.settings = own_->unity;
    applovin_.settings = own_->applovin;
    chartboost_.settings = own_->chartboost;
    impose_single_source();
}

// Writes to the live settings, so the networks' own must be live when it is called; apply swaps
// them in first.
void SimAds::apply_own(const SdkSetting& setting)
{
    std::visit(
        overloaded {
            [&](const SdkTiming& s) {
                auto set = [&](auto& settings) { (s.latency ? settings.latency : settings.show_time) = s.seconds; };
                switch (s.net) {
                case SimNetwork::AdMob: set(admob_.settings); break;
                case SimNetwork::Unity: set(unity_.settings); break;
                case SimNetwork::AppLovin: set(applovin_.settings); break;
                case SimNetwork::Chartboost: set(chartboost_.settings); break;
                }
            },
            [&](const SdkAdMobFill& s) {
                auto& settings = admob_.settings;
                SimLoadOutcome& outcome = s.format == SdkAdMobFill::Format::Banner ? settings.banner
                    : s.format == SdkAdMobFill::Format::Interstitial                ? settings.interstitial
                                                                                    : settings.rewarded;
                outcome.fill = s.fill;
                outcome.message = s.message;
            },
            [&](const SdkAdMobReward& s) {
                admob_.settings.reward_type = s.type;
                admob_.settings.reward_amount = s.amount;
            },
            [&](const SdkUnityReady& s) { unity_.settings.ready[s.placement] = s.ready; },
            [&](const SdkUnityResult& s) { unity_.settings.result = s.result; },
            [&](const SdkAppLovinFill& s) {
                (s.rewarded ? applovin_.settings.rewarded_fill : applovin_.settings.interstitial_fill) = s.fill;
            },
            [&](const SdkAppLovinReward& s) {
                applovin_.settings.reward_amount = s.amount;
                applovin_.settings.reward_currency = s.currency;
            },
            [&](const SdkChartboostLocation& s) {
                // Cached is no fill setting: it goes straight to the network and leaves the
                // location's entry in the fill map alone.
                if (s.state == SdkChartboostLocation::State::Cached)
                    chartboost_.put_in_cache(s.location);
                else
                    chartboost_.settings.fill[s.location] = s.state == SdkChartboostLocation::State::Fill;
            },
            [&](const SdkSingleSource&) {},
            [&](const SdkMidWalk& s) { mid_walk_ = s; },
            [&](const SdkCallbackOrder& s) {
                switch (s.net) {
                case SimNetwork::AppLovin: applovin_.settings.callbacks = s.callbacks; break;
                case SimNetwork::Unity: unity_.settings.callbacks = s.callbacks; break;
                case SimNetwork::Chartboost: chartboost_.settings.callbacks = s.callbacks; break;
                // parse_sdk refuses every callback order for AdMob, so there is nothing to set.
                case SimNetwork::AdMob: break;
                }
            },
        },
        setting);
}

// Carries out a waiting mid-walk change, once, after a network other than the one to be changed
// has been asked. With "mid-walk unity ready" waiting, a question to Unity leaves it waiting and
// one to AdMob sets it off.
void SimAds::after_question(AdNetwork asked)
{
    if (!mid_walk_)
        return;
    const bool other = mid_walk_->net == SimNetwork::Unity ? asked != AdNetwork::Unity : asked != AdNetwork::AppLovin;
    if (!other)
        return;
    const bool unity = mid_walk_->net == SimNetwork::Unity;
    auto world = [&] { return unity ? unity_.is_ready() : applovin_.has_preloaded_interstitial(); };
    const bool was = world();
    // Both Unity placements change together because world_ready asks for "interstitial" by name
    // for the Server system and uses the default otherwise. The write goes to the live settings
    // only, so under a single source it lasts until they are next derived from own_.
    if (unity)
        unity_.settings.ready[std::string(SimUnityAds::default_placement)] = unity_.settings.ready["interstitial"]
            = mid_walk_->ready;
    else
        applovin_.set_interstitial_ready(mid_walk_->ready);
    mid_walk_.reset();
    // Recorded as part of the walk that just asked, so a reader can tell the change took place within one.
    queue_.record(TraceKind::Sdk, unity ? AdNetwork::Unity : AdNetwork::AppLovin, queue_.request_for(asked),
        "mid-walk", { { "format", "interstitial" }, { "was", was ? "ready" : "unready" },
                        { "now", world() ? "ready" : "unready" }, { "after", std::string(network_word(asked)) } });
}

Result<SimEvent> SimAds::parse_event(Words words)
{
    if (!words.empty() && words[0] == "applovin") {
        if (words.size() != 2)
            return Error { "expected: event applovin TEXT (one word; quote a text with spaces)" };
        return SimEvent { AppLovinEvent { words[1] } };
    }
    if (!words.empty() && words[0] == "chartboost") {
        // The network word is cut off, and SimChartboost judges the rest, so its error text
        // reaches the caller.
        PITSTOP_TRY(SimChartboost::check_event(words.subspan(1)));
        // The words are copied because the span only refers to storage that belongs to the caller.
        return SimEvent { ChartboostEventCall { { words.begin() + 1, words.end() } } };
    }
    return Error { "expected: event applovin TEXT or event chartboost EVENT ARG..." };
}

Result<void> SimAds::raise(const SimEvent& event)
{
    if (auto* applovin = std::get_if<AppLovinEvent>(&event)) {
        applovin_.send_raised(applovin->text);
        return {};
    }
    return chartboost_.raise_event(std::get<ChartboostEventCall>(event).words);
}

// Hands out plain pointers to members, so this object must outlive whatever uses the services.
void SimAds::provide(Services& services)
{
    services.admob = &admob_;
    services.unity = &unity_;
    services.applovin = &applovin_;
    services.chartboost = &chartboost_;
    services.games = &games_;
}

const SimCounters* SimAds::counters(std::string_view net) const
{
    if (net == "admob")
        return &admob_.counters();
    if (net == "unity")
        return &unity_.counters();
    if (net == "applovin")
        return &applovin_.counters();
    if (net == "chartboost")
        return &chartboost_.counters();
    if (net == "playgames")
        return &games_.counters();
    return nullptr;
}

// Reads the simulated networks' own state. No value means that the question cannot be answered,
// which is different from false.
std::optional<bool> SimAds::world_ready(AdNetwork network, std::string_view format, AdSystem system) const
{
    switch (network) {
    case AdNetwork::AdMob:
        // Interstitials are separate objects that may disagree, so they are asked one by one. The
        // other formats go by their latest load, so a banner counts as ready even while hidden.
        if (format == "interstitial")
            return admob_.interstitials_loaded();
        if (format == "banner" || format == "rewarded")
            return admob_.kind_state(format).state == "ready";
        return std::nullopt;
    case AdNetwork::Unity:
        // Unity is asked by placement: rewarded becomes "rewardedVideo", while video and banner
        // serve as placement names as they stand.
        if (format == "rewarded")
            return unity_.is_ready("rewardedVideo");
        if (format == "video" || format == "banner")
            return unity_.is_ready(format);
        if (format == "interstitial")
            return system == AdSystem::Server ? unity_.is_ready("interstitial") : unity_.is_ready();
        return std::nullopt;
    case AdNetwork::AppLovin:
        if (format == "interstitial")
            return applovin_.has_preloaded_interstitial();
        if (format == "rewarded")
            return applovin_.is_rewarded_interstitial_ready();
        return std::nullopt;
    // A network without a case of its own gives no answer, not false.
    default:
        return std::nullopt;
    }
}

// Empty for an unknown network and, with AdMob, also for a name that is not one of its counters.
std::optional<long long> SimAds::counter(std::string_view net, std::string_view name) const
{
    if (net == "admob")
        return admob_.counter(name);
    if (net == "unity")
        return unity_.counter(name);
    if (net == "applovin")
        return applovin_.counter(name);
    if (net == "chartboost")
        return chartboost_.counter(name);
    if (net == "playgames")
        return games_.counter(name);
    return std::nullopt;
}

}

#include <pitstop/platform/sim/SimAds.h>

#include <charconv>
#include <cmath>

namespace pitstop {

namespace {

using Words = std::span<const std::string>;

std::optional<double> parse_number(const std::string& word)
{
    double value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> parse_seconds(const std::string& word)
{
    auto value = parse_number(word);
    if (value && *value < 0)
        return std::nullopt;
    return value;
}

std::string usage(std::string_view form) { return "expected: sdk " + std::string(form); }

bool is_net(std::string_view word)
{
    return word == "admob" || word == "unity" || word == "applovin" || word == "chartboost";
}

}

SimAds::SimAds(std::function<double()> unscaled_now)
    : queue_(std::move(unscaled_now))
    , admob_(queue_)
    , unity_(queue_)
    , applovin_(queue_)
    , chartboost_(queue_)
    , games_(queue_)
{
}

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

void SimAds::join(RunSetup& setup)
{
    provide(setup.services);
    setup.hooks.push_back(this);
}

void SimAds::app_restarted()
{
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
    queue_.deliver(&engine.log());
}

std::optional<std::string> SimAds::check_sdk_command(Words words) { return sdk(nullptr, words); }
std::optional<std::string> SimAds::check_event_command(Words words) { return event(nullptr, words); }
std::optional<std::string> SimAds::sdk_command(Words words) { return sdk(this, words); }
std::optional<std::string> SimAds::event_command(Words words) { return event(this, words); }

std::optional<std::string> SimAds::sdk(SimAds* target, Words words)
{
    if (words.empty())
        return usage("NET ...");
    const std::string& net = words[0];
    if (!is_net(net))
        return "unknown ad network: " + net + " (admob, unity, applovin or chartboost)";

    // Unity placements and Chartboost locations are free names: "sdk unity latency ready" names a placement.
    const bool named_target = (net == "unity" && words.size() == 3 && (words[2] == "ready" || words[2] == "unready"))
        || (net == "chartboost" && words.size() == 3
            && (words[2] == "fill" || words[2] == "nofill" || words[2] == "cached"));

    if (!named_target && words.size() >= 2 && (words[1] == "latency" || words[1] == "show-time")) {
        std::optional<double> seconds = words.size() == 3 ? parse_seconds(words[2]) : std::nullopt;
        if (!seconds)
            return usage(net + " " + words[1] + " SECONDS (a number of seconds, 0 or more)");
        if (target) {
            const bool latency = words[1] == "latency";
            auto set = [&](auto& settings) { (latency ? settings.latency : settings.show_time) = *seconds; };
            if (net == "admob")
                set(target->admob_.settings);
            else if (net == "unity")
                set(target->unity_.settings);
            else if (net == "applovin")
                set(target->applovin_.settings);
            else
                set(target->chartboost_.settings);
        }
        return std::nullopt;
    }

    if (net == "admob") {
        if (words.size() >= 2 && words[1] == "reward") {
            std::optional<double> amount = words.size() == 4 ? parse_number(words[3]) : std::nullopt;
            if (!amount)
                return usage("admob reward TYPE AMOUNT");
            if (target) {
                target->admob_.settings.reward_type = words[2];
                target->admob_.settings.reward_amount = *amount;
            }
            return std::nullopt;
        }
        const bool kind_ok = words.size() >= 3
            && (words[1] == "banner" || words[1] == "interstitial" || words[1] == "rewarded");
        const bool fill = kind_ok && words[2] == "fill" && words.size() == 3;
        const bool nofill = kind_ok && words[2] == "nofill" && words.size() <= 4;
        if (!fill && !nofill)
            return usage("admob banner|interstitial|rewarded fill|nofill [TEXT], admob reward TYPE AMOUNT, "
                         "admob latency|show-time SECONDS");
        if (target) {
            auto& s = target->admob_.settings;
            SimLoadOutcome& outcome = words[1] == "banner" ? s.banner : words[1] == "interstitial" ? s.interstitial : s.rewarded;
            outcome.fill = fill;
            outcome.message = words.size() == 4 ? words[3] : "No fill";
        }
        return std::nullopt;
    }

    if (net == "unity") {
        if (named_target) {
            if (target)
                target->unity_.settings.ready[words[1]] = words[2] == "ready";
            return std::nullopt;
        }
        if (words.size() == 3 && words[1] == "result") {
            std::optional<UnityShowResult> result;
            if (words[2] == "finished")
                result = UnityShowResult::Finished;
            else if (words[2] == "skipped")
                result = UnityShowResult::Skipped;
            else if (words[2] == "failed")
                result = UnityShowResult::Failed;
            if (result) {
                if (target)
                    target->unity_.settings.result = *result;
                return std::nullopt;
            }
        }
        return usage("unity PLACEMENT ready|unready, unity result finished|skipped|failed, "
                     "unity latency|show-time SECONDS");
    }

    if (net == "applovin") {
        if (words.size() >= 2 && words[1] == "reward") {
            if (words.size() != 4 || !parse_number(words[2]))
                return usage("applovin reward AMOUNT CURRENCY");
            if (target) {
                target->applovin_.settings.reward_amount = words[2];
                target->applovin_.settings.reward_currency = words[3];
            }
            return std::nullopt;
        }
        if (words.size() == 3 && (words[1] == "interstitial" || words[1] == "rewarded")
            && (words[2] == "fill" || words[2] == "nofill")) {
            if (target)
                (words[1] == "interstitial" ? target->applovin_.settings.interstitial_fill
                                            : target->applovin_.settings.rewarded_fill)
                    = words[2] == "fill";
            return std::nullopt;
        }
        return usage("applovin interstitial|rewarded fill|nofill, applovin reward AMOUNT CURRENCY, "
                     "applovin latency|show-time SECONDS");
    }

    // chartboost
    if (!named_target)
        return usage("chartboost LOCATION fill|nofill|cached, chartboost latency|show-time SECONDS");
    if (target) {
        if (words[2] == "cached")
            target->chartboost_.put_in_cache(words[1]);
        else
            target->chartboost_.settings.fill[words[1]] = words[2] == "fill";
    }
    return std::nullopt;
}

std::optional<std::string> SimAds::event(SimAds* target, Words words)
{
    if (!words.empty() && words[0] == "applovin") {
        if (words.size() != 2)
            return "expected: event applovin TEXT (one word; quote a text with spaces)";
        if (target)
            target->applovin_.send_now(words[1]);
        return std::nullopt;
    }
    if (!words.empty() && words[0] == "chartboost")
        return target ? target->chartboost_.raise_event(words.subspan(1)) : SimChartboost::check_event(words.subspan(1));
    return "expected: event applovin TEXT or event chartboost EVENT ARG...";
}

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

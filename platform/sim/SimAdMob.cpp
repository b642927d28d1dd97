/*
 * Simulates ad loads and shows by posting closures to an event queue; when run, they write trace
 * entries and raise the handlers set on the ad object. Each ad object refers back to the SDK
 * object, which must outlive it, and keeps the number of the app run it was made in, which the
 * closures check before acting. Full-screen ads also keep the take-back count from their load and
 * read as loaded only while that count is unchanged. Loads may be asked for before initialize, but
 * they wait for it.
 */
#include <pitstop/platform/sim/SimAdMob.h>

#include <pitstop/base/Log.h>
#include <pitstop/platform/sim/SimEventQueue.h>

#include <array>

namespace pitstop {

namespace {

// Handlers are copied before the call: a handler may set a new one on its own object.
template<class F, class... Args>
void raise(const F& handler, Args&&... args)
{
    // An unset handler copies as an empty one, so its event is dropped.
    if (auto copy = handler)
        copy(std::forward<Args>(args)...);
}

}

// "banner.requested" -> "banner"
std::string format_of(std::string_view counter) { return std::string(counter.substr(0, counter.find('.'))); }

// The posted closure owns the ad through its shared pointer, so the object lives until the closure
// is gone even if the game lets go of it.
template<class Ad>
void SimAdMob::post_load(std::shared_ptr<Ad> ad, const char* counter, const SimLoadOutcome& outcome)
{
    counters_.add(counter);
    // A request on a dead object is still counted but leaves the kind's state alone.
    if (!ad->alive())
        return;
    // The part before the dot is the key: in "rewarded.requested" the dot is at index 8, so kind
    // is "rewarded".
    std::string kind(counter, std::string_view(counter).find('.'));
    kinds_[kind] = { "loading", "" };
    queue_.post(
        settings.latency,
        [this, ad = std::move(ad), outcome = outcome, kind, format = format_of(counter),
            request = queue_.request_for(AdNetwork::AdMob), held = held_]() mutable {
            // The app may have restarted, or the banner been destroyed, while the load waited.
            if (!ad->alive())
                return;
            // A load under way when its ads were taken back finds nothing.
            if (held != held_)
                outcome = SimLoadOutcome { false, "No fill" };
            // Banner has no held_ member, so this branch must be settled at compile time.
            if constexpr (!std::is_same_v<Ad, Banner>)
                ad->held_ = held_;
            // The kind's state and loaded_ are set before the handler is raised, so a handler that
            // shows the ad or loads again starts from a finished load.
            kinds_[kind] = outcome.fill ? KindState { "ready", "" } : KindState { "failed", outcome.message };
            ad->loaded_ = outcome.fill;
            if (outcome.fill) {
                queue_.record(TraceKind::Sdk, AdNetwork::AdMob, request, "loaded", { { "format", format } });
                raise(ad->events.loaded);
            } else {
                queue_.record(TraceKind::Sdk, AdNetwork::AdMob, request, "failed to load",
                    { { "format", format }, { "reason", outcome.message } });
                raise(ad->events.failed_to_load, outcome.message);
            }
        },
        [this] { return initialized_; });
}

class SimAdMob::Banner final : public AdMobBanner, public std::enable_shared_from_this<Banner> {
public:
    Banner(SimAdMob& sdk, std::string unit, AdMobAdSize size, AdMobAdPosition position)
        : sdk_(sdk), run_(sdk.run_), unit_(std::move(unit)), size_(size), position_(position)
    {
    }

    // Unlike the full-screen ads, a banner is also dead once destroyed, even within the same run.
    bool alive() const { return run_ == sdk_.run_ && !destroyed_; }

    void load(const AdMobRequest&) override
    {
        // The SDK keeps a loading banner alive until the load has reported.
        sdk_.post_load(shared_from_this(), "banner.requested", sdk_.settings.banner);
    }
    void show() override
    {
        sdk_.counters_.add("banner.shown");
        if (alive())
            hidden_ = false;
    }
    void hide() override
    {
        sdk_.counters_.add("banner.hidden");
        if (alive())
            hidden_ = true;
    }
    void destroy() override
    {
        sdk_.counters_.add("banner.destroyed");
        destroyed_ = true;
    }

    // A destroyed banner, or one from an earlier run, reports off screen even while loaded_ is
    // still true.
    BannerInfo info() const { return { unit_, size_, position_, alive() && loaded_ && !hidden_, destroyed_ }; }

private:
    friend class SimAdMob;
    SimAdMob& sdk_;
    std::uint64_t run_;
    std::string unit_;
    AdMobAdSize size_;
    AdMobAdPosition position_;
    bool loaded_ = false;
    // Starts false, so a banner is on screen as soon as it loads, without a show call; hiding it
    // before the load finishes keeps it off.
    bool hidden_ = false;
    bool destroyed_ = false;
};

// Good for one show per load: show clears loaded_, so another load must fill before the next show
// can succeed.
class SimAdMob::Interstitial final : public AdMobInterstitial, public std::enable_shared_from_this<Interstitial> {
public:
    explicit Interstitial(SimAdMob& sdk) : sdk_(sdk), run_(sdk.run_) {}

    bool alive() const { return run_ == sdk_.run_; }

    void load(const AdMobRequest&) override
    {
        sdk_.post_load(shared_from_this(), "interstitial.requested", sdk_.settings.interstitial);
    }
    // Comparing the two held_ counts lets a single take_back empty every loaded interstitial
    // without visiting them.
    bool is_loaded() const override { return alive() && sdk_.initialized_ && loaded_ && held_ == sdk_.held_; }
    void show() override
    {
        sdk_.counters_.add("interstitial.shown");
        // Read once and captured, so the later entries are recorded under the request that was
        // current at the show.
        const int request = sdk_.queue_.request_for(AdNetwork::AdMob);
        if (!is_loaded()) {
            sdk_.queue_.record(TraceKind::Sdk, AdNetwork::AdMob, request, "failed to show",
                { { "format", "interstitial" }, { "reason", "not loaded" } });
            return;
        }
        loaded_ = false;
        sdk_.kinds_["interstitial"] = { "shown", "" };
        auto self = shared_from_this();
        sdk_.queue_.post(0, [self, request] {
            if (!self->alive())
                return;
            self->sdk_.queue_.record(TraceKind::Sdk, AdNetwork::AdMob, request, "opened", { { "format", "interstitial" } });
            raise(self->events.opening);
        });
        // When show_time is 0 this carries the same delay as the opening above, and only the
        // posting order tells them apart.
        sdk_.queue_.post(sdk_.settings.show_time, [self, request] {
            if (!self->alive())
                return;
            self->sdk_.queue_.record(TraceKind::Sdk, AdNetwork::AdMob, request, "closed", { { "format", "interstitial" } });
            raise(self->events.closed);
        });
    }

private:
    friend class SimAdMob;
    SimAdMob& sdk_;
    std::uint64_t run_;
    bool loaded_ = false;
    std::uint64_t held_ = 0; // the SDK's holding when it loaded: a later take_back empties it
};

class SimAdMob::Rewarded final : public AdMobRewardedVideo, public std::enable_shared_from_this<Rewarded> {
public:
    explicit Rewarded(SimAdMob& sdk) : sdk_(sdk), run_(sdk.run_) {}

    bool alive() const { return run_ == sdk_.run_; }

    void load(const AdMobRequest&, std::string_view ad_unit_id) override
    {
        // The rewarded video is one object; its unit is named with each load.
        if (ad_unit_id != unit_) {
            // Recorded only when the unit differs from the last one, so repeated loads of one unit
            // add a single entry.
            unit_ = std::string(ad_unit_id);
            sdk_.queue_.record(TraceKind::Setup, AdNetwork::AdMob, 0, "ad unit", { { "format", "rewarded" }, { "unit id", unit_ } });
        }
        sdk_.post_load(shared_from_this(), "rewarded.requested", sdk_.settings.rewarded);
    }
    bool is_loaded() const override { return alive() && sdk_.initialized_ && loaded_ && held_ == sdk_.held_; }
    void show() override
    {
        sdk_.counters_.add("rewarded.shown");
        const int request = sdk_.queue_.request_for(AdNetwork::AdMob);
        if (!is_loaded()) {
            sdk_.queue_.record(TraceKind::Sdk, AdNetwork::AdMob, request, "failed to show",
                { { "format", "rewarded" }, { "reason", "not loaded" } });
            return;
        }
        loaded_ = false;
        sdk_.kinds_["rewarded"] = { "shown", "" };
        auto self = shared_from_this();
        sdk_.queue_.post(0, [self, request] {
            if (!self->alive())
                return;
            self->sdk_.queue_.record(TraceKind::Sdk, AdNetwork::AdMob, request, "opened", { { "format", "rewarded" } });
            raise(self->events.opening);
        });
        sdk_.queue_.post(0, [self] {
            if (self->alive())
                raise(self->events.started);
        });
        // Type and amount are copied at the show, so changing the reward settings while the video
        // plays does not change what is paid out. The reward is posted ahead of the close, which
        // has the same delay.
        sdk_.queue_.post(sdk_.settings.show_time,
            [self, request, type = sdk_.settings.reward_type, amount = sdk_.settings.reward_amount] {
                if (!self->alive())
                    return;
                self->sdk_.queue_.record(TraceKind::Sdk, AdNetwork::AdMob, request, "reward",
                    { { "format", "rewarded" }, { "type", type }, { "amount", format_number(amount) } });
                raise(self->events.rewarded, type, amount);
            });
        sdk_.queue_.post(sdk_.settings.show_time, [self, request] {
            if (!self->alive())
                return;
            self->sdk_.queue_.record(TraceKind::Sdk, AdNetwork::AdMob, request, "closed", { { "format", "rewarded" } });
            raise(self->events.closed);
        });
    }

private:
    friend class SimAdMob;
    SimAdMob& sdk_;
    std::uint64_t run_;
    bool loaded_ = false;
    std::uint64_t held_ = 0; // the SDK's holding when it loaded: a later take_back empties it
    std::string unit_;
};

SimAdMob::SimAdMob(SimEventQueue& queue) : queue_(queue) {}
SimAdMob::~SimAdMob() = default;

void SimAdMob::initialize(std::string_view app_id)
{
    counters_.add("init");
    app_id_ = std::string(app_id);
    // Loads asked for earlier can be delivered from now on, as their posted condition reads this
    // flag.
    initialized_ = true;
    queue_.record(TraceKind::Setup, AdNetwork::AdMob, 0, "initialised", { { "app id", app_id_ } });
}

std::shared_ptr<AdMobBanner> SimAdMob::create_banner(
    std::string_view ad_unit_id, AdMobAdSize size, AdMobAdPosition position)
{
    queue_.record(
        TraceKind::Setup, AdNetwork::AdMob, 0, "ad unit", { { "format", "banner" }, { "unit id", std::string(ad_unit_id) } });
    auto banner = std::make_shared<Banner>(*this, std::string(ad_unit_id), size, position);
    // Only a weak reference is kept, so last_banner answers nothing once nobody else holds the
    // banner.
    last_banner_ = banner;
    return banner;
}

std::shared_ptr<AdMobInterstitial> SimAdMob::create_interstitial(std::string_view ad_unit_id)
{
    queue_.record(TraceKind::Setup, AdNetwork::AdMob, 0, "ad unit",
        { { "format", "interstitial" }, { "unit id", std::string(ad_unit_id) } });
    auto interstitial = std::make_shared<Interstitial>(*this);
    // Dropping expired entries at each creation keeps the list from growing with every
    // interstitial ever made.
    std::erase_if(interstitials_, [](const auto& weak) { return weak.expired(); });
    interstitials_.push_back(interstitial);
    return interstitial;
}

std::optional<bool> SimAdMob::interstitials_loaded() const
{
    // With one ad loaded and one not, any is true and all is false, which gives nullopt. With no
    // live ad, any stays false and the answer is false, whatever all says.
    bool any = false, all = true;
    for (const auto& weak : interstitials_)
        if (auto interstitial = weak.lock(); interstitial && interstitial->alive()) {
            const bool loaded = interstitial->is_loaded();
            any = any || loaded;
            all = all && loaded;
        }
    if (any && !all)
        return std::nullopt;
    return any;
}

std::shared_ptr<AdMobRewardedVideo> SimAdMob::rewarded_video()
{
    // Made on first use, and again after a restart has reset the pointer, so the new object
    // carries the new run number.
    if (!rewarded_)
        rewarded_ = std::make_shared<Rewarded>(*this);
    return rewarded_;
}

std::optional<SimAdMob::BannerInfo> SimAdMob::last_banner() const
{
    if (auto banner = last_banner_.lock())
        return banner->info();
    return std::nullopt;
}

std::optional<long long> SimAdMob::counter(std::string_view name) const
{
    // A new counter has to be added to this list as well, or its name reads as unknown.
    static constexpr std::array<std::string_view, 9> known { "init", "banner.requested", "banner.shown",
        "banner.hidden", "banner.destroyed", "interstitial.requested", "interstitial.shown", "rewarded.requested",
        "rewarded.shown" };
    for (auto k : known)
        if (k == name)
            return counters_.get(name);
    return std::nullopt;
}

void SimAdMob::take_back()
{
    // Raising the count is enough to empty loaded full-screen ads and to turn pending loads,
    // banners included, into no fill. The loop only brings the reported states into line; failed
    // and shown ones stay.
    ++held_;
    for (auto& [kind, state] : kinds_)
        if (kind != "banner" && (state.state == "ready" || state.state == "loading"))
            state = { "not loaded", "" };
}

void SimAdMob::app_restarted()
{
    // Objects still held by the game keep the old number and so are all dead at once. Settings,
    // counters and the take-back count carry over to the new run.
    ++run_;
    initialized_ = false;
    app_id_.clear();
    last_banner_.reset();
    rewarded_.reset();
    kinds_.clear();
}

SimAdMob::KindState SimAdMob::kind_state(std::string_view kind) const
{
    auto it = kinds_.find(kind);
    return it == kinds_.end() ? KindState { "not loaded", "" } : it->second;
}

}

/*
 * Turns trace events, stored text and placed components into plain values that rule models can
 * compare. Lookups answer nullopt or an empty text when the value is absent or malformed, so a
 * model can tell "not known" from a real value. Two classes keep state between events: one holds
 * the last settings seen of a component type, the other the span of trace orders a scenario's call
 * covered.
 */
#include <pitstop/simulation/RuleModel.h>

#include <pitstop/base/Base64.h>
#include <pitstop/base/JsonText.h>
#include <pitstop/base/StrictNumber.h>
#include <pitstop/engine/Component.h>
#include <pitstop/engine/Engine.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/services/PrefStore.h>

#include <algorithm>
#include <array>

namespace pitstop {

std::string trace_arg(const TraceEvent& e, std::string_view name)
{
    for (const auto& [key, value] : e.args)
        if (key == name)
            return value;
    return {};
}

std::optional<std::int64_t> trace_number(const TraceEvent& e, std::string_view name)
{
    for (const auto& [key, value] : e.args)
        if (key == name) {
            // The first argument of that name decides: if its text is not a whole number, a later
            // one of the same name is not tried.
            auto n = parse_whole<std::int64_t>(value);
            if (!n)
                return std::nullopt;
            return *n;
        }
    return std::nullopt;
}

std::optional<std::vector<int>> stored_int_array(const PrefStore& store, std::string_view key)
{
    auto value = store.get(key);
    const auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
    if (!text)
        return std::nullopt;
    auto bytes = base64_decode(*text);
    // A valid length is 1 + 4n bytes, so a lone tag byte gives an empty list, not nullopt.
    if (!bytes || bytes->empty() || (*bytes)[0] != 1 || (bytes->size() - 1) % 4 != 0)
        return std::nullopt;
    std::vector<int> values;
    for (std::size_t i = 1; i + 4 <= bytes->size(); i += 4) {
        std::uint32_t v = 0;
        // Goes from the highest byte down: 44, 1, 0, 0 builds 1 * 256 + 44 = 300.
        for (int b = 3; b >= 0; --b)
            v = (v << 8) | (*bytes)[i + std::size_t(b)];
        values.push_back(static_cast<int>(static_cast<std::int32_t>(v)));
    }
    return values;
}

std::optional<nlohmann::json> scene_setting(const Engine& engine, std::string_view type, std::string_view field)
{
    std::optional<nlohmann::json> found;
    engine.visit_placed([&](GameObject& o) {
        if (found)
            return;
        for (auto& c : o.components())
            if (!c->removed() && c->type_name() == type) {
                if (const auto* info = c->type().field(field))
                    found = info->get(*c);
                // Ends this object's visit only; if the component had no such field, later objects
                // are still tried.
                return;
            }
    });
    return found;
}

void SceneSettings::look(const Engine& engine)
{
    // The first field stands for the whole type: when it cannot be read, the settings seen earlier
    // stay. The field list must not be empty.
    if (!scene_setting(engine, type_, fields_.front()))
        return;
    nlohmann::json seen = nlohmann::json::object();
    for (const auto& field : fields_)
        if (auto value = scene_setting(engine, type_, field))
            seen[field] = std::move(*value);
    seen_ = std::move(seen);
}

std::optional<nlohmann::json> SceneSettings::get(std::string_view field) const
{
    if (!seen_ || !seen_->contains(field))
        return std::nullopt;
    return (*seen_)[std::string(field)];
}

void ScenarioCalls::on_event(const TraceEvent& e)
{
    if (e.kind != TraceKind::Run || e.name != "command")
        return;
    // UINT64_MAX marks a call still running. With a call at order 10 and the next command at 25,
    // records 11 to 24 count as made by it, until another call replaces the span.
    if (to_ == UINT64_MAX)
        to_ = e.at.order; // the call ended where the next command starts
    if (trace_arg(e, "text").starts_with("call ")) {
        from_ = e.at.order;
        to_ = UINT64_MAX;
    }
}

std::string json_text(std::string_view text)
{
    // The default error handler would throw on bytes that are not UTF-8.
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<const TraceStep*> questions(const AdRequest& r)
{
    // The pointers refer into the request's own steps, so they must not outlive it.
    std::vector<const TraceStep*> asked;
    for (const auto& s : r.steps)
        if (s.question.ends_with('?'))
            asked.push_back(&s);
    return asked;
}

bool reached_placement_rules(const AdRequest& r)
{
    // Works by exclusion: a reason not listed here counts as having reached the rules, so a new
    // early ending has to be added.
    static constexpr std::array<std::string_view, 7> before_the_rules { "offline", "probe failed", "probe busy",
        "scene left", "shown again", "not set up", "app quit" };
    return r.shown_by || std::find(before_the_rules.begin(), before_the_rules.end(), r.why_none) == before_the_rules.end();
}

std::vector<std::int64_t> whole_numbers(const nlohmann::json& list)
{
    std::vector<std::int64_t> out;
    if (list.is_array())
        for (const auto& v : list) {
            // Each entry keeps its place: [3, "x", 5] gives 3, 0, 5.
            std::int64_t n = 0;
            (void)json_whole(v, n); // 0 for what is not a whole number
            out.push_back(n);
        }
    return out;
}

std::string list_text(const std::vector<int>& values)
{
    std::string s;
    for (int v : values)
        s += (s.empty() ? "" : " ") + std::to_string(v);
    return "[" + s + "]";
}

}

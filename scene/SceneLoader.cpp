/*
 * Turns a game folder into live engine objects: open reads the scene list and the assets into a
 * Shared block, and build reads one listed scene and hands its text to build_text. There a Build
 * works in two passes, first creating objects and components, then setting members, so a reference
 * may point to an object that comes later in the document. Errors of both passes are collected,
 * and one is enough to remove what was made. Otherwise templates are registered with recipes that
 * repeat the two passes for each copy, and the roots are placed last.
 */
#include <pitstop/scene/SceneLoader.h>

#include <pitstop/scene/ServerTemplate.h>

#include <pitstop/base/JsonText.h>
#include <pitstop/base/NearestName.h>
#include <pitstop/base/ReadFile.h>
#include <pitstop/base/pictures/PictureDecoder.h>

#include <pitstop/engine/Registry.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace pitstop {

namespace fs = std::filesystem;

namespace {

// Deeper trees than this are a mistake in the file, not a scene; the limit keeps the builder's stack safe.
constexpr int max_depth = 200;
// A load reports this many of its errors; the rest are counted.
constexpr std::size_t max_errors = 20;


std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string did_you_mean(const std::string& word, const std::vector<std::string>& names)
{
    auto near = nearest_name(word, names);
    return near ? "; did you mean " + in_quotes(*near) + "?" : std::string();
}

// Visits an object before its children. Removed children are skipped with their subtrees, but the
// start object is visited without that test.
void walk(GameObject& o, const std::function<void(GameObject&)>& visit, int depth = 0)
{
    visit(o);
    if (depth > max_depth)
        return;
    for (auto* c : o.children())
        if (!c->removed())
            walk(*c, visit, depth + 1);
}

}

// Everything one opened folder provides. Template recipes share ownership of it, so copies made
// after another open still find the pictures, clips and server address their scene was built with.
// The transparent comparators let the maps be searched with a string_view without making a string.
struct SceneLoader::Shared {
    fs::path folder;
    std::vector<std::string> scenes;
    std::map<std::string, PictureRef, std::less<>> pictures;
    std::map<std::string, AudioClipRef, std::less<>> clips;
    std::string server = "http://127.0.0.1";

    std::string expand(std::string_view text) const { return expand_server_template(text, server); }
};

namespace {

// One component of the document and the object it went on, for setting its members once everything exists.
struct Pending {
    // Points into the parsed document, which must therefore stay alive and unchanged until
    // set_members has run.
    const Json* json;
    Component* component;
    GameObject* object;
};

// Builds one document (a scene, or one template copy) and resolves its references.
class Build : public LoadContext {
public:
    Build(Engine& engine, const SceneLoader::Shared& shared, std::string file)
        : engine_(engine), shared_(shared), file_(std::move(file))
    {
    }

    std::vector<GameObject*> roots;
    std::map<std::string, ObjectRef, std::less<>> templates;
    GameObject* own_root = nullptr; // a template copy under construction: paths from its name reach into it

    std::string where(const GameObject* o) const { return file_ + ": object " + o->path(); }

    // Makes the object and its subtree, unplaced, with components but no settings yet. What is wrong is
    // reported and left out, and the rest is still made, so one load names every mistake it can.
    void create(const Json& j, GameObject* parent, const std::string& parent_path, GameObject*& made, int depth = 0)
    {
        // Stays null only when no object was made. A bad component or child leaves it set, so
        // success has to be read from failed(), not from this pointer.
        made = nullptr;
        std::string at = parent_path.empty() ? std::string("(unnamed)") : parent_path + "/(unnamed)";
        if (!j.is_object())
            return report(file_ + ": " + (parent ? "a child of " + parent_path : std::string("an object")) + " is not a JSON object");
        if (!j.contains("name"))
            return report(file_ + ": object " + at + ": member name: required");
        const auto& name = j["name"];
        if (!name.is_string() || name.get_ref<const std::string&>().empty())
            return report(file_ + ": object " + at + ": member name: expected a non-empty string");
        std::string path = parent_path.empty() ? name.get<std::string>() : parent_path + "/" + name.get<std::string>();
        // Roots have depth 0, so an object at depth 200 is still built, while one at 201 is
        // reported and left out with its subtree.
        if (depth > max_depth)
            return report(file_ + ": object " + path + ": objects nested deeper than " + std::to_string(max_depth));
        auto here = file_ + ": object " + path + ": ";
        // One flag for each checked member, so one of the wrong type is skipped below while the
        // others still apply: with "active": 1 the error is reported and the children are made all
        // the same.
        bool active_ok = true, children_ok = true, components_ok = true;
        for (auto& [key, value] : j.items()) {
            if (key == "name")
                continue;
            if (key == "active") {
                if (!value.is_boolean()) {
                    report(here + "member active: expected true or false");
                    active_ok = false;
                }
            } else if (key == "children" || key == "components") {
                if (!value.is_array()) {
                    report(here + "member " + key + ": expected an array");
                    (key == "children" ? children_ok : components_ok) = false;
                }
            } else {
                report(here + "member " + key + ": not a member of an object (name, active, children, components)"
                    + did_you_mean(key, { "name", "active", "children", "components" }));
            }
        }
        auto& object = engine_.new_object(name.get<std::string>(), parent);
        made = &object;
        if (active_ok && j.contains("active"))
            object.set_active(j["active"].get<bool>());
        if (components_ok && j.contains("components")) {
            int index = 0;
            for (const auto& c : j["components"]) {
                ++index;
                auto what = here + "component " + std::to_string(index) + ": ";
                if (!c.is_object()) {
                    report(what + "not a JSON object");
                    continue;
                }
                if (!c.contains("type") || !c["type"].is_string()) {
                    report(what + "member type: required, the component's type name");
                    continue;
                }
                const auto& type = c["type"].get_ref<const std::string&>();
                auto* added = object.add_component(type);
                if (!added) {
                    report(here + "member type: unknown component type " + in_quotes(type) + did_you_mean(type, type_names()));
                    continue;
                }
                // Only the component is added here; its settings wait in pending_, because a value
                // may name an object that has not been created yet.
                pending_.push_back(Pending { &c, added, &object });
            }
        }
        if (children_ok && j.contains("children"))
            for (const auto& child : j["children"]) {
                GameObject* made_child = nullptr;
                create(child, &object, path, made_child, depth + 1);
            }
    }

    // Sets every member of every component made so far, reporting each one that does not fit.
    void set_members()
    {
        for (auto& p : pending_) {
            for (auto& item : p.json->items()) {
                const std::string& key = item.key();
                const auto& value = item.value();
                if (key == "type")
                    continue;
                auto fail = [&](const std::string& message) { report(where(p.object) + ": member " + key + ": " + message); };
                const auto& type = p.component->type();
                const auto* field = type.field(key);
                if (!field) {
                    std::vector<std::string> names;
                    for (const auto& f : type.fields)
                        if (f.set)
                            names.push_back(f.name);
                    fail("no such field of " + p.component->type_name() + did_you_mean(key, names));
                } else if (!field->set) {
                    fail("the field of " + p.component->type_name() + " is read-only");
                } else {
                    Result<void> taken;
                    // An exception from a setter becomes an ordinary error, so the message gets
                    // the object's path and the member's name, and the remaining members are still
                    // tried.
                    try {
                        taken = field->set(*p.component, value, *this);
                    } catch (const std::exception& e) {
                        taken = Error { e.what() };
                    }
                    if (!taken)
                        fail(taken.error());
                }
            }
        }
    }

    // Everything reported, the first at most `max_errors` of them, one a line.
    void report(std::string error)
    {
        // With 25 errors the first 20 are kept and errors() ends with "(and 5 more error(s))".
        if (errors_.size() < max_errors)
            errors_.push_back(std::move(error));
        else
            ++left_out_;
    }
    bool failed() const { return !errors_.empty(); }
    // Call this only when failed() is true; front() of an empty vector is undefined.
    const std::string& first_error() const { return errors_.front(); }
    std::string errors() const
    {
        std::string all;
        for (const auto& e : errors_)
            all += (all.empty() ? "" : "\n") + e;
        if (left_out_)
            all += "\n(and " + std::to_string(left_out_) + " more error(s))";
        return all;
    }

    // Resolves a reference by its first segment, trying the copy under construction, this
    // document's roots, the engine's roots and then the templates. This order makes a path inside
    // a copied template reach the copy rather than the template of the same name. For
    // Canvas/Panel/Coins, Canvas must equal a root's name, and Panel/Coins is left to find_child.
    GameObject* find_object(std::string_view path) override
    {
        auto slash = path.find('/');
        auto first = path.substr(0, slash);
        auto rest = slash == std::string_view::npos ? std::string_view {} : path.substr(slash + 1);
        auto descend = [&](GameObject* root) -> GameObject* {
            if (!root || root->removed() || root->name() != first)
                return nullptr;
            return rest.empty() ? root : root->find_child(rest);
        };
        if (auto* o = descend(own_root))
            return o;
        for (auto* r : roots)
            if (auto* o = descend(r))
                return o;
        for (auto* r : engine_.roots())
            if (auto* o = descend(r))
                return o;
        if (auto it = templates.find(first); it != templates.end())
            if (auto* o = descend(it->second.get()))
                return o;
        if (slash != std::string_view::npos)
            return nullptr;
        // A plain name: the one object of that name anywhere.
        GameObject* found = nullptr;
        // Counts instead of stopping at the first hit, so an ambiguous name resolves to nothing:
        // two objects called Icon give a count of 2 and a null result.
        int count = 0;
        auto visit = [&](GameObject& o) {
            if (o.name() == path) {
                found = &o;
                ++count;
            }
        };
        // Objects under construction are not placed yet, so they are walked here, apart from the
        // engine's placed ones.
        if (own_root)
            walk(*own_root, visit);
        for (auto* r : roots)
            walk(*r, visit);
        engine_.visit_placed(visit);
        return count == 1 ? found : nullptr;
    }

    PictureRef picture(std::string_view asset) override
    {
        auto it = shared_.pictures.find(asset);
        return it == shared_.pictures.end() ? nullptr : it->second;
    }

    AudioClipRef clip(std::string_view asset) override
    {
        auto it = shared_.clips.find(asset);
        return it == shared_.clips.end() ? nullptr : it->second;
    }

    std::string expand(std::string_view text) override { return shared_.expand(text); }

private:
    Engine& engine_;
    const SceneLoader::Shared& shared_;
    std::vector<std::string> type_names() const
    {
        std::vector<std::string> names;
        for (const auto* t : engine_.registry().all())
            names.push_back(t->name);
        return names;
    }

    std::string file_;
    std::vector<Pending> pending_;
    std::vector<std::string> errors_;
    std::size_t left_out_ = 0;
};

void remove_all(Engine& engine, const Build& build)
{
    for (auto* r : build.roots)
        engine.remove(*r);
    for (auto& [_, t] : build.templates)
        if (auto* o = t.get())
            engine.remove(*o);
}

}

namespace {

// An empty name passes here; open refuses it beforehand. The cast matters where char is signed:
// the non-ASCII bytes of a UTF-8 name would be negative and count as below 0x20.
bool plain_scene_name(const std::string& name)
{
    if (name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(),
        [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}

}

SceneLoader::SceneLoader() : shared_(std::make_shared<Shared>()) {}

const fs::path& SceneLoader::folder() const { return shared_->folder; }
const std::vector<std::string>& SceneLoader::scenes() const { return shared_->scenes; }
// Changes the current block in place, so recipes that already hold it expand with the new address
// too.
void SceneLoader::set_server(std::string base_url) { shared_->server = std::move(base_url); }

// Reads into a fresh block and swaps it in as the last step, so a returned error leaves the folder
// opened before, with its scenes and assets, in use. The server address is carried over, since it
// does not come from the folder.
Result<void> SceneLoader::open(const fs::path& folder)
{
    auto fresh = std::make_shared<Shared>();
    fresh->folder = folder;
    fresh->server = shared_->server;
    auto list_file = (folder / "scenes.json").string();
    auto text = read_file(folder / "scenes.json", max_text_file_bytes);
    if (!text)
        return Error { text.error() };
    auto parsed = parse_json_text(*text);
    if (!parsed)
        return Error { list_file + ": not valid JSON: " + parsed.error() };
    Json list = std::move(*parsed);
    if (!list.is_object() || !list.contains("scenes") || !list["scenes"].is_array())
        return Error { list_file + ": expected {\"scenes\": [\"Name\", ...]}" };
    for (const auto& s : list["scenes"]) {
        if (!s.is_string() || s.get_ref<const std::string&>().empty())
            return Error { list_file + ": member scenes: expected scene names" };
        // A scene name becomes a file name under scenes/: anything that could lead out of that folder (or
        // name no file in it) is refused before any scene is read.
        if (!plain_scene_name(s.get_ref<const std::string&>()))
            return Error { list_file + ": member scenes: " + in_quotes(s.get<std::string>())
                + " is not a plain scene name" };
        fresh->scenes.push_back(s.get<std::string>());
    }
    std::error_code ec;
    auto assets = folder / "assets";
    if (fs::is_directory(assets, ec)) {
        std::vector<fs::path> files;
        for (auto it = fs::recursive_directory_iterator(assets, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file(ec) && it->path().filename().string().rfind('.', 0) != 0)
                files.push_back(it->path());
        if (ec)
            return Error { assets.string() + ": cannot be listed: " + ec.message() };
        // Directory order is unspecified; sorting makes the same file be the one reported when two
        // share a name.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            // An asset is known by its file name without folder or extension, so a/logo.png and
            // b/logo.jpg clash. Pictures and clips have separate maps, so logo.png and logo.wav
            // can exist side by side.
            auto name = file.stem().string();
            auto ext = lower(file.extension().string());
            if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
                auto bytes = read_file(file);
                if (!bytes)
                    return Error { bytes.error() };
                auto picture = decode_picture(
                    { reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size() });
                if (!picture)
                    return Error { file.string() + ": not a PNG or JPEG picture (or too large)" };
                picture->asset = name;
                picture->downloaded = false;
                if (!fresh->pictures.emplace(name, std::make_shared<const Picture>(std::move(*picture))).second)
                    return Error { file.string() + ": another picture asset is named " + in_quotes(name) };
            } else {
                // A file without one of the picture extensions becomes a clip, known by its name;
                // its contents are not read.
                if (!fresh->clips.emplace(name, std::make_shared<const AudioClip>(AudioClip { name, 0 })).second)
                    return Error { file.string() + ": another audio asset is named " + in_quotes(name) };
            }
        }
    }
    shared_ = std::move(fresh);
    return {};
}

// Only a name from the opened list is accepted, so it has passed plain_scene_name before it is
// joined into a path.
Result<void> SceneLoader::build(Engine& engine, const std::string& name)
{
    auto& scenes = shared_->scenes;
    auto list_file = (shared_->folder / "scenes.json").string();
    if (std::find(scenes.begin(), scenes.end(), name) == scenes.end())
        return Error { list_file + ": no scene " + in_quotes(name) };
    auto path = shared_->folder / "scenes" / (name + ".json");
    auto text = read_file(path, max_text_file_bytes);
    if (!text)
        return Error { text.error() };
    return build_text(engine, path.string(), *text);
}

Result<void> SceneLoader::build_text(Engine& engine, const std::string& file, std::string_view text)
{
    auto parsed = parse_json_text(text);
    if (!parsed)
        return Error { file + ": not valid JSON: " + parsed.error() };
    Json doc = std::move(*parsed);
    if (!doc.is_object())
        return Error { file + ": expected {\"objects\": [...], \"templates\": [...]}" };
    // The document's shape is checked before anything is created, so these returns have nothing to
    // remove.
    for (auto& [key, value] : doc.items()) {
        if (key != "objects" && key != "templates")
            return Error { file + ": member " + key + ": not a member of a scene (objects, templates)" };
        if (!value.is_array())
            return Error { file + ": member " + key + ": expected an array" };
    }
    // A second owner beside shared_: it keeps the block alive while build refers to it and is what
    // the recipes capture.
    auto shared = shared_;
    Build build(engine, *shared, file);
    // Keeps the copies' recipes independent of this document's lifetime.
    auto template_docs = std::make_shared<std::vector<Json>>();
    if (doc.contains("objects"))
        for (const auto& j : doc["objects"]) {
            GameObject* made = nullptr;
            build.create(j, nullptr, "", made);
            if (made)
                build.roots.push_back(made);
        }
    std::vector<GameObject*> template_roots;
    if (doc.contains("templates"))
        for (const auto& j : doc["templates"]) {
            GameObject* made = nullptr;
            build.create(j, nullptr, "", made);
            if (!made)
                continue;
            if (!build.templates.emplace(made->name(), ObjectRef(made)).second) {
                build.report(file + ": object " + made->name() + ": another template has this name");
                engine.remove(*made);
                continue;
            }
            // template_roots and template_docs grow together, because index i must mean the same
            // template in both; a template that was refused is added to neither.
            template_roots.push_back(made);
            template_docs->push_back(j);
        }
    // Objects and templates have all been created by now, so members can refer to them whatever
    // their order in the document.
    build.set_members();
    if (build.failed()) {
        remove_all(engine, build);
        return Error { build.errors() };
    }

    // Every template's copies resolve references against the live scene and the scene's templates.
    auto templates = std::make_shared<std::map<std::string, ObjectRef, std::less<>>>(build.templates);
    for (std::size_t i = 0; i < template_roots.size(); ++i) {
        // The recipe can run after this function has returned, so it captures shared owners and
        // plain values, and nothing that refers to build or doc.
        auto recipe = [shared, templates, template_docs, i, file](Engine& e) -> GameObject* {
            Build copy(e, *shared, file);
            copy.templates = *templates;
            GameObject* root = nullptr;
            copy.create((*template_docs)[i], nullptr, "", root);
            // Has to be set between create and set_members: references are resolved while members
            // are set, and a path that starts with the template's name must find this copy.
            copy.own_root = root;
            copy.set_members();
            // Unlike a scene, a copy with errors is not taken back: the first error is logged and
            // the object is returned as far as it was set up, or null if it could not be made at
            // all.
            if (copy.failed())
                e.log().error("Cannot copy " + (root ? root->name() : std::string("a template")) + ": " + copy.first_error());
            return root;
        };
        engine.make_template(*template_roots[i], std::move(recipe));
    }
    // Placing comes last, so the scene's objects enter with their members set and the templates
    // registered.
    for (auto* r : build.roots)
        if (!r->removed())
            engine.place(*r);
    return {};
}

// The builder keeps a pointer to this loader, so the loader must stay at its address and outlive
// the engine's use of it. Each build reads the folder open at that moment, while the scene list is
// handed over only here; call install again after another open.
void SceneLoader::install(Engine& engine)
{
    engine.set_scene_list(shared_->scenes);
    engine.set_scene_builder([this](Engine& e, const std::string& name) { return build(e, name); });
}

}

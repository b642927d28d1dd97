/*
 * Renders live objects as indented text and explains a path that leads nowhere. object_tree prints
 * the subtree at a path, or the roots one after another, through the recursive write, which puts
 * the descriptions of an object's components on its line. missing_object_hint follows a path down
 * until a name fails and builds its message from the names at that level. Roots, children and
 * components marked as removed are skipped.
 */
#include <pitstop/scene/ObjectTree.h>

#include <pitstop/base/NearestName.h>
#include <pitstop/engine/ui/Image.h>
#include <pitstop/engine/ui/RawImage.h>
#include <pitstop/engine/ui/SpriteRenderer.h>
#include <pitstop/engine/ui/Text.h>

#include <vector>

namespace pitstop {

namespace {

// A tree deeper than the scene loader builds is cut here rather than walked without end.
constexpr int max_depth = 210;

std::string picture_name(const PictureRef& picture)
{
    return !picture ? "none" : picture->downloaded ? "downloaded" : picture->asset;
}

// Escapes quotes, backslashes and newlines, so a text stays on its object's one line and its end
// is clear: a"b is shown as "a\"b".
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

// Only the kinds tested here show content; another component is given by its type name alone.
std::string describe(const Component& c)
{
    std::string out = c.type_name();
    if (auto* text = dynamic_cast<const Text*>(&c))
        out += " " + quoted(text->text);
    else if (auto* image = dynamic_cast<const Image*>(&c))
        out += " " + picture_name(image->sprite);
    else if (auto* raw = dynamic_cast<const RawImage*>(&c))
        out += " " + picture_name(raw->texture);
    else if (auto* sprite = dynamic_cast<const SpriteRenderer*>(&c))
        out += " " + picture_name(sprite->sprite);
    if (!c.enabled())
        out += " (disabled)";
    return out;
}

void write(const GameObject& o, int depth, std::string& out)
{
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + o.name();
    if (!o.active_self())
        out += " (inactive)";
    else if (!o.active_in_hierarchy())
        out += " (inactive in hierarchy)";
    std::string components;
    for (const auto& c : o.components())
        if (!c->removed())
            components += (components.empty() ? "" : ", ") + describe(*c);
    if (!components.empty())
        out += "  [" + components + "]";
    out += '\n';
    // The object at the limit is still printed; only its children are left out.
    if (depth >= max_depth)
        return;
    for (auto* child : o.children())
        if (!child->removed())
            write(*child, depth + 1, out);
}

std::vector<std::string> names_of(const std::vector<GameObject*>& objects)
{
    std::vector<std::string> names;
    for (auto* o : objects)
        if (!o->removed())
            names.push_back(o->name());
    return names;
}

// A long list is cut: the hint is a pointer, `dump` shows everything.
std::string joined(const std::vector<std::string>& names)
{
    // With 23 names, 20 are listed, followed by "and 3 more".
    constexpr std::size_t shown = 20;
    std::string out;
    for (std::size_t i = 0; i < names.size() && i < shown; ++i)
        out += (out.empty() ? "" : ", ") + names[i];
    if (names.size() > shown)
        out += " and " + std::to_string(names.size() - shown) + " more";
    return out;
}

}

std::optional<std::string> object_tree(const Engine& engine, std::string_view path)
{
    std::string out;
    // An empty path gives text even when there are no objects; nullopt is kept for a path that
    // finds nothing.
    if (path.empty()) {
        for (auto* root : engine.roots())
            if (!root->removed())
                write(*root, 0, out);
        return out.empty() ? std::string("(no objects)\n") : out;
    }
    auto* o = engine.find(path);
    if (!o)
        return std::nullopt;
    write(*o, 0, out);
    return out;
}

std::string missing_object_hint(const Engine& engine, std::string_view path)
{
    // Walks down the path as far as it names objects.
    std::vector<GameObject*> level = engine.roots();
    std::string found; // the deepest path that exists
    std::string_view rest = path;
    std::string missing;
    while (true) {
        auto slash = rest.find('/');
        auto name = rest.substr(0, slash);
        GameObject* next = nullptr;
        for (auto* o : level)
            if (!o->removed() && o->name() == name) {
                next = o;
                break;
            }
        // For Canvas/Coin the first round finds Canvas and moves to its children; the second has
        // no slash left, so Coin becomes the missing name. The last segment ends the walk whether
        // or not it matched, since the path is expected to name nothing.
        if (!next || slash == std::string_view::npos) {
            missing = std::string(name);
            break;
        }
        found += (found.empty() ? "" : "/") + std::string(name);
        level = next->children();
        rest = rest.substr(slash + 1);
    }
    auto names = names_of(level);
    std::string hint = found.empty() ? (names.empty() ? "there are no objects" : "the roots are " + joined(names))
                                     : (names.empty() ? found + " has no children" : found + " has " + joined(names));
    // The suggestion repeats the part that was found, so it is a full path: Canvas/Coins rather
    // than Coins.
    if (auto near = nearest_name(missing, names))
        hint += "; did you mean " + (found.empty() ? "" : found + "/") + *near + "?";
    return hint;
}

}

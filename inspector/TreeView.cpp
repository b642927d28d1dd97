/*
 * Walks the live object tree from the scene's roots and turns it into nested JSON, one entry per
 * object with its components, fields and children. The tree carries only a hash of each picture,
 * and picture_at finds the picture itself by object path. Both use the same rule for which picture
 * an object shows, so the id in the tree matches the picture fetched while the object is
 * unchanged.
 */
#include <pitstop/inspector/TreeView.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/engine/ui/Button.h>
#include <pitstop/engine/ui/Image.h>
#include <pitstop/engine/ui/RawImage.h>
#include <pitstop/engine/ui/SpriteRenderer.h>
#include <pitstop/engine/ui/Text.h>

#include <cstdio>

namespace pitstop {

namespace {

using nlohmann::json;

// A name for a picture's pixels, so the page asks again only when they change, and no address of the
// process is shown to a page (FNV-1a over the size and the pixels).
std::string picture_id(const Picture& picture)
{
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&](std::uint8_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
    // The size is mixed in first, byte by byte, so a 2x8 and a 4x4 picture with equal pixels still
    // get different ids.
    for (int value : { picture.width, picture.height })
        for (int shift = 0; shift < 32; shift += 8)
            mix(static_cast<std::uint8_t>(static_cast<unsigned>(value) >> shift));
    for (auto byte : picture.rgba)
        mix(byte);
    // Sixteen hex digits and the terminator; the zero padding keeps ids the same length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The first component found decides, in this order, even if its picture is null; later kinds are
// not tried.
PictureRef shown_picture(const GameObject& object)
{
    if (auto* image = object.get_component<Image>())
        return image->sprite;
    if (auto* raw = object.get_component<RawImage>())
        return raw->texture;
    if (auto* sprite = object.get_component<SpriteRenderer>())
        return sprite->sprite;
    return nullptr;
}

json object_json(const GameObject& object)
{
    json o { { "name", object.name() }, { "path", object.path() }, { "active", object.active_in_hierarchy() },
        { "self", object.active_self() } };
    json components = json::array();
    for (const auto& component : object.components()) {
        if (component->removed())
            continue;
        json fields = json::object();
        // Fields come from the component's type description, so a newly described field appears
        // here without a change.
        for (const auto& field : component->type().fields)
            fields[field.name] = field.get(*component);
        components.push_back({ { "type", component->type_name() }, { "enabled", component->enabled() },
            { "fields", std::move(fields) } });
    }
    o["components"] = std::move(components);
    if (auto* text = object.get_component<Text>(); text && !text->removed())
        o["text"] = text->text;
    // The id is hashed from all the pixels on every call, so large pictures add to the cost of
    // each refresh.
    if (auto picture = shown_picture(object))
        o["picture"] = { { "asset", picture->asset }, { "downloaded", picture->downloaded },
            { "width", picture->width }, { "height", picture->height },
            { "id", picture_id(*picture) } };
    if (auto* button = object.get_component<Button>(); button && !button->removed())
        o["button"] = { { "pressable", button->active_and_enabled() } };
    json children = json::array();
    // Skipping a removed child leaves out its whole subtree, as the recursion never enters it.
    for (const auto* child : object.children())
        if (!child->removed())
            children.push_back(object_json(*child));
    o["children"] = std::move(children);
    return o;
}

}

json tree_json(const Engine& engine)
{
    json objects = json::array();
    for (const auto* root : engine.roots())
        if (!root->removed())
            objects.push_back(object_json(*root));
    return { { "scene", engine.active_scene_name() }, { "objects", std::move(objects) } };
}

PictureRef picture_at(const Engine& engine, std::string_view path)
{
    const auto* object = engine.find(path);
    // An unknown path and an object without a picture both give null.
    return object ? shown_picture(*object) : nullptr;
}

}

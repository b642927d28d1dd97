/*
 * Scales lengths between the 1280 x 720 layout and the current screen, each axis on its own, and
 * switches lists of objects or colliders on or off.
 */
#include <pitstop/shell/AppController_GT.h>

#include <pitstop/engine/ui/Collider2D.h>
#include <pitstop/engine/Engine.h>

namespace pitstop {

// Layout to pixels: 640 on a 1920-wide screen gives 50 percent, then 0.5, then 960.
float AppController_GT::getMWidth(const Engine& engine, float pWidth)
{
    float v = pWidth * 100.0f;
    v = v / 1280.0f;
    v = v / 100.0f;
    return v * static_cast<float>(engine.screen_width());
}

float AppController_GT::getMHeight(const Engine& engine, float pHeight)
{
    float v = pHeight * 100.0f;
    v = v / 720.0f;
    v = v / 100.0f;
    return v * static_cast<float>(engine.screen_height());
}

// The inverse of getMWidth: 960 pixels on a 1920-wide screen gives 640. The screen width is the
// divisor, so it must not be zero.
float AppController_GT::getRWidth(const Engine& engine, float pWidth)
{
    float v = pWidth * 100.0f;
    v = v / static_cast<float>(engine.screen_width());
    v = v / 100.0f;
    return v * 1280.0f;
}

float AppController_GT::getRHeight(const Engine& engine, float pHeight)
{
    float v = pHeight * 100.0f;
    v = v / static_cast<float>(engine.screen_height());
    v = v / 100.0f;
    return v * 720.0f;
}

// Despite the name, the flag is the new active state: true switches the objects on. References
// that resolve to nothing are skipped silently.
void AppController_GT::ButtonsOff(std::span<const ObjectRef> offButton, bool trueOrFalse)
{
    for (auto& ref : offButton)
        if (auto* o = ref.get())
            o->set_active(trueOrFalse);
}

void AppController_GT::CollidersOff(Engine& engine, std::span<const ObjectRef> offCollider, bool trueOrFalse)
{
    for (auto& ref : offCollider) {
        auto* o = ref.get();
        // A missing object and a missing collider both end as null here; the message below tells
        // them apart.
        auto* collider = o ? o->get_component<Collider2D>() : nullptr;
        if (!collider) {
            engine.log().error("AppController_GT.CollidersOff: " + (o ? o->path() : std::string("a removed object"))
                + " has no Collider2D");
            continue;
        }
        collider->set_enabled(trueOrFalse);
    }
}

}

#pragma once
// Screen-size conversions between the 1280 x 720 reference layout and the device's pixels, and bulk
// switches of objects and their 2D colliders. All conversions are in 32-bit floats, step by step.

#include <pitstop/engine/Ref.h>
#include <pitstop/engine/Forward.h>

#include <span>

namespace pitstop {

struct AppController_GT {
    static float getMWidth(const Engine& engine, float pWidth);
    static float getMHeight(const Engine& engine, float pHeight);
    static float getRWidth(const Engine& engine, float pWidth);
    static float getRHeight(const Engine& engine, float pHeight);
    static void ButtonsOff(std::span<const ObjectRef> offButton, bool trueOrFalse);
    // An object without a 2D collider is reported and skipped.
    static void CollidersOff(Engine& engine, std::span<const ObjectRef> offCollider, bool trueOrFalse);
};

}

#pragma once
// A sprite drawn in the world.

#include <pitstop/engine/Component.h>
#include <pitstop/base/Picture.h>

namespace pitstop {

class Registry;

class SpriteRenderer : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    PictureRef sprite;
};

}

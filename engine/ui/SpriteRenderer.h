#pragma once
// A sprite drawn in the world.

#include <pitstop/engine/Component.h>
#include <pitstop/base/Picture.h>
#include <pitstop/engine/Forward.h>

namespace pitstop {

class SpriteRenderer : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    PictureRef sprite;
};

}

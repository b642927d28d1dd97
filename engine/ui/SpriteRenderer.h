#pragma once
// A sprite drawn in the world.

#include <pitstop/engine/Component.h>
#include <pitstop/base/Picture.h>

namespace pitstop {

class SpriteRenderer : public Component {
public:
    PictureRef sprite;
};

}

#pragma once
// A sprite drawn in the world.

#include "platform/Component.h"
#include "platform/Picture.h"

namespace pitstop {

class SpriteRenderer : public Component {
public:
    PictureRef sprite;
};

}

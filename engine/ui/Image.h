#pragma once
// A UI picture showing a sprite (an asset, or a picture decoded from downloaded bytes).

#include <pitstop/engine/Component.h>
#include <pitstop/base/Picture.h>
#include <pitstop/engine/Forward.h>

namespace pitstop {

class Image : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    PictureRef sprite;
};

}

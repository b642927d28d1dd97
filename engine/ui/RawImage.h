#pragma once
// A UI picture showing a texture; the promotions put downloaded pictures here.

#include <pitstop/engine/Component.h>
#include <pitstop/base/Picture.h>
#include <pitstop/engine/Forward.h>

namespace pitstop {

class RawImage : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    PictureRef texture;
};

}

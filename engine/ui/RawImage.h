#pragma once
// A UI picture showing a texture; the promotions put downloaded pictures here.

#include <pitstop/engine/Component.h>
#include <pitstop/base/Picture.h>

namespace pitstop {

class RawImage : public Component {
public:
    PictureRef texture;
};

}

#pragma once
// A UI picture showing a sprite (an asset, or a picture decoded from downloaded bytes).

#include <pitstop/engine/Component.h>
#include <pitstop/base/Picture.h>

namespace pitstop {

class Image : public Component {
public:
    PictureRef sprite;
};

}

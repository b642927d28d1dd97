#pragma once
// A UI picture showing a sprite (an asset, or a picture decoded from downloaded bytes).

#include "platform/Component.h"
#include "platform/Picture.h"

namespace pitstop {

class Image : public Component {
public:
    PictureRef sprite;
};

}

#pragma once
// A UI picture showing a texture; the promotions put downloaded pictures here.

#include "platform/Component.h"
#include "platform/Picture.h"

namespace pitstop {

class RawImage : public Component {
public:
    PictureRef texture;
};

}

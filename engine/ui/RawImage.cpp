/*
 * Lets scene files name a RawImage and set its texture.
 */
#include <pitstop/engine/ui/RawImage.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void RawImage::register_type(Registry& r)
{
    TypeBuilder<RawImage>(r, "RawImage").field("texture", &RawImage::texture);
}

}

/*
 * Lets scene files name an Image and set its sprite.
 */
#include <pitstop/engine/ui/Image.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void Image::register_type(Registry& r)
{
    TypeBuilder<Image>(r, "Image").field("sprite", &Image::sprite);
}

}

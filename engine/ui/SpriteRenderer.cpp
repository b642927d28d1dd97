/*
 * Registers the sprite renderer with its sprite as the one field.
 */
#include <pitstop/engine/ui/SpriteRenderer.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void SpriteRenderer::register_type(Registry& r)
{
    TypeBuilder<SpriteRenderer>(r, "SpriteRenderer").field("sprite", &SpriteRenderer::sprite);
}

}

#pragma once
// Registers the engine's own component kinds (text, image, raw image, button, slider, sprite renderer,
// audio source, 2D collider), as scene files and scenarios name them.
// Each class registers itself (its register_type); this calls each of the folder's classes.

#include <pitstop/engine/Registry.h>
#include <pitstop/engine/ui/AudioSource.h>
#include <pitstop/engine/ui/Button.h>
#include <pitstop/engine/ui/Collider2D.h>
#include <pitstop/engine/ui/Image.h>
#include <pitstop/engine/ui/RawImage.h>
#include <pitstop/engine/ui/Slider.h>
#include <pitstop/engine/ui/SpriteRenderer.h>
#include <pitstop/engine/ui/Text.h>

namespace pitstop {

inline void register_engine_components(Registry& r)
{
    Text::register_type(r);
    Image::register_type(r);
    RawImage::register_type(r);
    SpriteRenderer::register_type(r);
    Slider::register_type(r);
    Collider2D::register_type(r);
    AudioSource::register_type(r);
    Button::register_type(r);
}

}

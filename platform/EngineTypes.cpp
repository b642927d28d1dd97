// The engine's own component kinds, as scene files and scenarios name them.

#include "platform/AudioSource.h"
#include "platform/Button.h"
#include "platform/Collider2D.h"
#include "platform/Image.h"
#include "platform/RawImage.h"
#include "platform/Registry.h"
#include "platform/Slider.h"
#include "platform/SpriteRenderer.h"
#include "platform/Text.h"

namespace pitstop {

// Describes each built-in component kind to the registry: a text name for the type, then names
// bound to its member variables and methods as fields, states and operations. The strings are what
// scene files and scenarios use, so changing one breaks those that mention it, while a C++ member
// can be renamed freely if its string stays.
void register_engine_types(Registry& r)
{
    TypeBuilder<Text>(r, "Text").field("text", &Text::text);
    TypeBuilder<Image>(r, "Image").field("sprite", &Image::sprite);
    TypeBuilder<RawImage>(r, "RawImage").field("texture", &RawImage::texture);
    TypeBuilder<SpriteRenderer>(r, "SpriteRenderer").field("sprite", &SpriteRenderer::sprite);
    TypeBuilder<Slider>(r, "Slider").field("value", &Slider::value);
    // No fields are listed, as the class adds none of its own to Component.
    TypeBuilder<Collider2D>(r, "Collider2D");
    TypeBuilder<AudioSource>(r, "AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .state("plays", &AudioSource::plays)
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop);
    TypeBuilder<Button>(r, "Button")
        .field("onClick", &Button::onClick)
        .field("interactable", &Button::interactable)
        .state("presses", &Button::presses)
        .op("Press", &Button::press);
}

}

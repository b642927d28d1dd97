/*
 * Registers the eight component kinds in one function, with the same names, fields, state and
 * operations that the classes' own register_type functions give them. A member changed in one
 * place has to be changed in the other to keep the two registrations alike.
 */
#include <pitstop/engine/ui/EngineTypes.h>

#include <pitstop/engine/ui/AudioSource.h>
#include <pitstop/engine/ui/Button.h>
#include <pitstop/engine/ui/Collider2D.h>
#include <pitstop/engine/ui/Image.h>
#include <pitstop/engine/ui/RawImage.h>
#include <pitstop/engine/Registry.h>
#include <pitstop/engine/ui/Slider.h>
#include <pitstop/engine/ui/SpriteRenderer.h>
#include <pitstop/engine/ui/Text.h>

namespace pitstop {

void register_engine_types(Registry& r)
{
    TypeBuilder<Text>(r, "Text").field("text", &Text::text);
    TypeBuilder<Image>(r, "Image").field("sprite", &Image::sprite);
    TypeBuilder<RawImage>(r, "RawImage").field("texture", &RawImage::texture);
    TypeBuilder<SpriteRenderer>(r, "SpriteRenderer").field("sprite", &SpriteRenderer::sprite);
    TypeBuilder<Slider>(r, "Slider").field("value", &Slider::value);
    TypeBuilder<Collider2D>(r, "Collider2D");
    // Play and Stop take no argument; play_one_shot, which needs a clip, is not offered as an
    // operation.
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

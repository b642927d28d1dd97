/*
 * Turns the engine's scene into a printed list, and typed input back into button presses. mirror()
 * reads a fresh Screen and keeps it in shown_ only when it differs, so shown_ holds the list last
 * printed. press() resolves a number against that list, then looks the button up in the live
 * scene.
 */
#include "ConsoleUi.h"

#include <pitstop/base/StrictNumber.h>
#include <pitstop/engine/GameObject.h>
#include <pitstop/engine/ui/Button.h>
#include <pitstop/engine/ui/Text.h>

namespace host {

using namespace pitstop;

namespace {

bool visible(const GameObject& object, const Component& c)
{
    return object.active_in_hierarchy() && c.enabled() && !c.removed();
}

Button* button_at(Engine& engine, const std::string& path)
{
    auto* object = engine.find(path);
    if (!object)
        return nullptr;
    // Applies the same tests as read(), because a listed button may have been hidden, disabled or
    // removed since.
    for (auto& c : object->components())
        if (auto* button = dynamic_cast<Button*>(c.get()); button && visible(*object, *button) && button->interactable)
            return button;
    return nullptr;
}

}

ConsoleUi::Screen ConsoleUi::read(Engine& engine)
{
    Screen screen;
    screen.scene = engine.active_scene_name();
    engine.visit_placed([&](GameObject& object) {
        for (auto& c : object.components()) {
            if (!visible(object, *c))
                continue;
            if (auto* text = dynamic_cast<Text*>(c.get()); text && !text->text.empty())
                screen.texts.push_back(object.path() + ": " + text->text);
            else if (auto* button = dynamic_cast<Button*>(c.get()); button && button->interactable)
                screen.buttons.push_back(object.path());
        }
    });
    return screen;
}

void ConsoleUi::mirror(Engine& engine)
{
    Screen screen = read(engine);
    // The frame number is not part of Screen, so a new frame alone prints nothing.
    if (screen == shown_)
        return;
    shown_ = std::move(screen);
    out_ << "---- frame " << engine.frame_count() << ", scene " << shown_.scene << "\n";
    for (const auto& text : shown_.texts)
        out_ << "  " << text << "\n";
    for (std::size_t i = 0; i < shown_.buttons.size(); ++i)
        out_ << "  [" << i + 1 << "] " << shown_.buttons[i] << "\n";
    out_.flush();
}

bool ConsoleUi::press(Engine& engine, const std::string& which)
{
    std::string path = which;
    // Digits alone mean a list number: with three buttons shown, "3" gives index 2, while "0" and
    // "4" are refused.
    if (!which.empty() && which.find_first_not_of("0123456789") == std::string::npos) {
        auto n = pitstop::parse_whole<std::size_t>(which, 1, shown_.buttons.size());
        if (!n)
            return false;
        path = shown_.buttons[*n - 1];
    }
    auto* button = button_at(engine, path);
    if (!button)
        return false;
    out_ << "host: press " << path << "\n";
    button->press();
    return true;
}

}

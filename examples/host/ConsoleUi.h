#pragma once
// The host's own UI: a console mirror of what the game shows. After each frame it lists the loaded scene,
// the visible texts and the buttons that can be pressed, numbered, and prints the list when it changed.
// A press by number or by object path reaches the game's Button, as a tap on the screen would.

#include <pitstop/engine/Engine.h>

#include <ostream>
#include <string>
#include <vector>

namespace host {

class ConsoleUi {
public:
    explicit ConsoleUi(std::ostream& out) : out_(out) {}

    // Reads the scene after a frame and prints it when it differs from the last one shown.
    void mirror(pitstop::Engine& engine);
    // "3" presses the third listed button, "Canvas/MainMenuPanel/Store" the button of that object; false
    // when there is no such button to press.
    bool press(pitstop::Engine& engine, const std::string& which);

private:
    struct Screen {
        std::string scene;
        std::vector<std::string> texts;   // "path: text"
        std::vector<std::string> buttons; // object paths, in the order shown
        bool operator==(const Screen&) const = default;
    };
    static Screen read(pitstop::Engine& engine);

    std::ostream& out_;
    Screen shown_;
};

}

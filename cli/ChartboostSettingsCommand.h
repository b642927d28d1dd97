#pragma once
// `pitstop chartboost-settings SCENE_FILE SETTINGS_FILE`: the authoring-time hook of AdsIds_GT, run by the
// studio's build: takes the Chartboost app id and signature that the scene's AdsIds_GT sets and writes them
// into the project's Chartboost settings file (other members of that file are kept).

#include <iosfwd>
#include <span>
#include <string>

namespace pitstop {

int run_chartboost_settings_command(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}

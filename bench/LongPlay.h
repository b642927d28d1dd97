#pragma once
// What the long-session benchmarks share: the minute of play they repeat over game-hours.

namespace pitstop::bench {

// One cycle: a restart to the main menu, a race with a pause and a finish, the store with a watched video,
// a minute of game time in all. A press that finds its button hidden is no matter.
inline const char* const long_play_cycle[] = {
    "restart", "load StartUp", "frames 2", "wait 4", "press Canvas/MainMenuPanel/Selection", "wait 1.5",
    "press Canvas/SelectionPanel/Race", "frames 2", "press Canvas/Hud/Pause", "wait 1.5", "press Canvas/PausePanel/Back",
    "wait 20", "press Canvas/Hud/Finish", "wait 2", "press Canvas/SuccessPanel/MainMenu", "frames 2",
    "press Canvas/MainMenuPanel/Store", "frames 2", "press Canvas/GunStore/FreeCoins",
    "press Canvas/WatchVideoScreen/VideoStore/Tier0/Watch", "wait 1", "press Canvas/WatchVideoScreen/VideoStore/Cancel",
    "wait 25",
};

}

#pragma once
// How often an explored session does each kind of thing: relative weights of the player's and the world's
// moves, overridable in a small settings file of `NAME WEIGHT` lines (`#` starts a comment).
//
//   auto weights = read_explore_weights("explore.txt"); // "explore.txt:3: unknown weight "pres""
//   if (!weights) fail(weights.error());

#include <pitstop/base/Result.h>

#include <filesystem>

namespace pitstop {

struct ExploreWeights {
    // The player.
    int press = 60;   // a visible, enabled button
    int wait = 25;    // a wait of up to `longest_wait` seconds
    int restart = 2;  // the app is killed and started again
    // The world.
    int network = 8;  // an ad network's fill, readiness, latency, show time or show result changes
    int approval = 1; // an AppLovin approval arrives late or a second time
    int documents = 3; // a document or picture answers differently (errors, cuts, stalls, other versions)
    int reach = 2;    // reachability changes
    int ping = 1;     // ping answers or is lost
    int remote = 1;   // a remote setting changes (odd values included)
    int store = 1;    // the preference store refuses the next write batch or two
    int mid_walk = 2; // a network's interstitial arrives or expires between two questions of one walk
    int callbacks = 2; // a network's show callbacks come late, twice or out of order (or as usual again)
    // A good answer of the ad configuration, the catalogue descriptor, the house promotion document or the
    // promoted games' link document is one made with odd values, against 100 for its usual forms.
    int odd_documents = 25;
    // A good answer of a picture is one of its well-formed but odd forms (a JPEG, one pixel, a palette, grey,
    // interlaced, 16-bit channels, a header beyond the decoder's limits, a page that is no picture), against
    // 100 for its usual file.
    int odd_pictures = 25;
    double longest_wait = 10;
};

Result<ExploreWeights> read_explore_weights(const std::filesystem::path& file);

}

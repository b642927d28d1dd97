/*
 * Appends each address to a public list in call order, duplicates included.
 */
#include <pitstop/platform/sim/RecordingUrlOpener.h>

namespace pitstop {

void RecordingUrlOpener::open(std::string_view url)
{
    opened.emplace_back(url);
}

}

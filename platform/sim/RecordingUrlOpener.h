#pragma once
// Opens nothing: records every address handed to it, as given (the empty address included), for the
// scenario's `expect opened`.

#include <pitstop/services/UrlOpener.h>

#include <string>
#include <vector>

namespace pitstop {

class RecordingUrlOpener : public UrlOpener {
public:
    void open(std::string_view url) override;

    std::vector<std::string> opened;
};

}

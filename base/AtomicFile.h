#pragma once
// The one way a file is replaced: whole, or not at all, even across a kill or a power cut.
//
//   if (auto written = write_file_atomically("settings.json", text); !written)
//       log.error(written.error()); // "cannot write settings.json.tmp-4242: No space left on device"
//
// The bytes go to a temporary file beside the target, which is flushed to the device and then renamed over
// the target; the folder is flushed after, so the rename holds too. A failure removes the temporary and
// leaves the old file as it was.

#include <pitstop/base/Result.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace pitstop {

struct AtomicWriteOptions {
    // The new file's permissions, exactly (the umask does not apply); default: 0644 less the umask.
    std::optional<mode_t> mode;
    // Where the bytes go first, in the target's folder; default: TARGET.tmp-PID.
    std::filesystem::path temporary;
    // Off for files nobody keeps (a throwaway folder): still whole or not at all against a kill of the
    // process, but not against a power cut, and no flush to the device.
    bool sync = true;
};

Result<void> write_file_atomically(const std::filesystem::path& file, std::string_view bytes,
    const AtomicWriteOptions& options = {});

}

// The power-loss suite: plays seeded sessions of the bundled game with the store on a recording VFS, then,
// for write points drawn at random, rebuilds what the device would hold had the power failed there (every
// write not yet synced dropped; in the second mode the write under way torn, its first half new and the rest
// old), opens that store and checks it against the journal of acknowledged batches:
//   - it opens and is sound (corrupt otherwise),
//   - it holds exactly the state of some prefix of the acknowledged batches, the batch under way whole or
//     absent (a half batch otherwise),
//   - that prefix reaches every batch synced against power loss that was acknowledged before the cut (lost
//     otherwise: its writes count as lost).
// The next session starts from one of the rebuilt devices, or from the end of the last one (a clean quit).
// Then sessions on a failing disk: a stretch of writes and syncs fails (full, or an I/O error) and the disk
// heals; the store must log it once, never be corrupt, and hold every acknowledged batch and the refused
// ones before them, which it kept in memory and saved once the disk worked again.
// Ends with: power-loss suite: K cuts, W writes checked, L lost, C corrupt, H half batches
//
// usage: pitstop-power-loss GAME_DIR [--cuts N] [--seed S] [--ignore-syncs]
//   --ignore-syncs: the disk claims to sync and does not; the suite must then report losses (its self-test).

#include <pitstop/platform/desktop/SqlitePrefStore.h>
#include <pitstop/scenario/ScenarioRunner.h>
#include <pitstop/tools/vfs/RecordingVfs.h>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using namespace pitstop;

namespace {

using State = std::map<std::string, PrefValue>;
using Image = std::map<std::string, std::string>; // file name in the folder -> its bytes

struct Batch {
    std::vector<PrefWrite> writes;
    bool synced = false;
    std::uint64_t begun = 0; // journal length once its begin line was written
    std::optional<std::uint64_t> acked;
};

std::optional<PrefValue> parse_value(const nlohmann::json& kind, const nlohmann::json& value)
{
    if (kind == "int")
        return PrefValue(value.get<std::int32_t>());
    if (kind == "float")
        return value.is_null() ? PrefValue(std::numeric_limits<float>::quiet_NaN()) : PrefValue(value.get<float>());
    if (kind == "string")
        return PrefValue(value.get<std::string>());
    return std::nullopt;
}

std::vector<Batch> read_journal(const fs::path& file)
{
    std::vector<Batch> batches;
    std::map<std::int64_t, std::size_t> by_number;
    std::ifstream in(file, std::ios::binary);
    std::uint64_t offset = 0;
    for (std::string line; std::getline(in, line);) {
        offset += line.size() + 1;
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object())
            continue;
        if (j.contains("begin")) {
            Batch b;
            b.synced = j.value("synced", false);
            b.begun = offset;
            for (const auto& w : j["writes"])
                b.writes.push_back({ w[0].get<std::string>(), parse_value(w[1], w[2]) });
            by_number[j["begin"].get<std::int64_t>()] = batches.size();
            batches.push_back(std::move(b));
        } else if (j.contains("ack")) {
            if (auto it = by_number.find(j["ack"].get<std::int64_t>()); it != by_number.end())
                batches[it->second].acked = offset;
        }
    }
    return batches;
}

void apply(State& state, const Batch& batch)
{
    for (const auto& w : batch.writes) {
        if (w.value)
            state.insert_or_assign(w.key, *w.value);
        else
            state.erase(w.key);
    }
}

bool same(const State& a, const State& b)
{
    if (a.size() != b.size())
        return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || ia->second.index() != ib->second.index())
            return false;
        if (auto* fa = std::get_if<float>(&ia->second)) {
            float fb = std::get<float>(ib->second);
            if (!(*fa == fb || (std::isnan(*fa) && std::isnan(fb))))
                return false;
        } else if (ia->second != ib->second) {
            return false;
        }
    }
    return true;
}

void write_image(const fs::path& folder, const Image& image)
{
    for (const char* suffix : { "", "-wal", "-shm", "-journal" })
        fs::remove(folder / (std::string("prefs.sqlite") + suffix));
    for (const auto& [name, bytes] : image) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
}

// The store in `folder`, opened as the game opens it; nullopt when it does not open.
std::optional<State> open_state(const fs::path& folder, std::string& error)
{
    auto store = SqlitePrefStore::open((folder / "prefs.sqlite").string(), error);
    if (!store)
        return std::nullopt;
    State state;
    for (auto& e : store->entries())
        state.emplace(std::move(e.key), std::move(e.value));
    return state;
}

// What the device holds of each file: the bytes as of its last sync, and the changes since.
struct Disk {
    struct File {
        std::string durable;
        std::string cached; // what the OS shows: durable with the changes since applied
        bool exists = false;
    };
    std::map<std::string, File> files;

    static void write_into(std::string& bytes, std::int64_t offset, std::string_view data)
    {
        auto end = std::size_t(offset) + data.size();
        if (bytes.size() < end)
            bytes.resize(end, '\0');
        std::copy(data.begin(), data.end(), bytes.begin() + offset);
    }

    void play(const VfsOp& op)
    {
        auto& f = files[op.file];
        switch (op.kind) {
        case VfsOp::Kind::Write:
            f.exists = true;
            write_into(f.cached, op.offset, op.data);
            break;
        case VfsOp::Kind::Truncate:
            f.cached.resize(std::size_t(op.offset), '\0');
            break;
        case VfsOp::Kind::Sync:
            f.durable = f.cached;
            break;
        case VfsOp::Kind::Delete:
            files.erase(op.file);
            break;
        }
    }

    // The power fails as `cut` (a write) begins: nothing unsynced survives, or, torn, the file being written
    // keeps its unsynced changes and the first half of this write.
    Image after_cut(const VfsOp& cut, bool torn) const
    {
        Image image;
        for (const auto& [path, f] : files) {
            if (!f.exists)
                continue;
            auto name = fs::path(path).filename().string();
            if (name.ends_with("-shm"))
                continue;
            if (torn && path == cut.file) {
                std::string bytes = f.cached;
                write_into(bytes, cut.offset, std::string_view(cut.data).substr(0, cut.data.size() / 2));
                image[name] = std::move(bytes);
            } else {
                image[name] = f.durable;
            }
        }
        return image;
    }
};

Image read_folder(const fs::path& folder)
{
    Image image;
    for (const char* suffix : { "", "-wal", "-journal" }) {
        auto name = std::string("prefs.sqlite") + suffix;
        std::ifstream in(folder / name, std::ios::binary);
        if (in)
            image[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return image;
}

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: pitstop-power-loss GAME_DIR [--cuts N] [--seed S] [--ignore-syncs]\n";
        return 2;
    }
    fs::path game = argv[1];
    int target = 1000;
    unsigned seed = 1;
    bool ignore_syncs = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--cuts" && i + 1 < argc)
            target = std::stoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc)
            seed = unsigned(std::stoul(argv[++i]));
        else if (a == "--ignore-syncs")
            ignore_syncs = true;
        else {
            std::cerr << "pitstop-power-loss: unknown argument " << a << "\n";
            return 2;
        }
    }
    std::mt19937 rng(seed);
    auto work = fs::temp_directory_path() / ("pitstop-power-" + std::to_string(::getpid()));
    auto device_dir = work / "device";
    auto check_dir = work / "check";
    fs::create_directories(device_dir);
    fs::create_directories(check_dir);
    auto journal = work / "journal";

    RecordingVfs vfs;
    vfs.set_ignore_syncs(ignore_syncs);
    vfs.set_mark([&] {
        struct stat info;
        return ::stat(journal.c_str(), &info) == 0 ? std::uint64_t(info.st_size) : 0;
    });

    Image image; // the device at the start of the next session
    State start; // what its store holds
    long cuts = 0, checked = 0, lost = 0, corrupt = 0, half = 0;
    const int cuts_per_session = 24;

    // One run of the demo on `image` through the VFS: its log, and the VFS's record of it.
    auto play = [&](std::vector<VfsOp>& ops) {
        write_image(device_dir, image);
        fs::remove(journal);
        RunnerOptions options;
        options.game = game;
        options.data_dir = device_dir;
        options.journal = journal;
        std::vector<std::string> files { (game / "demo.scn").string() };
        vfs.take_ops();
        vfs.set_default(true);
        std::ostringstream out;
        run_scenario_files(files, options, out, out);
        vfs.set_default(false);
        ops = vfs.take_ops();
        return out.str();
    };

    for (int session = 0; cuts < target; ++session) {
        std::vector<VfsOp> ops;
        play(ops);
        auto batches = read_journal(journal);

        std::vector<std::size_t> writes;
        for (std::size_t i = 0; i < ops.size(); ++i)
            if (ops[i].kind == VfsOp::Kind::Write)
                writes.push_back(i);
        std::shuffle(writes.begin(), writes.end(), rng);
        writes.resize(std::min<std::size_t>(writes.size(), cuts_per_session));
        std::sort(writes.begin(), writes.end());

        Disk dev;
        for (const auto& [name, bytes] : image) {
            auto& f = dev.files[(device_dir / name).string()];
            f.durable = f.cached = bytes;
            f.exists = true;
        }
        std::size_t played = 0;
        std::optional<Image> last_cut;
        State last_state = start;
        for (auto at : writes) {
            while (played < at)
                dev.play(ops[played++]);
            const auto& cut = ops[at];
            bool torn = rng() % 2 == 1;
            auto after = dev.after_cut(cut, torn);
            ++cuts;

            // The states the journal allows: each prefix of the batches acknowledged before the cut, and the
            // one under way with it.
            std::vector<State> allowed { start };
            std::vector<std::size_t> writes_in { 0 };
            std::size_t must_reach = 0;
            for (std::size_t i = 0; i < batches.size(); ++i) {
                const auto& b = batches[i];
                if (b.begun > cut.mark)
                    break;
                bool acked = b.acked && *b.acked <= cut.mark;
                bool refused = !acked && i + 1 < batches.size() && batches[i + 1].begun <= cut.mark;
                if (refused)
                    continue; // the store said no: nothing of it may be there
                State next = allowed.back();
                apply(next, b);
                allowed.push_back(std::move(next));
                writes_in.push_back(writes_in.back() + b.writes.size());
                if (!acked)
                    break; // under way at the cut: whole or absent
                checked += long(b.writes.size());
                if (b.synced)
                    must_reach = allowed.size() - 1;
            }

            write_image(check_dir, after);
            std::string error;
            auto state = open_state(check_dir, error);
            if (!state) {
                ++corrupt;
                std::cerr << "cut " << cuts << " (session " << session << ", op " << at << (torn ? ", torn" : "")
                          << "): the store does not open: " << error << "\n";
                continue;
            }
            std::optional<std::size_t> match;
            for (std::size_t j = allowed.size(); j-- > 0;)
                if (same(*state, allowed[j])) {
                    match = j;
                    break;
                }
            if (!match) {
                ++half;
                std::cerr << "cut " << cuts << " (session " << session << ", op " << at
                          << "): the store holds no prefix of the acknowledged batches\n";
            } else if (*match < must_reach) {
                lost += long(writes_in[must_reach] - writes_in[*match]);
                std::cerr << "cut " << cuts << " (session " << session << ", op " << at << (torn ? ", torn" : "")
                          << "): batches up to " << must_reach << " were synced, the store holds " << *match << "\n";
            }
            last_cut = read_folder(check_dir);
            last_state = *state;
        }
        while (played < ops.size())
            dev.play(ops[played++]);

        // Every third session starts from a clean quit, the others from the last power cut.
        if (last_cut && session % 3 != 2) {
            image = *last_cut;
            start = last_state;
        } else {
            image = read_folder(device_dir);
            std::string error;
            write_image(check_dir, image);
            auto state = open_state(check_dir, error);
            if (!state) {
                ++corrupt;
                std::cerr << "session " << session << ": the store does not open after a clean quit: " << error << "\n";
                break;
            }
            start = *state;
        }
    }
    // Failing disks: for a stretch of writes and syncs the disk is full or fails, then it works again. The
    // game goes on; the file says why once; it is never corrupt; and once the disk works, what was kept in
    // memory is saved with the next write, so after the session the file holds every batch up to the last
    // acknowledged one, the refused ones among them.
    long disk_sessions = 0, healed = 0, kept = 0, disk_lost = 0, disk_corrupt = 0, extra_lines = 0;
    for (int session = 0; session < 40; ++session) {
        int code = session % 2 ? SQLITE_IOERR_WRITE : SQLITE_FULL;
        vfs.fail_window(10 + rng() % 60, 1 + rng() % 30, code);
        std::vector<VfsOp> ops;
        auto log = play(ops);
        vfs.fail_window(0, 0, 0);
        ++disk_sessions;

        auto count = [&](std::string_view text) {
            long n = 0;
            for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
                ++n;
            return n;
        };
        auto batches = read_journal(journal);
        // The prefixes the file may hold: from the last acknowledged batch on (a refused batch whose commit
        // reached the file before its sync failed may be there too: the game went on with it).
        std::vector<State> allowed { start };
        if (count(" cannot be used (") == 0) { // otherwise the file was left as it was, the game in memory
            State running = start;
            std::size_t from = 0;
            for (const auto& b : batches) {
                apply(running, b);
                allowed.push_back(running);
                if (b.acked)
                    from = allowed.size() - 1;
                else
                    ++kept;
            }
            allowed.erase(allowed.begin(), allowed.begin() + long(from));
            healed += count("can be written again") > 0;
            bool refused = std::any_of(batches.begin(), batches.end(), [](const Batch& b) { return !b.acked; });
            // One line says why the store cannot be written; a disk still failing when the program ends adds
            // the one report of what is lost with it.
            if (count("; changes are kept in memory until it can be written again") != (refused ? 1 : 0)
                || count(" kept in memory are lost when the program ends") > 1)
                ++extra_lines;
        }
        image = read_folder(device_dir);
        write_image(check_dir, image);
        std::string error;
        auto state = open_state(check_dir, error);
        if (!state) {
            ++disk_corrupt;
            std::cerr << "failing disk, session " << session << ": the store does not open: " << error << "\n";
            image.clear();
            start.clear();
            continue;
        }
        if (std::none_of(allowed.begin(), allowed.end(), [&](const State& a) { return same(*state, a); })) {
            ++disk_lost;
            std::cerr << "failing disk, session " << session << ": the store holds no state from the last "
                      << "acknowledged batch on\n";
        }
        start = *state;
    }

    fs::remove_all(work);
    std::cout << "failing-disk sessions: " << disk_sessions << " sessions (" << healed << " healed), " << kept
              << " refused batches kept, "
              << disk_lost << " lost, " << disk_corrupt << " corrupt, " << extra_lines << " repeated error lines\n";
    std::cout << "power-loss suite: " << cuts << " cuts, " << checked << " writes checked, " << lost << " lost, "
              << corrupt << " corrupt, " << half << " half batches\n";
    return lost == 0 && corrupt == 0 && half == 0 && disk_lost == 0 && disk_corrupt == 0 && extra_lines == 0 ? 0 : 1;
}

// A reader of a store that it may not write, or that sits on a read-only mount: it reads every committed
// batch, and it leaves nothing beside the file, so that the game writing the store later is not refused by a
// side file with the file's read-only mode (an earlier reader's "-shm" did that).
#include <pitstop/platform/desktop/SqlitePrefStore.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pitstop {
namespace {

namespace fs = std::filesystem;

constexpr uid_t nobody = 65534;

std::set<std::string> names_in(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// Runs `check` in a child process that the files' modes bind: as root the child becomes nobody, who is given
// the folder first (root writes any file whatever its mode). Returns what the child found wrong.
std::string as_a_user_bound_by_modes(const fs::path& folder, const std::function<std::string()>& check)
{
    if (::geteuid() == 0)
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (::lchown(entry.path().c_str(), nobody, nobody) != 0)
                return "cannot give " + entry.path().string() + " to nobody";
    if (::geteuid() == 0 && ::chown(folder.c_str(), nobody, nobody) != 0)
        return "cannot give the folder to nobody";
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::string found;
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            found = "cannot become nobody";
        else
            found = check();
        [[maybe_unused]] auto n = ::write(fds[1], found.data(), found.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string found;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        found.append(buffer, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        found += " (the child ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    return found;
}

// What is wrong when the game opens the store and writes it; empty when it does.
std::string the_game_writes(const std::string& file)
{
    auto game = SqlitePrefStore::open(file);
    if (!game)
        return "the game cannot open the store: " + game.error();
    if (auto written = (*game)->set_int("coins", 9); !written)
        return "the game's write is refused: " + written.error();
    return "";
}

class PrefStoreReadOnly : public testing::Test {
protected:
    fs::path root = fs::temp_directory_path() / ("pitstop-read-only-" + std::to_string(::getpid()));
    fs::path live = root / "live";
    fs::path dir = root / "store";
    std::string file = (dir / "prefs.sqlite").string();
    void SetUp() override
    {
        fs::create_directories(live);
        fs::create_directories(dir);
        fs::permissions(root, fs::perms::all); // nobody reaches the folders below
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
    }

    // A store holding coins 7 and Name Ada in `dir`: closed, so everything is in the file; or as a process
    // that is still running (or was killed) leaves it, the batches in the WAL, with or without its index.
    void make_store(bool in_the_wal, bool with_index)
    {
        auto opened = SqlitePrefStore::open(in_the_wal ? (live / "prefs.sqlite").string() : file);
        ASSERT_TRUE(opened) << opened.error();
        auto& store = *opened;
        ASSERT_TRUE(store->set_int("coins", 7));
        ASSERT_TRUE(store->set_string("Name", "Ada"));
        if (in_the_wal) {
            for (std::string side : { "", "-wal", "-shm" })
                if (side != "-shm" || with_index)
                    fs::copy_file(live / ("prefs.sqlite" + side), dir / ("prefs.sqlite" + side));
            ASSERT_GT(fs::file_size(dir / "prefs.sqlite-wal"), 0u);
        }
    }
};

struct Case {
    const char* name;
    bool in_the_wal, with_index, folder_writable;
};

TEST_F(PrefStoreReadOnly, ReadsEveryBatchAndLeavesNothingBeside)
{
    const Case cases[] = {
        { "closed store, writable folder", false, false, true },
        { "closed store, read-only folder", false, false, false },
        { "batches in the WAL with its index, writable folder", true, true, true },
        { "batches in the WAL with its index, read-only folder", true, true, false },
        { "batches in the WAL without its index, writable folder", true, false, true },
        { "batches in the WAL without its index, read-only folder", true, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        make_store(c.in_the_wal, c.with_index);
        // The user makes the store read-only (chmod 444); its side files stay as the game made them.
        fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        auto found = as_a_user_bound_by_modes(dir, [&]() -> std::string {
            if (!c.folder_writable && ::chmod(dir.c_str(), 0555) != 0)
                return "cannot make the folder read-only";
            if (::access(file.c_str(), W_OK) == 0)
                return "this user writes files whatever their mode";
            const auto before = names_in(dir);
            {
                auto opened = SqlitePrefStore::open_read_only(file);
                if (!opened)
                    return "not opened: " + opened.error();
                auto& store = *opened;
                if (store->get_int("coins") != 7 || store->get_string("Name") != "Ada")
                    return "read coins " + std::to_string(store->get_int("coins")) + ", Name " + store->get_string("Name");
                if (store->set_int("coins", 8))
                    return "a write was taken";
            }
            if (names_in(dir) != before)
                return "the reader left a file beside the store";
            // The game, once the file may be written again, writes it.
            if (::chmod(dir.c_str(), 0755) != 0 || ::chmod(file.c_str(), 0644) != 0)
                return "cannot make the store writable again";
            return the_game_writes(file);
        });
        if (found == "this user writes files whatever their mode")
            GTEST_SKIP() << found;
        EXPECT_EQ(found, "");
    }
}

// The side files that a reader of an earlier version left with the store's read-only mode of that time: the
// game, once it may write the store again, writes it.
TEST_F(PrefStoreReadOnly, ASideFileLeftReadOnlyDoesNotRefuseTheGame)
{
    make_store(false, false);
    auto found = as_a_user_bound_by_modes(dir, [&]() -> std::string {
        for (const char* suffix : { "-wal", "-shm" }) {
            int fd = ::open((file + suffix).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
            if (fd < 0)
                return std::string("cannot make the ") + suffix + " file";
            ::close(fd);
        }
        if (::access((file + "-shm").c_str(), W_OK) == 0)
            return "this user writes files whatever their mode";
        return the_game_writes(file);
    });
    if (found == "this user writes files whatever their mode")
        GTEST_SKIP() << found;
    EXPECT_EQ(found, "");
}

// A true read-only mount, where root is refused too; only where this process may mount one.
TEST_F(PrefStoreReadOnly, ReadsAStoreOnAReadOnlyMount)
{
    make_store(false, false);
    auto mounted = root / "mounted";
    fs::create_directories(mounted);
    if (::mount(dir.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
    if (::mount(nullptr, mounted.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        ::umount(mounted.c_str());
        GTEST_SKIP() << "cannot make the bind mount read-only: " << std::strerror(errno);
    }
    {
        auto store = SqlitePrefStore::open_read_only((mounted / "prefs.sqlite").string());
        EXPECT_TRUE(store) << store.error();
        if (store)
            EXPECT_EQ((*store)->get_int("coins"), 7);
    }
    ::umount(mounted.c_str());
    EXPECT_EQ(names_in(dir), std::set<std::string> { "prefs.sqlite" });
}

}
}

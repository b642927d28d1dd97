/*
 * Keeps files as strings in a map keyed by plain file name. Every lookup and write first passes
 * its name through file_name, so the bare and the prefixed form reach the same entry. A refused
 * name reads as absent and makes a write or remove return false.
 */
#include <pitstop/services/MemoryDataFolder.h>

namespace pitstop {

std::optional<std::string_view> MemoryDataFolder::file_name(std::string_view name)
{
    constexpr std::string_view prefix = "/memory/";
    // One prefix is stripped: "/memory/a.txt" gives "a.txt", while "/memory/a/b" leaves "a/b",
    // refused below for its slash.
    if (name.substr(0, prefix.size()) == prefix)
        name.remove_prefix(prefix.size());
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos
        || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    // The result is a view into the caller's text, so write_text copies it into an owned key.
    return name;
}

bool MemoryDataFolder::exists(std::string_view name) const
{
    auto file = file_name(name);
    return file && files_.find(*file) != files_.end();
}

std::optional<std::string> MemoryDataFolder::read_text(std::string_view name) const
{
    auto file = file_name(name);
    auto it = file ? files_.find(*file) : files_.end();
    if (it == files_.end())
        return std::nullopt;
    return it->second;
}

bool MemoryDataFolder::write_text(std::string_view name, std::string_view text)
{
    auto file = file_name(name);
    if (!file)
        return false;
    files_.insert_or_assign(std::string(*file), std::string(text));
    return true;
}

bool MemoryDataFolder::write_bytes(std::string_view name, std::span<const std::uint8_t> bytes)
{
    return write_text(name, { reinterpret_cast<const char*>(bytes.data()), bytes.size() });
}

bool MemoryDataFolder::remove(std::string_view name)
{
    auto file = file_name(name);
    auto it = file ? files_.find(*file) : files_.end();
    if (it == files_.end())
        return false;
    files_.erase(it);
    return true;
}

}

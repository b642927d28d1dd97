#include <pitstop/ads/server/AdIdsFromServer.h>

#include <pitstop/ads/server/AdEntryReader.h>

#include <cstdint>

namespace pitstop {

void AdIdsFromServer::describe(RecordSchema<AdIdsFromServer>& s)
{
    for (const auto& m : ad_entry_members) {
        if (m.text)
            s.field(m.name, m.text);
        else
            s.field(m.name, m.flag);
    }
}

Result<std::vector<AdIdsFromServer>> read_ad_entries(std::span<const std::string_view> texts, std::string_view document)
{
    std::vector<AdIdsFromServer> records(texts.size());
    AdEntryReader reader;
    const auto document_end = reinterpret_cast<std::uintptr_t>(document.data() + document.size());
    for (std::size_t n = 0; n < texts.size(); ++n) {
        const auto begin = reinterpret_cast<std::uintptr_t>(texts[n].data());
        const auto end = begin + texts[n].size();
        const bool within = begin >= reinterpret_cast<std::uintptr_t>(document.data()) && end <= document_end;
        if (auto read = reader.read(texts[n], records[n], within ? document_end - end : 0); !read)
            return Error { "entry " + std::to_string(n + 1) + ": " + read.error() };
    }
    return records;
}

}

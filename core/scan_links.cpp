#include "core/scan_links.h"

#include <optional>
#include <string>
#include <vector>

#include "core/large_blocks.h"

namespace vendrisk {

void ScanLinks(std::string_view page, const TLinkFields& fields, TLinkList& list,
               const TProgressReceiver& onProgress) {
    const std::string keywordText = fields.KeywordText();
    std::optional<std::string> url;
    std::pmr::vector<TLinkEntry> entries(LargeBlocks());
    ScanPage(
        page,
        [&](std::string_view link) {
            if (!KeepsLink(link, keywordText)) {
                return;
            }
            if (!NeedsUrlPrefix(link)) {
                entries.push_back({{}, link});
                return;
            }
            if (!url) {
                url = fields.UrlText();
            }
            entries.push_back({*url, link});
        },
        onProgress);
    list.AddAll(entries);
}

}  // namespace vendrisk

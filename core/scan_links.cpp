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
    // The links go to the list in batches, in page order: memory for one batch, used again.
    constexpr std::size_t kBatch = std::size_t{1} << 18;
    std::pmr::vector<TLinkEntry> batch(LargeBlocks());
    const auto add = [&](TLinkEntry entry) {
        batch.push_back(entry);
        if (batch.size() == kBatch) {
            list.AddAll(batch);
            batch.clear();
        }
    };
    ScanPage(
        page,
        [&](std::string_view link) {
            if (!KeepsLink(link, keywordText)) {
                return;
            }
            if (!NeedsUrlPrefix(link)) {
                add({{}, link});
                return;
            }
            if (!url) {
                url = fields.UrlText();
            }
            add({*url, link});
        },
        onProgress);
    list.AddAll(batch);
}

}  // namespace vendrisk

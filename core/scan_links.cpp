/*
 * Scans the page and sends each link that passes the keyword filter to the list, prefixed with the
 * URL field's text where the link needs it. Links are collected in one reused buffer and handed to
 * AddAll whenever `batch` of them have gathered.
 */
#include "core/scan_links.h"

#include <optional>
#include <string>
#include <vector>

#include "core/large_blocks.h"

namespace vendrisk {

void ScanLinks(std::string_view page, const TLinkFields& fields, TLinkList& list,
               const TProgressReceiver& onProgress, std::size_t batch) {
    // Must come before any add, so that links taken straight from the page are kept as views into
    // it.
    list.KeepViewsInto(page);
    const std::string keywordText = fields.KeywordText();
    std::optional<std::string> url;
    // The links go to the list in batches, in page order: memory for one batch, used again.
    std::pmr::vector<TLinkEntry> links(LargeBlocks());
    const auto add = [&](TLinkEntry entry) {
        links.push_back(entry);
        if (links.size() >= batch) {
            list.AddAll(links);
            links.clear();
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
            // The URL field is read only for the first link that needs it; later links reuse that
            // text.
            if (!url) {
                url = fields.UrlText();
            }
            add({*url, link});
        },
        onProgress);
    // Flushes the last, partly filled batch, which may be empty.
    list.AddAll(links);
}

}  // namespace vendrisk

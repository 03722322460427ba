#pragma once

#include <cstddef>
#include <string_view>

#include "core/keyword_filter.h"
#include "core/link_list.h"
#include "core/scan_page.h"

namespace vendrisk {

// The scan of a whole page into the list: what ScanPage handing each link to AddMatchingLink
// does, with the same progress positions in the same order, when the two fields keep their text
// during the call (the scan command processes no window messages while it scans). Each field is
// read once, the URL field only if a kept link needs it; the list takes the links all at once,
// on several threads for a large page. The links reach the list in batches of `batch`, in page
// order. The list holds views into the page for the links it keeps as they stand: the page must
// stay unchanged until the list is read out or gone.
void ScanLinks(std::string_view page, const TLinkFields& fields, TLinkList& list,
               const TProgressReceiver& onProgress, std::size_t batch = std::size_t{1} << 18);

}  // namespace vendrisk

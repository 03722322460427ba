// Feeds arbitrary text to the form text parser. A text that parses must survive the trip through
// the binary stream, and its printed text must parse to the same form.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "classes/exception.h"
#include "classes/form_stream.h"
#include "classes/form_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vendrisk;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    TStoredObject form;
    try {
        form = ParseFormText(text);
    } catch (const EReadError&) {
        return 0;
    }
    if (!(ReadFormStream(WriteFormStream(form)) == form) ||
        !(ParseFormText(FormTextOf(form)) == form)) {
        std::abort();
    }
    return 0;
}

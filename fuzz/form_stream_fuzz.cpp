// Feeds arbitrary bytes to the component stream reader. Besides "no crash, no read outside the
// buffer", a stream that reads must be the one spelling of its form: writing it again gives the
// same bytes, and its text form parses back to it.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "classes/exception.h"
#include "classes/form_stream.h"
#include "classes/form_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vendrisk;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TStoredObject form;
    try {
        form = ReadFormStream(bytes);
    } catch (const EReadError&) {
        return 0;
    }
    if (WriteFormStream(form) != bytes || !(ParseFormText(FormTextOf(form)) == form)) {
        std::abort();
    }
    return 0;
}

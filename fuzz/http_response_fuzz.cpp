// Feeds arbitrary bytes to the HTTP response reader as a server would send them: head lines, then
// the body in blocks. Event rules must hold, and the outcome (content, transfers, failure) must
// not depend on how the body is split into blocks.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "http/id_http.h"
#include "http/response_reader.h"

namespace {

using namespace vendrisk;

struct Outcome : ResponseReader::Receiver {
    bool Head(const ResponseHead&) override {
        headSeen = true;
        return true;
    }
    void BeginTransfer(std::int64_t size) override {
        if (!headSeen || size < 0)
            std::abort();
        transfers.push_back(size);
        count = 0;
    }
    void Content(const char* data, std::size_t size, std::int64_t newCount) override {
        if (transfers.empty() || size == 0 || newCount != count + static_cast<std::int64_t>(size) ||
            (transfers.back() > 0 && newCount > transfers.back())) {
            std::abort();
        }
        count = newCount;
        content.append(data, size);
    }

    bool headSeen = false;
    std::int64_t count = 0;
    std::vector<std::int64_t> transfers;
    std::string content;
    bool failed = false;

    bool operator==(const Outcome& o) const {
        return transfers == o.transfers && content == o.content && failed == o.failed;
    }
};

Outcome Read(std::string_view input, std::size_t block) {
    Outcome outcome;
    ResponseReader reader(outcome);
    try {
        // Head lines as libcurl hands them over, each with its line end.
        while (!reader.HeadDone() && !input.empty()) {
            std::size_t end = input.find('\n');
            std::size_t length = end == std::string_view::npos ? input.size() : end + 1;
            reader.HeaderLine(input.substr(0, length));
            input.remove_prefix(length);
        }
        while (!input.empty()) {
            std::size_t length = std::min(block, input.size());
            reader.Body(input.substr(0, length));
            input.remove_prefix(length);
        }
        reader.Finish();
    } catch (const EIdException&) {
        outcome.failed = true;
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t block = 1 + data[0] % 16;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!(Read(input, block) == Read(input, input.size() + 1))) {
        std::abort();
    }
    return 0;
}

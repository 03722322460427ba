/*
 * Builds repeatable HTML-like text for the scan benchmarks. SyntheticPage appends paragraphs of
 * filler words, each ending in one kind of link picked by a seeded generator. It keeps the hrefs
 * it has emitted so a later paragraph can repeat one in mixed case. OneLinkPage instead pads a
 * single href value with a repeating pattern up to the requested size. Both take only a byte
 * count, so the same size yields the same page.
 */
#include "synthetic_page.h"

#include <array>
#include <cctype>
#include <random>
#include <string_view>
#include <vector>

namespace vendrisk::bench {
namespace {

constexpr std::array<std::string_view, 12> kWords = {
    "lorem",      "ipsum", "dolor", "sit", "amet",    "consectetur",
    "adipiscing", "elit",  "sed",   "do",  "eiusmod", "tempor"};
constexpr std::array<std::string_view, 6> kSections = {"news",     "sport",   "world",
                                                       "business", "culture", "science"};
constexpr std::array<std::string_view, 4> kNonAscii = {"caf\xc3\xa9",
                                                       "stra\xc3\x9f"
                                                       "e",
                                                       "\xc3\xbc"
                                                       "ber",
                                                       "na\xc3\xafve"};

// Draws one number per character, so the draws taken, and every later choice on the page, depend
// on the link's length; characters without an upper-case form stay as they are.
std::string MixCase(std::string link, std::mt19937& random) {
    for (char& c : link) {
        if (random() % 2 == 0) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return link;
}

}  // namespace

std::string SyntheticPage(std::size_t bytes) {
    // A fixed seed and no other input make the output depend on bytes alone.
    std::mt19937 random(42);
    std::string page;
    page.reserve(bytes + 512);
    page += "<!DOCTYPE html>\n<html><head><title>Synthetic page</title></head><body>\n";
    std::vector<std::string> earlier;
    std::size_t serial = 0;
    // The size is checked only between paragraphs, so the page can end up to one paragraph plus
    // the closing tags past bytes.
    while (page.size() < bytes) {
        page += "<p>";
        for (int w = 0; w < 21; ++w) {
            page += kWords[random() % kWords.size()];
            page += ' ';
        }
        const std::string_view section = kSections[random() % kSections.size()];
        // Years run from 2000 to 2024, and serial makes each path distinct.
        std::string path = std::string(section) + "/" + std::to_string(2000 + random() % 25) +
                           "/article-" + std::to_string(serial++) + ".html";
        switch (random() % 8) {
            case 0:  // an absolute address in the text
                page += "see http://www.example.com/" + path + "<br>";
                break;
            case 1:
            case 2:  // absolute href
                earlier.push_back("https://www.example.com/" + path);
                page += "<a href=\"" + earlier.back() + "\">more</a>";
                break;
            case 3:
            case 4:  // relative href
                earlier.push_back("/" + path);
                page += "<a href=\"" + earlier.back() + "\">read</a>";
                break;
            case 5:  // an earlier link in another case
                // With no earlier href yet, this paragraph gets no link.
                if (!earlier.empty()) {
                    page += "<a href=\"" + MixCase(earlier[random() % earlier.size()], random) +
                            "\">again</a>";
                }
                break;
            case 6:  // UTF-8 text in the path
                page += "<a href=\"/" + std::string(section) + "/" +
                        std::string(kNonAscii[random() % kNonAscii.size()]) + "-" +
                        std::to_string(serial++) + "\">\xe2\x86\x92</a>";
                break;
            default:  // a relative link with a query
                page += "<a href=\"?page=" + std::to_string(random() % 100000) +
                        "&amp;s=" + std::string(section) + "\">next</a>";
                break;
        }
        page += "</p>\n";
    }
    page += "</body></html>\n";
    return page;
}

std::string OneLinkPage(std::size_t bytes) {
    std::string page = "<!DOCTYPE html>\n<html><body><p><a href=\"/";
    const std::string_view tail = "\">the one link</a></p></body></html>\n";
    const std::string_view pattern = "abcdefghij0123456789/KLMNOPQRST";
    // Each character is picked by its offset in the whole page, so the 31-character pattern puts a
    // slash every 31 bytes; a bytes value smaller than the fixed text leaves the href as just its
    // slash.
    while (page.size() + tail.size() < bytes) {
        page += pattern[page.size() % pattern.size()];
    }
    page += tail;
    return page;
}

}  // namespace vendrisk::bench

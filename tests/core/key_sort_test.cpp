#include "core/key_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vendrisk {
namespace {

// Against the plain sort, on distinct keys that share long prefixes, hold zero bytes, end
// within or right at an eight-byte boundary, and begin one another.
TEST(KeySortTest, SameOrderAsThePlainSort) {
    std::mt19937 random(5);
    const std::vector<std::string> stems = {"", "http://www.", std::string(40, 'p'),
                                            std::string(600, 'q'), std::string("\0\0\x01", 3)};
    for (int round = 0; round < 40; ++round) {
        std::set<std::string> distinct;
        const std::size_t count = 1 + random() % 3000;
        while (distinct.size() < count) {
            std::string key = stems[random() % stems.size()];
            for (std::size_t n = random() % 20; n > 0; --n) {
                key += static_cast<char>(
                    "\0\x01\x7f\x80\xff"
                    "ab"[random() % 7]);
            }
            distinct.insert(key);
        }
        const std::vector<std::string> owned(distinct.begin(), distinct.end());
        std::vector<std::string_view> keys(owned.begin(), owned.end());
        std::vector<std::uint32_t> order(keys.size());
        for (std::uint32_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::shuffle(order.begin(), order.end(), random);
        SortByKey(order, keys);
        for (std::uint32_t i = 0; i < order.size(); ++i) {
            ASSERT_EQ(order[i], i) << "round " << round;  // std::set holds them in byte order
        }
    }
}

}  // namespace
}  // namespace vendrisk

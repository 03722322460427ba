/*
 * Collects the work events a TIdHTTP reports through OnWorkBegin and OnWork. Each begin opens a
 * new Transfer, and each work event updates the latest one. Check appends a message to violations
 * whenever a rule fails. Summary and WorkEvents read the collected transfers afterwards. The
 * handlers capture this and the component, so both must outlive any event the handlers receive.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "http/id_http.h"

namespace vendrisk {

// Records the work events of a component and checks the rules every sequence must keep.
class WorkLog {
public:
    void Attach(TIdHTTP& http) {
        // A begin with max 0 opens a transfer of unknown size, and the size check in OnWork then
        // accepts any count for it.
        http.OnWorkBegin = [this, &http](TObject* sender, TWorkMode mode, std::int64_t max) {
            Check(sender == &http && mode == TWorkMode::wmRead, "begin: wrong sender or mode");
            transfers.push_back({max, 0, 0});
        };
        http.OnWork = [this, &http](TObject* sender, TWorkMode mode, std::int64_t count) {
            Check(sender == &http && mode == TWorkMode::wmRead, "work: wrong sender or mode");
            Check(!transfers.empty(), "work before any begin");
            // The violation is already recorded; returning here keeps back() off an empty vector.
            if (transfers.empty())
                return;
            Transfer& t = transfers.back();
            // Counts must rise strictly, so a work event reporting 4 right after 4 is recorded as
            // a violation.
            Check(count > t.count, "count does not grow");
            Check(t.size == 0 || count <= t.size, "count beyond the announced size");
            t.count = count;
            ++t.events;
        };
    }

    // "size:count" for each transfer, e.g. "4:4 4:4 2:2"; "" for none.
    std::string Summary() const {
        std::string s;
        for (const Transfer& t : transfers) {
            if (!s.empty()) {
                s += ' ';
            }
            s.append(std::to_string(t.size)).append(":").append(std::to_string(t.count));
        }
        return s;
    }
    int WorkEvents() const {
        int n = 0;
        for (const Transfer& t : transfers)
            n += t.events;
        return n;
    }

    struct Transfer {
        std::int64_t size;
        std::int64_t count;
        int events;
    };
    std::vector<Transfer> transfers;
    std::vector<std::string> violations;

private:
    void Check(bool ok, const char* what) {
        if (!ok)
            violations.emplace_back(what);
    }
};

}  // namespace vendrisk

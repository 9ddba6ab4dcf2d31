#pragma once
// What every benchmark prints beside its times: the peak resident memory of the process, and a hash
// of the rows a statement gives, so that both sides of a measure are shown to have left the same data.
#include "database.h"

#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

// The peak resident memory of this process so far, in MiB.
inline double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// FNV-1a over every cell of every row of `sql` (its text, NULL apart from ""), with the ends of cells
// and rows marked, so that moving a value to another cell or row changes the hash.
inline std::uint64_t hashRows(Database& db, const std::string& sql, const SqlParams& params = {}) {
    std::uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
    Statement st(db, sql);
    st.bindAll(params);
    while (st.step()) {
        for (int c = 0; c < st.columnCount(); ++c) {
            if (st.columnIsNull(c))
                mix(0xfe);
            else
                for (char ch : st.columnTextView(c))
                    mix(static_cast<unsigned char>(ch));
            mix(0xff);
        }
        mix(0xfd);
    }
    return h;
}

} // namespace bench

#pragma once
// What the validator's table tests share: the findings of one room, shown for a failure, and
// the check that a fixture room breaks its one rule once.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tools/room_model.h"

namespace room_findings {

inline std::vector<rooms::Finding> ofLevel(const std::vector<rooms::Finding>& all, int level) {
    std::vector<rooms::Finding> out;
    for (const rooms::Finding& f : all)
        if (f.level == level) out.push_back(f);
    return out;
}

inline std::string show(const std::vector<rooms::Finding>& fs) {
    std::string s;
    for (const rooms::Finding& f : fs) s += rooms::formatFinding(f) + "\n";
    return s.empty() ? "no findings\n" : s;
}

struct Fault {
    const char* rule;
    int level;
    std::string clip;
    std::string message;  // a part of it
    friend void PrintTo(const Fault& f, std::ostream* os) { *os << f.rule << " in room " << f.level; }
};

// The room of the fault has that one finding, and no other.
inline void expectTheOneFault(const std::vector<rooms::Finding>& all, const Fault& f) {
    std::vector<rooms::Finding> got = ofLevel(all, f.level);
    ASSERT_EQ(got.size(), 1u) << show(got);
    EXPECT_EQ(got[0].rule, f.rule) << show(got);
    EXPECT_EQ(got[0].clip, f.clip) << show(got);
    EXPECT_NE(got[0].message.find(f.message), std::string::npos) << show(got);
    EXPECT_FALSE(got[0].where.empty()) << show(got);
}

}  // namespace room_findings

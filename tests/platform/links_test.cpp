/*
 * Checks which URLs SdlLinks passes on and what it traces about them. The opener is a function
 * given to the constructor, so the tests record the calls and no browser starts. A URL is either
 * handed over unchanged or refused, and each attempt leaves exactly one trace line. The last test
 * lets the opener itself fail.
 */
#include "platform/sdl_links.h"

#include <gtest/gtest.h>

#include <ostream>

#include "runtime/fakes.h"
#include "temp_dir.h"

namespace platform {
namespace {

// One URL and whether it may reach the opener; name also serves as the gtest parameter name.
struct LinkCase {
    const char* name;
    std::string url;
    bool opens;
};
// Shown by CTest next to the test name.
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkFilter : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkFilter, OpensOnlyWebLinks) {
    const auto& c = GetParam();
    std::vector<std::string> opened;
    rt::RecordingTrace trace;
    // Returning 0 reports success to SdlLinks; the failure test below returns -1 instead.
    SdlLinks links(&trace, [&](const std::string& url) {
        opened.push_back(url);
        return 0;
    });
    links.open(c.url, "_blank");
    ASSERT_EQ(trace.lines.size(), 1u);
    if (c.opens) {
        // Handed over exactly as given, so an upper case scheme is accepted without being
        // rewritten.
        EXPECT_EQ(opened, std::vector<std::string>{c.url});
        EXPECT_EQ(trace.lines[0], "link: open " + c.url);
    } else {
        EXPECT_TRUE(opened.empty());
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(trace.lines[0].rfind("link: refused ", 0), 0u) << trace.lines[0];
        // The refused URL is shown, but never with its control characters.
        for (char ch : trace.lines[0]) EXPECT_GE((unsigned char)ch, 0x20) << trace.lines[0];
    }
}

// Refusals cover other schemes, missing hosts, white space, control characters, bytes above ASCII
// and excess length. The nul case takes 21 bytes: the 20 of the address and the NUL, leaving out
// the x. The too_long case comes to 20 + 5000 = 5020 characters.
INSTANTIATE_TEST_SUITE_P(
    Urls, LinkFilter,
    ::testing::Values(LinkCase{"https", "https://example.com/doors?level=3#top", true},
                      LinkCase{"http", "http://example.com", true},
                      LinkCase{"upper_case_scheme", "HTTPS://EXAMPLE.COM/", true},
                      LinkCase{"mixed_case_scheme", "hTtP://example.com", true},
                      LinkCase{"percent_encoded", "https://example.com/a%20b", true},
                      LinkCase{"file", "file:///etc/passwd", false},
                      LinkCase{"javascript", "javascript:alert(1)", false},
                      LinkCase{"mailto", "mailto:someone@example.com", false},
                      LinkCase{"intent", "intent://scan/#Intent;scheme=zxing;end", false},
                      LinkCase{"no_scheme", "example.com", false},
                      LinkCase{"scheme_only", "https://", false},
                      LinkCase{"no_host", "https:///path", false},
                      LinkCase{"lookalike_scheme", "https-evil://example.com", false},
                      LinkCase{"leading_space", " https://example.com", false},
                      LinkCase{"space", "https://example.com/a b", false},
                      LinkCase{"newline", "https://example.com/\nrm -rf", false},
                      LinkCase{"tab", "https://example.com/\t", false},
                      LinkCase{"nul", std::string("https://example.com/\0x", 21), false},
                      LinkCase{"delete", "https://example.com/\x7f", false},
                      LinkCase{"raw_utf8", "https://example.com/\xc2\x85", false},
                      LinkCase{"option_like", "--help", false},
                      LinkCase{"empty", "", false},
                      LinkCase{"too_long", "https://example.com/" + std::string(5000, 'a'), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Links, AFailedOpenIsTracedNotThrown) {
    rt::RecordingTrace trace;
    // Passes the filter, so the failure comes from the opener and must end in a trace line, with
    // no exception reaching the caller.
    SdlLinks links(&trace, [](const std::string&) { return -1; });
    links.open("https://example.com", "");
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0].rfind("link: could not open https://example.com", 0), 0u) << trace.lines[0];
}

}  // namespace
}  // namespace platform

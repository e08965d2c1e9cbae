// The byte search inside one chunk must find exactly what memmem finds: the first occurrence,
// at any place relative to its sixteen-byte steps, also in data full of near matches.
#include "document/TDataSearch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

const uint8_t* Expected(const std::vector<uint8_t>& AData, const std::vector<uint8_t>& ANeedle)
{
    if (ANeedle.empty() || AData.size() < ANeedle.size())
        return nullptr;
    return static_cast<const uint8_t*>(memmem(AData.data(), AData.size(), ANeedle.data(), ANeedle.size()));
}

std::vector<uint8_t> Bytes(const std::string& AText)
{
    return { AText.begin(), AText.end() };
}

TEST(FindBytesTest, FindsWhatMemmemFinds)
{
    struct Case {
        std::string Data, Needle;
    };
    const std::vector<Case> cases = {
        { "abcdefghijklmnopqrstuvwxyz0123456789", "xyz0" }, // inside the second step
        { "abcdefghijklmnopqrstuvwxyz0123456789", "6789" }, // at the very end
        { "abcdefghijklmnopqrstuvwxyz0123456789", "abc" }, // at the start
        { "abcdefghijklmnopqrstuvwxyz0123456789", "9" }, // one byte
        { "abcdefghijklmnopqrstuvwxyz0123456789", "89X" }, // runs past the end
        { "abcdefghijklmnopqrstuvwxyz0123456789", "ae" }, // first and last bytes only
        { "aXa aXXa aXXXa aXXXXa", "aXXXa" }, // near matches before the match
        { "abab", "ababab" }, // longer than the data
        { "", "a" }, { "abc", "" }, // nothing to look for
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> data = Bytes(c.Data), needle = Bytes(c.Needle);
        EXPECT_EQ(FindBytes(data.data(), data.size(), needle.data(), needle.size()), Expected(data, needle))
            << c.Data << " / " << c.Needle;
    }
}

// Data made of the needle's first and last bytes makes a candidate of every position; the
// answer must still be memmem's, at every offset of the real match.
TEST(FindBytesTest, ManyCandidatesStillGiveTheFirstMatch)
{
    for (size_t L : { 2, 3, 17, 40 }) {
        std::vector<uint8_t> needle(L, 0);
        needle[L / 2] = 1;
        for (size_t at : { size_t(0), size_t(5), size_t(200), size_t(4096 - L) }) {
            std::vector<uint8_t> data(4096, 0);
            std::copy(needle.begin(), needle.end(), data.begin() + std::ptrdiff_t(at));
            EXPECT_EQ(FindBytes(data.data(), data.size(), needle.data(), L), data.data() + at) << L << " at " << at;
        }
        std::vector<uint8_t> zeros(4096, 0);
        EXPECT_EQ(FindBytes(zeros.data(), zeros.size(), needle.data(), L), nullptr) << L;
    }
}

} // namespace

namespace
{

// Reference answers position by position: the first or the last start where ANeedle matches.
const uint8_t* Naive(const std::vector<uint8_t>& AData, const std::vector<uint8_t>& ANeedle, bool ALast, bool AFold)
{
    const auto fold = [AFold](uint8_t c) { return AFold && c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; };
    const uint8_t* found = nullptr;
    for (size_t at = 0; !ANeedle.empty() && at + ANeedle.size() <= AData.size(); ++at) {
        bool match = true;
        for (size_t k = 0; match && k < ANeedle.size(); ++k)
            match = fold(AData[at + k]) == fold(ANeedle[k]);
        if (match && (found = AData.data() + at, !ALast))
            break;
    }
    return found;
}

TEST(FindBytesTest, LastAndCaselessScansAgreeWithAPlainLoop)
{
    const std::vector<std::string> data = { "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnop",
        "aXa aXXa aXXXa aXXXXa aXXXa", "ABab AbaB abAB", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzZ", "" };
    const std::vector<std::string> needles = { "abc", "p", "aXXXa", "ab", "AB", "zZ", "Z", "9a", "@[", "" };
    for (const std::string& d : data)
        for (const std::string& n : needles) {
            const std::vector<uint8_t> bytes = Bytes(d), needle = Bytes(n);
            const uint8_t* p = bytes.data();
            SCOPED_TRACE(d + " / " + n);
            EXPECT_EQ(FindLastBytes(p, bytes.size(), needle.data(), needle.size()), Naive(bytes, needle, true, false));
            EXPECT_EQ(
                FindBytesIgnoreCase(p, bytes.size(), needle.data(), needle.size()), Naive(bytes, needle, false, true));
            EXPECT_EQ(FindLastBytesIgnoreCase(p, bytes.size(), needle.data(), needle.size()),
                Naive(bytes, needle, true, true));
        }
}

// Long stretches where no position can start a match are passed over in large steps: a match
// is still found at every place in and between those steps, in either direction and case mode.
TEST(FindBytesTest, AMatchAfterAStretchWithoutCandidatesIsFoundAtEveryOffset)
{
    for (size_t L : { 2, 5, 40 }) {
        std::vector<uint8_t> needle(L, 'q');
        needle[0] = 'k';
        for (size_t at = 0; at + L <= 300; ++at) {
            std::vector<uint8_t> data(300);
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = uint8_t('0' + i % 10); // neither the needle's first nor its last byte
            std::copy(needle.begin(), needle.end(), data.begin() + std::ptrdiff_t(at));
            SCOPED_TRACE(std::to_string(L) + " at " + std::to_string(at));
            const uint8_t* want = data.data() + at;
            EXPECT_EQ(FindBytes(data.data(), data.size(), needle.data(), L), want);
            EXPECT_EQ(FindLastBytes(data.data(), data.size(), needle.data(), L), want);
            EXPECT_EQ(FindBytesIgnoreCase(data.data(), data.size(), needle.data(), L), want);
            EXPECT_EQ(FindLastBytesIgnoreCase(data.data(), data.size(), needle.data(), L), want);
        }
    }
}

} // namespace

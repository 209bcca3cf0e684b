#include "base/block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/control.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

int error_of(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const base::RuntimeError& e) {
    return e.number;
  }
  return 0;
}

TEST(Block, GetAndPutByEntryNumber) {
  Bytes block = bytes("AAABBBCCC");
  EXPECT_EQ(base::BLOCKGET(block, 2, 3), "BBB");
  base::BLOCKPUT(block, 3, "xyz");
  EXPECT_EQ(text(block), "AAABBBxyz");
  base::BLOCKSTORE(block, 2, "--");
  EXPECT_EQ(text(block), "A--BBBxyz");
}

TEST(Block, ReadsBeyondTheBlockGiveNulBytes) {
  const Bytes block = bytes("AAABBBCC");
  EXPECT_EQ(base::BLOCKGET(block, 3, 3), std::string("CC\0", 3));
  EXPECT_EQ(base::BLOCKGET(block, 40000, 3), std::string(3, '\0'));
  EXPECT_EQ(base::BLOCKGET(block, 0, 3), std::string(3, '\0'));
}

TEST(Block, WritesOutsideTheBlockAreRefusedWhole) {
  Bytes block = bytes("AAABBBCC");
  const Bytes before = block;
  struct Case {
    const char* what;
    std::function<void()> fn;
  };
  const Case cases[] = {
      {"put past the end", [&] { base::BLOCKPUT(block, 3, "xyz"); }},
      {"put far past the end", [&] { base::BLOCKPUT(block, 70000, "xyz"); }},
      {"put before the start", [&] { base::BLOCKPUT(block, 0, "xyz"); }},
      {"store past the end", [&] { base::BLOCKSTORE(block, 7, "xyz"); }},
      {"store before the start", [&] { base::BLOCKSTORE(block, 0, "x"); }},
      {"delete past the end", [&] { base::BLOCKDELETE(block, 1, 3, 3); }},
      {"insert past the end", [&] { base::BLOCKINSERT(block, 1, 3, 3); }},
      {"insert before the start", [&] { base::BLOCKINSERT(block, -1, 3, 2); }},
      {"sort past the end", [&] { base::SORTRECS(block, 3, 1, 3, 3); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of(c.fn), 9) << c.what;
    EXPECT_EQ(block, before) << c.what;
  }
  EXPECT_EQ(error_of([&] { base::SORTRECS(block, 2, 1, 3, 2); }), 5);
  EXPECT_EQ(error_of([&] { base::SORTRECS(block, 2, 2, 1, 2); }), 5);
}

TEST(Block, DeleteAndInsertMoveEntries) {
  Bytes block = bytes("AABBCCDD");
  base::BLOCKDELETE(block, 2, 2, 4);
  EXPECT_EQ(text(block), "AACCDDDD");

  block = bytes("AABBCCxx");
  base::BLOCKINSERT(block, 2, 2, 4);
  EXPECT_EQ(text(block), "AABBBBCC");

  block = bytes("AABBCCDD");
  base::BLOCKDELETE(block, 4, 2, 4);  // the last entry: nothing moves
  base::BLOCKINSERT(block, 4, 2, 4);
  EXPECT_EQ(text(block), "AABBCCDD");
}

TEST(SortRecs, SignedBytesAndWholeEntries) {
  Bytes block = bytes(
      "AB\xC8"
      "BAA");
  base::SORTRECS(block, 2, 1, 2, 3);
  EXPECT_EQ(text(block),
            "\xC8"
            "BAAAB");

  block = bytes("B2A9A1");
  base::SORTRECS(block, 2, 1, 1, 3);  // key column 1 only
  EXPECT_EQ(text(block), "A9A1B2");

  block = bytes("Z1");
  base::SORTRECS(block, 2, 1, 2, 1);  // one entry: nothing happens
  EXPECT_EQ(text(block), "Z1");
}

TEST(SortRecs, OrderOfEqualKeysIsTheStoredOne) {
  // Equal keys are swapped by the partition: X1 X2 X3 comes out X2 X1 X3.
  Bytes block = bytes("X1X2X3");
  base::SORTRECS(block, 2, 1, 1, 3);
  EXPECT_EQ(text(block), "X2X1X3");
  block = bytes("X1X2");
  base::SORTRECS(block, 2, 1, 1, 2);
  EXPECT_EQ(text(block), "X2X1");
}

// The sort written out step by step on a list of entries, 1-based as described.
std::vector<std::string> reference_sort(std::vector<std::string> e, int k1, int k2) {
  const int c = static_cast<int>(e.size());
  if (c < 2) return e;
  auto key = [&](int n) { return e[n - 1].substr(k1 - 1, k2 - k1 + 1); };
  auto cmp = [](const std::string& a, const std::string& b) {
    for (std::size_t k = 0; k < a.size(); ++k) {
      const auto x = static_cast<signed char>(a[k]);
      const auto y = static_cast<signed char>(b[k]);
      if (x != y) return x < y ? -1 : 1;
    }
    return 0;
  };
  auto swap = [&](int a, int b) { std::swap(e[a - 1], e[b - 1]); };
  std::vector<std::pair<int, int>> stack{{1, c}};
  while (!stack.empty()) {
    auto [b, m] = stack.back();
    if (m < 2) {
      stack.pop_back();
      continue;
    }
    const int lo = b, hi = b + m - 1, mid = b + m / 2;
    if (cmp(key(mid), key(hi)) > 0) swap(mid, hi);
    if (cmp(key(lo), key(hi)) > 0) swap(lo, hi);
    if (cmp(key(lo), key(mid)) > 0) swap(lo, mid);
    const std::string pivot = key(mid);
    int i = lo, j = hi;
    for (;;) {
      while (cmp(key(i), pivot) < 0) ++i;
      while (cmp(key(j), pivot) > 0) --j;
      if (i > j) break;
      if (i < j) swap(i, j);
      ++i;
      --j;
      if (!(i < j)) break;
    }
    const std::pair<int, int> left{b, j < b ? 0 : j - b + 1};
    const std::pair<int, int> right{i, i > hi ? 0 : hi - i + 1};
    stack.pop_back();
    if (left.second > right.second) {
      stack.push_back(left);
      stack.push_back(right);
    } else {
      stack.push_back(right);
      stack.push_back(left);
    }
  }
  return e;
}

TEST(SortRecs, MatchesTheStepByStepSortOnRandomEntries) {
  std::mt19937 rng(20240611);
  // Few distinct key bytes, high ones among them, so that keys repeat often.
  const std::uint8_t alphabet[] = {0x00, 'A', 'B', 0x7F, 0x80, 0xC8, 0xFF};
  for (int round = 0; round < 400; ++round) {
    const int length = 3 + static_cast<int>(rng() % 6);
    const int count = static_cast<int>(rng() % 120);
    const int k1 = 1 + static_cast<int>(rng() % (length - 2));
    const int k2 = k1 + static_cast<int>(rng() % std::min(3, length - 1 - k1));
    std::vector<std::string> entries;
    for (int n = 0; n < count; ++n) {
      std::string entry(length, ' ');
      for (auto& ch : entry) ch = static_cast<char>(alphabet[rng() % std::size(alphabet)]);
      entry.back() = static_cast<char>(n);  // outside the key: tells equal keys apart
      entries.push_back(entry);
    }
    Bytes block;
    for (const auto& entry : entries) block.insert(block.end(), entry.begin(), entry.end());
    block.resize(block.size() + 5, 0xEE);  // bytes after the last entry stay put

    base::SORTRECS(block, length, k1, k2, count);

    const auto expected = reference_sort(entries, k1, k2);
    std::vector<std::string> got;
    for (int n = 1; n <= count; ++n) got.push_back(base::BLOCKGET(block, n, length));
    ASSERT_EQ(got, expected) << "round " << round;
    EXPECT_EQ(text(Bytes(block.end() - 5, block.end())), std::string(5, '\xEE'));

    auto key_of = [&](const std::string& e) {
      std::string k = e.substr(k1 - 1, k2 - k1 + 1);
      for (auto& ch : k)
        ch = static_cast<char>(static_cast<std::uint8_t>(ch) ^ 0x80);  // signed order
      return k;
    };
    auto stable = entries;
    std::stable_sort(stable.begin(), stable.end(), [&](const std::string& a, const std::string& b) {
      return key_of(a) < key_of(b);
    });
    for (int n = 0; n < count; ++n)
      ASSERT_EQ(key_of(got[n]), key_of(stable[n])) << "round " << round;
  }
}

TEST(SortRecs, WholeEntryKeysOfAnIndex) {
  // Index entries: a key and a little-endian record number; equal keys go by record number.
  Bytes block;
  for (int r : {7, 3, 260, 2, 5}) {
    const std::string key = r == 260 || r == 2 ? "SMITH" : r == 5 ? "ADAMS" : "\xC4ZZZZ";
    block.insert(block.end(), key.begin(), key.end());
    block.push_back(static_cast<std::uint8_t>(r & 0xFF));
    block.push_back(static_cast<std::uint8_t>(r >> 8));
  }
  base::SORTRECS(block, 7, 1, 7, 5);
  std::vector<int> records;
  for (int n = 1; n <= 5; ++n) {
    const std::string e = base::BLOCKGET(block, n, 7);
    records.push_back(static_cast<std::uint8_t>(e[5]) | static_cast<std::uint8_t>(e[6]) << 8);
  }
  EXPECT_EQ(records, (std::vector<int>{3, 7, 5, 2, 260}));
}

}  // namespace

// The XML property-list reader: every value kind, and malformed input failing with one log line
// that names the file and the line.
#include <gtest/gtest.h>

#include <mutex>

#include "engine/core/Log.h"
#include "engine/render/PlistReader.h"

namespace engine {
namespace {

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

class PlistReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink holds `this`, so it must be taken out before the fixture is destroyed. Lines
        // below Warn are dropped and cannot upset the counts.
        setLogSink([this](LogLevel level, const std::string&, const std::string& line) {
            std::lock_guard lock(mutex_);
            if (level >= LogLevel::Warn) lines_.push_back(line);
        });
    }
    // An empty sink replaces the lambda; left in place, it would write to a dead fixture on the
    // next log call.
    void TearDown() override { setLogSink({}); }
    // Returns a copy made under the lock, so callers can index it without holding the mutex.
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST_F(PlistReaderTest, ReadsEveryValueKind) {
    // The base64 text is split by a line break and indentation, which the reader must skip. The
    // key `count` comes twice, first as -42 and last as 7.
    const std::optional<Value> v = parsePlist(plist(R"(<dict>
  <key>name</key><string>hero &amp; co</string>
  <key>count</key><integer>-42</integer>
  <key>big</key><integer>4000000000</integer>
  <key>ratio</key><real>0.25</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>blob</key><data>
    aGVs
    bG8=
  </data>
  <key>when</key><date>2024-05-01T10:00:00Z</date>
  <key>list</key><array><integer>1</integer><string>two</string><dict/></array>
  <key>empty</key><string></string>
  <!-- a comment is ignored -->
  <key>count</key><integer>7</integer>
</dict>)"),
                                              "kinds.plist");
    ASSERT_TRUE(v);
    ASSERT_EQ(v->getType(), Value::Type::Map);
    const ValueMap& m = v->asValueMap();
    EXPECT_EQ(m.at("name").asString(), "hero & co");
    EXPECT_EQ(m.at("count").asInt(), 7) << "a repeated key keeps the last value";
    // 4000000000 is above the signed 32-bit limit of 2147483647 but fits in 32 unsigned bits, so
    // the value's type changes instead of the number.
    EXPECT_EQ(m.at("big").getType(), Value::Type::Unsigned);
    EXPECT_EQ(m.at("big").asUnsigned(), 4000000000u);
    EXPECT_DOUBLE_EQ(m.at("ratio").asDouble(), 0.25);
    EXPECT_EQ(m.at("on"), Value(true));
    EXPECT_EQ(m.at("off"), Value(false));
    EXPECT_EQ(m.at("blob").asString(), "hello");
    EXPECT_EQ(m.at("when").asString(), "2024-05-01T10:00:00Z");
    const ValueVector& list = m.at("list").asValueVector();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], Value(1));
    EXPECT_EQ(list[1], Value("two"));
    // A self-closing dict is kept as an empty map and still takes its place in the list.
    EXPECT_EQ(list[2].getType(), Value::Type::Map);
    EXPECT_EQ(m.at("empty").asString(), "");
    // Neither the comment nor the repeated key may cause a warning.
    EXPECT_TRUE(lines().empty());
}

TEST_F(PlistReaderTest, MalformedInputGivesNothingAndOneLineNamingFileAndLine) {
    struct Case {
        const char* what;
        std::string text;
        const char* line;  // expected "line N" in the message
    };
    std::string deep;
    for (int i = 0; i < MAX_PLIST_DEPTH + 5; ++i) deep += "<array>";
    for (int i = 0; i < MAX_PLIST_DEPTH + 5; ++i) deep += "</array>";
    const std::vector<Case> cases = {
        {"not XML", "<plist><dict>\n<key>a</key>\n<string>x</dict></plist>", "line 3"},
        {"truncated", plist("<dict>\n<key>a</key>\n<string>x</string>"), "line "},
        {"root is not a plist", "<dict>\n</dict>", "line 1"},
        {"empty plist", plist(""), "line 3"},
        {"two roots", plist("<dict/>\n<array/>"), "line 5"},
        {"key without value", plist("<dict>\n<key>a</key>\n</dict>"), "line 5"},
        {"value without key", plist("<dict>\n<string>x</string>\n</dict>"), "line 5"},
        {"unknown element", plist("<array>\n<integer>1</integer>\n<float>2</float>\n</array>"), "line 6"},
        {"bad integer", plist("<array>\n<integer>12abc</integer>\n</array>"), "line 5"},
        {"bad real", plist("<array>\n<real></real>\n</array>"), "line 5"},
        {"bad base64", plist("<array>\n<data>ab$d</data>\n</array>"), "line 5"},
        {"nesting too deep", plist(deep), "line 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's message, so the count below belongs to this case alone.
        lines_.clear();
        EXPECT_FALSE(parsePlist(c.text, "broken.plist"));
        const std::vector<std::string> got = lines();
        // Fails on silence as well as on a second report of the same error, and stops before
        // got[0] is read from an empty list.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NE(got[0].find("broken.plist"), std::string::npos) << got[0];
        EXPECT_NE(got[0].find(c.line), std::string::npos) << got[0];
    }
}

// With no text to point into, the message needs to name just the file.
TEST_F(PlistReaderTest, MissingFileIsOneLine) {
    EXPECT_FALSE(readPlistFile("/nonexistent/folder/none.plist"));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_NE(lines()[0].find("none.plist"), std::string::npos);
}

}  // namespace
}  // namespace engine

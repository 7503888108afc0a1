// The JSON writer: commas and nesting, numbers, and texts that are bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "support/json_writer.h"

TEST(JsonWriter, CommasBetweenMembersAndElementsAtEveryLevel) {
  json_writer json;
  json.begin_object();
  json.member("a", -7).member("b", true).key("c").null();
  json.key("d").begin_array().value(0).begin_object().end_object().begin_array().end_array().value(false).end_array();
  json.member("e", int64_t{4294967296});
  json.end_object();
  EXPECT_EQ(json.text(), R"({"a":-7,"b":true,"c":null,"d":[0,{},[],false],"e":4294967296})");
}

// Every byte value in a text comes back, through a real parser, as the code
// point of the same number: a name from an image is bytes, not UTF-8.
TEST(JsonWriter, EveryByteOfATextIsEscapedOrKept) {
  std::string all_bytes;
  for (int byte = 0; byte < 256; ++byte) all_bytes.push_back(static_cast<char>(byte));
  json_writer json;
  json.begin_array().value(all_bytes).end_array();
  EXPECT_NE(json.text().find(R"(\u0000\u0001)"), std::string::npos);
  EXPECT_NE(json.text().find(R"( !\"#)"), std::string::npos);
  EXPECT_NE(json.text().find(R"([\\]^)"), std::string::npos);
  EXPECT_NE(json.text().find(R"(}~\u007F\u0080)"), std::string::npos);
  EXPECT_NE(json.text().find(R"(\u00FF")"), std::string::npos);

  nlohmann::json parsed = nlohmann::json::parse(json.text());
  std::u32string code_points;
  std::string utf8 = parsed[0].get<std::string>();
  for (size_t i = 0; i < utf8.size(); ++i) {
    auto byte = static_cast<uint8_t>(utf8[i]);
    code_points.push_back(byte < 0x80 ? byte : static_cast<char32_t>(((byte & 0x1F) << 6) | (utf8[++i] & 0x3F)));
  }
  ASSERT_EQ(code_points.size(), 256u);
  for (char32_t c = 0; c < 256; ++c) EXPECT_EQ(code_points[c], c);
}

// A host text is UTF-8: each well-formed sequence is kept, each byte that
// begins none is escaped as value() escapes it, and the document parses.
TEST(JsonWriter, HostTextsKeepTheirUtf8) {
  struct text_case {
    const char* name;
    std::string text;
    std::string written;
  };
  const text_case cases[] = {
      {"ASCII, a quote and a control character", "a\"b\n", R"("a\"b\u000A")"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8D\x8E", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8D\x8E\""},
      {"a lead byte without its follower", "\xC3(", R"("\u00C3(")"},
      {"a sequence cut at the end", "x\xE2\x82", R"("x\u00E2\u0082")"},
      {"an overlong form", "\xC0\xAF", R"("\u00C0\u00AF")"},
      {"a surrogate", "\xED\xA0\x80", R"("\u00ED\u00A0\u0080")"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R"("\u00F4\u0090\u0080\u0080")"},
      {"the last code point", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
      {"a lone follower", "\x80", R"("\u0080")"},
  };
  for (const text_case& c : cases) {
    json_writer json;
    json.begin_array().utf8_value(c.text).end_array();
    EXPECT_EQ(json.text(), "[" + c.written + "]") << c.name;
    EXPECT_TRUE(nlohmann::json::accept(json.text())) << c.name;
  }
}

// Streamed to a file a chunk at a time, the document is the same as kept whole.
TEST(JsonWriter, StreamedDocumentEqualsTheWholeText) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  json_writer kept;
  {
    json_writer streamed(file);
    for (json_writer* json : {&kept, &streamed}) {
      json->begin_array();
      for (int i = 0; i < 20000; ++i) json->begin_object().member("n", i).member("t", "x\ny").end_object();
      json->end_array();
      json->finish();
    }
  }
  std::rewind(file);
  std::string written;
  char buffer[4096];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) written.append(buffer, count);
  std::fclose(file);
  EXPECT_GT(written.size(), 200000u);
  EXPECT_EQ(written, kept.text());
  EXPECT_TRUE(nlohmann::json::accept(written));
}

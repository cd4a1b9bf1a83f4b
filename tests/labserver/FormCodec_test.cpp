/*
 * Tests the form decoders: urlencoded parsing, lossy UTF-8 decoding, multipart parsing with its
 * boundary rules and error messages, the field and text limits, and file-name sanitizing. Each
 * incremental reader (UrlEncodedReader, MultipartReader) is fed the same body in small pieces and
 * must give what the one-shot parse of the whole body gives, so the one-shot result serves as the
 * reference. Multipart file bytes pass through a FilePartSink, whose begin, write and end calls
 * the tests make visible by bracketing the data. A JSON suite of reference cases is compared when
 * its file exists and skipped otherwise.
 */
#include "FormCodec.h"
#include "Multipart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace labserver {
namespace {

using nlohmann::json;

// Keeps only name and value, in their original order, so that comparisons ignore any other members
// of FormField.
std::vector<std::pair<std::string, std::string>> asPairs(const std::vector<FormField>& fields) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const FormField& field : fields) pairs.emplace_back(field.name, field.value);
  return pairs;
}

TEST(UrlEncodedForm, DecodesByTheWhatwgRules) {
  struct Case {
    std::string body;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  // Every body below is checked twice: parsed whole, then fed to a reader in pieces of one to four
  // bytes.
  const Case cases[] = {
      {"", {}},
      {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
      // An ampersand and an equals sign sent encoded stay inside their value.
      {"notes=fish%26chips%3Dyes&x=1", {{"notes", "fish&chips=yes"}, {"x", "1"}}},
      {"subject=two+words%2Bplus", {{"subject", "two words+plus"}}},
      // Only the first "=" splits; a piece without one is a name with an empty value.
      {"a=b=c&flag&=v", {{"a", "b=c"}, {"flag", ""}, {"", "v"}}},
      {"&&a=1&&", {{"a", "1"}}},
      // The order of the client's fields is kept, repeats included.
      {"z=1&a=2&z=3", {{"z", "1"}, {"a", "2"}, {"z", "3"}}},
      // Percent signs without two hex digits are taken literally.
      {"p=100%&q=%4&r=%zz", {{"p", "100%"}, {"q", "%4"}, {"r", "%zz"}}},
      {"name=Ren%C3%A9e",
       {{"name",
         "Ren\xC3\xA9"
         "e"}}},
      // Bytes that are not UTF-8 become U+FFFD rather than failing the form.
      {"bad=%FF%41",
       {{"bad",
         "\xEF\xBF\xBD"
         "A"}}},
      {"message_id=+12", {{"message_id", " 12"}}},
      {"euro=%E2%82%AC\xE2\x82\xAC%2&%%41=%4%41", {{"euro", "\xE2\x82\xAC\xE2\x82\xAC%2"}, {"%A", "%4A"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(asPairs(parseUrlEncoded(c.body)), c.expected) << c.body;
    // As a connection delivers it, cut anywhere.
    for (size_t piece = 1; piece <= 4; ++piece) {
      // A fresh reader for each piece size, so no state left over from the previous run can hide a
      // fault.
      UrlEncodedReader reader;
      // With pieces of 3, "a=1&b=2" arrives as "a=1", "&b=" and "2", so a name and its value fall
      // in different feed calls. No limits are set, so every feed must return true.
      for (size_t at = 0; at < c.body.size(); at += piece) EXPECT_TRUE(reader.feed(c.body.substr(at, piece)));
      // finish must flush the last field, which has no trailing '&'. For the empty body nothing is
      // fed, and finish must still return an empty list.
      EXPECT_EQ(asPairs(reader.finish()), c.expected) << c.body << " in pieces of " << piece;
    }
  }
}

TEST(UrlEncodedForm, Utf8DecodingReplacesEachBrokenSequenceOnce) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  // The three UTF-8 bytes of U+FFFD, the replacement character that every broken sequence below is
  // expected to become.
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},          // euro sign
      {"\xF0\x9F\x92\x89", "\xF0\x9F\x92\x89"},  // syringe, four bytes
      {"\xE2\x82", r},                           // cut short at the end
      {"\xE2\x82x", r + "x"},                    // cut short before an ASCII byte, which survives
      {"\xC0\xAF", r + r},                       // overlong form
      {"\xED\xA0\x80", r + r + r},               // surrogate
      {"\x80", r},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeUtf8Lossy(c.bytes), c.expected);
  }
}

// Builds a Content-Type with the boundary parameter left unquoted; the quoted form is tested
// separately.
std::string multipartType(const std::string& boundary) { return "multipart/form-data; boundary=" + boundary; }

TEST(MultipartForm, KeepsTextPartsAndFilesInBodyOrder) {
  // Parts in order: a text field, a file with binary data and an inner CRLF, a text field spanning
  // two lines, a file with an empty filename. After them come the closing delimiter and an
  // epilogue, which must be ignored.
  std::string body =
      "--B\r\nContent-Disposition: form-data; name=\"tech_id\"\r\n\r\n101\r\n"
      "--B\r\nContent-Disposition: form-data; name=\"attachment[]\"; filename=\"12_img0.jpg\"\r\n"
      "Content-Type: image/jpg\r\n\r\n\xFF\xD8\r\nbinary\r\n"
      "--B\r\nContent-Disposition: form-data; name=\"message\"\r\n\r\nline one\r\nline two\r\n"
      "--B\r\nContent-Disposition: form-data; name=\"image\"; filename=\"\"\r\n\r\n\r\n"
      "--B--\r\nepilogue";
  MultipartForm form = parseMultipart(multipartType("B"), body);
  // ASSERT rather than EXPECT, because the checks below index into files and would run past its
  // end on a failed parse.
  ASSERT_TRUE(form.ok()) << form.error;
  // Only text parts land in fields. The CRLF before each delimiter belongs to the delimiter, so
  // "line two" carries no trailing CRLF.
  EXPECT_EQ(asPairs(form.fields), (std::vector<std::pair<std::string, std::string>>{
                                      {"tech_id", "101"}, {"message", "line one\r\nline two"}}));
  ASSERT_EQ(form.files.size(), 2u);
  EXPECT_EQ(form.files[0].name, "attachment[]");
  EXPECT_EQ(form.files[0].fileName, "12_img0.jpg");
  EXPECT_EQ(form.files[0].contentType, "image/jpg");
  // The file data keeps its raw bytes and inner CRLF exactly as sent.
  EXPECT_EQ(form.files[0].data, "\xFF\xD8\r\nbinary");
  // A file part with an empty name and no type is still a file part.
  EXPECT_EQ(form.files[1].fileName, "");
  // With no Content-Type header in the part, the parser fills in this default type.
  EXPECT_EQ(form.files[1].contentType, "application/octet-stream");
  EXPECT_EQ(form.files[1].data, "");
}

TEST(MultipartForm, RefusesBodiesThatAreCutShortOrMalformed) {
  const std::string part = "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nvalue\r\n";
  struct Case {
    const char* what;
    std::string contentType;
    std::string body;
  };
  const Case cases[] = {
      {"no boundary parameter", "multipart/form-data", part + "--B--"},
      {"not multipart at all", "text/plain; boundary=B", part + "--B--"},
      {"no closing delimiter", multipartType("B"), part},
      {"cut inside a value", multipartType("B"), "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nval"},
      {"cut inside the headers", multipartType("B"), "--B\r\nContent-Disposition: form-da"},
      {"empty body", multipartType("B"), ""},
      {"another boundary", multipartType("C"), part + "--B--"},
      {"header line without a colon", multipartType("B"), "--B\r\nContent-Disposition form-data\r\n\r\nx\r\n--B--"},
      {"garbage after the delimiter", multipartType("B"), "--Bxyz\r\n\r\nx\r\n--B--"},
  };
  // Only the failure is checked here; the error message can differ from case to case.
  for (const Case& c : cases) {
    MultipartForm form = parseMultipart(c.contentType, c.body);
    EXPECT_FALSE(form.ok()) << c.what;
  }
}

TEST(MultipartForm, QuotedBoundaryAndPreambleAreAccepted) {
  std::string body = "preamble text\r\n--a b\r\nContent-Disposition: form-data; name=x\r\n\r\n1\r\n--a b--";
  // The media type is given in mixed case and the boundary is quoted with a space inside. The
  // preamble before the first delimiter must be skipped.
  MultipartForm form = parseMultipart("Multipart/Form-Data; boundary=\"a b\"", body);
  ASSERT_TRUE(form.ok()) << form.error;
  EXPECT_EQ(asPairs(form.fields), (std::vector<std::pair<std::string, std::string>>{{"x", "1"}}));
}

// A boundary that is missing and one that is too long are refused, each saying which.
TEST(MultipartForm, TheBoundaryIsMissingOrTooLongEachWithItsOwnMessage) {
  // A boundary of exactly kMaxBoundaryBytes is accepted, and one byte more is refused. The
  // expected message names 200, so it must agree with that constant.
  const std::string longest(kMaxBoundaryBytes, 'b');
  const std::string tooLong = longest + "b";
  auto formWith = [](const std::string& boundary) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + boundary + "--";
  };
  const std::string missing = "Missing multipart boundary";
  const std::string tooLongMessage = "Multipart boundary longer than 200 characters";
  // An empty error means the form must parse and yield the single field a=1.
  const struct {
    std::string contentType;
    std::string body;
    std::string error;
  } cases[] = {
      {multipartType(longest), formWith(longest), ""},
      {"multipart/form-data; boundary=\"" + longest + "\"", formWith(longest), ""},
      {multipartType(tooLong), formWith(tooLong), tooLongMessage},
      {"multipart/form-data; boundary=\"" + tooLong + "\"", formWith(tooLong), tooLongMessage},
      {multipartType(std::string(100'000, 'b')), formWith("b"), tooLongMessage},
      {"multipart/form-data", formWith("b"), missing},
      {"multipart/form-data; boundary=", formWith("b"), missing},
      {"multipart/form-data; boundary=\"\"", formWith("b"), missing},
      {"text/plain; boundary=b", formWith("b"), missing},
  };
  for (const auto& c : cases) {
    // The trace is cut to 60 characters because one content type is over 100,000 bytes long.
    SCOPED_TRACE(c.contentType.substr(0, 60));
    MultipartForm form = parseMultipart(c.contentType, c.body);
    EXPECT_EQ(form.error, c.error);
    // multipartBoundary must yield a value exactly when parseMultipart reports no error, so both
    // apply the same boundary rules.
    EXPECT_EQ(multipartBoundary(c.contentType).has_value(), c.error.empty());
    if (c.error.empty()) {
      EXPECT_EQ(asPairs(form.fields), (std::vector<std::pair<std::string, std::string>>{{"a", "1"}}));
    }
  }
}

// A form arrives from a connection cut anywhere: read in pieces of every small size, it comes
// out as read whole, good or bad, and a file part's bytes reach the sink as they come.
TEST(MultipartForm, ReadInPiecesItComesOutAsReadWhole) {
  const std::string part = "--Bnd\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nvalue\r\n";
  // The file data holds near-miss delimiters ("--Bn", "--Bnx") and a non-UTF-8 byte. All of them
  // must stay inside the file data.
  const std::string file =
      "--Bnd\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x.jpg\"\r\n"
      "Content-Type: image/jpeg\r\n\r\n\r\n--Bn\r\n-\xFF\r\n--Bnx\r\n";
  // The list mixes good and bad bodies: some end mid-delimiter, some have garbage after a
  // delimiter, some have header lines around the length bound. A piecewise read must reproduce
  // every outcome, errors included.
  const std::string bodies[] = {
      part + file + "--Bnd--\r\n",
      "preamble\r\n--Bn\r\n" + part + file + "--Bnd--",
      "--Bnd \t\r\n\r\nheaderless\r\n--Bnd--",
      part + "--Bnd",
      part + "--Bnd-",
      part + "--Bnd \r",
      part + "--Bnd  ",
      part + "--Bndx",
      "--Bnd\r\nContent-Disposition: form-data; name=a\r\n" + std::string(17000, 'h') + "\r\n\r\nv\r\n--Bnd--",
      "--Bnd\r\nX: " + std::string(16382, 'h') + "\r\n\r\nv\r\n--Bnd--",
      "--Bnd\r\nX: " + std::string(16378, 'h') + "\r\n\r\nv\r\n--Bnd--",
      "--Bnd\r\nContent-Disposition: form-da",
      "--Bnd\r\nContent-Disposition: form-data; name=\"u\"\r\n\r\n\xE2\x82\xAC\xE2\x82\r\n--Bnd--",
      "--B",
      "",
  };
  // Brackets the data in begin and end, so the comparison below proves that each was called
  // exactly once around the written bytes.
  class Sink : public FilePartSink {
   public:
    bool begin(FilePart& p) override {
      p.data = "[";
      return true;
    }
    bool write(FilePart& p, std::string_view bytes) override {
      // The reader must never call write with an empty slice, whatever the piece size.
      EXPECT_FALSE(bytes.empty());
      p.data.append(bytes);
      return true;
    }
    bool end(FilePart& p) override {
      p.data += "]";
      return true;
    }
  };
  for (const std::string& body : bodies) {
    // The body is dumped with replacement, since several bodies hold bytes that are not UTF-8 and
    // would otherwise make the JSON dump throw.
    SCOPED_TRACE(json(body.substr(0, 60)).dump(-1, ' ', false, json::error_handler_t::replace));
    const MultipartForm whole = parseMultipart(multipartType("Bnd"), body);
    for (size_t piece = 1; piece <= 9; ++piece) {
      Sink sink;
      MultipartReader reader(multipartType("Bnd"), sink);
      // Feeding stops as soon as feed returns false, so after a failure no more bytes reach the
      // reader. finish must still report the same error.
      for (size_t at = 0; at < body.size() && reader.feed(std::string_view(body).substr(at, piece)); at += piece) {
      }
      MultipartForm form = reader.finish();
      // The error strings must match even for bad bodies, so a piece boundary cannot change which
      // fault is reported.
      EXPECT_EQ(form.error, whole.error) << piece;
      if (!whole.ok()) continue;
      EXPECT_EQ(asPairs(form.fields), asPairs(whole.fields)) << piece;
      ASSERT_EQ(form.files.size(), whole.files.size()) << piece;
      for (size_t i = 0; i < form.files.size(); ++i) {
        // Writes from many small pieces must concatenate to the same bytes the whole parse
        // produced, between the sink's brackets.
        EXPECT_EQ(form.files[i].data, "[" + whole.files[i].data + "]") << piece;
        // size counts only the bytes passed to write, not the brackets the sink added.
        EXPECT_EQ(form.files[i].size, whole.files[i].data.size()) << piece;
      }
    }
  }
  // What the whole readings said, so the pieces were compared with the right thing.
  EXPECT_EQ(parseMultipart(multipartType("Bnd"), bodies[0]).files.at(0).data, "\r\n--Bn\r\n-\xFF\r\n--Bnx");
  // bodies[3] stops right after a delimiter and bodies[4] follows it with a single '-'. They fail
  // with different messages.
  EXPECT_EQ(parseMultipart(multipartType("Bnd"), bodies[3]).error, "Unexpected end of form");
  EXPECT_EQ(parseMultipart(multipartType("Bnd"), bodies[4]).error, "Malformed part boundary");
  EXPECT_EQ(parseMultipart(multipartType("Bnd"), bodies[8]).error, "Malformed part header");
  // The line "X: " plus 16382 bytes is 16385 bytes and is refused; with 16378 bytes it is 16381
  // and accepted. The header-line bound therefore lies between those two lengths.
  EXPECT_EQ(parseMultipart(multipartType("Bnd"), bodies[9]).error, "Malformed part header");
  EXPECT_TRUE(parseMultipart(multipartType("Bnd"), bodies[10]).ok());
}

// A form past its limits, urlencoded or multipart, fails rather than being held: past its
// number of fields, or past its bytes of text once decoded.
TEST(Forms, FailPastTheirLimitsOfFieldsAndText) {
  // The cases show the first value is the field count (3) and the second the bytes of decoded text
  // (20).
  const FormLimits limits{3, 20};
  auto multipart = [](const std::vector<std::string>& values) {
    std::string body;
    for (const std::string& value : values)
      body += "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n" + value + "\r\n";
    return body + "--b--\r\n";
  };
  struct Case {
    std::vector<std::string> values;
    bool ok;
    bool overText;
  };
  // Twenty x's plus the name "a" make 21 bytes, one over. Three values of 7 bytes with their names
  // make 24 bytes, over the text limit though within the field count. Four fields break only the
  // count, so overText stays false.
  const Case cases[] = {
      {{"1", "2", "3"}, true, false},
      {{"1", "2", "3", "4"}, false, false},
      {{std::string(17, 'x')}, true, false},  // 18 bytes with its name
      {{std::string(20, 'x')}, false, true},
      {{"1234567", "1234567", "1234567"}, false, true},
      {{"\xFF\xFF\xFF\xFF\xFF\xFF\xFF"}, false, true},  // 7 bytes, 21 once decoded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(json(c.values).dump(-1, ' ', false, json::error_handler_t::replace));
    std::string urlencoded;
    // Joins the values as "a=v1&a=v2..." so each value becomes one field named "a".
    for (const std::string& value : c.values) urlencoded += (urlencoded.empty() ? "a=" : "&a=") + value;
    UrlEncodedReader form(limits);
    form.feed(urlencoded);
    // A form past a limit yields no fields at all, not the ones read before the limit was hit.
    EXPECT_EQ(form.finish().size(), c.ok ? c.values.size() : 0u);
    EXPECT_EQ(form.failed(), !c.ok);
    EXPECT_EQ(form.overTextLimit(), c.overText);

    // The multipart bodies built here have only text parts; the sink exists because the reader's
    // constructor requires one.
    class Ignored : public FilePartSink {
      bool begin(FilePart&) override { return true; }
      bool write(FilePart&, std::string_view) override { return true; }
      bool end(FilePart&) override { return true; }
    } files;
    MultipartReader parts(multipartType("b"), files, limits);
    parts.feed(multipart(c.values));
    MultipartForm read = parts.finish();
    EXPECT_EQ(read.ok(), c.ok) << read.error;
    EXPECT_EQ(parts.overTextLimit(), c.overText);
    if (c.ok) {
      EXPECT_EQ(read.fields.size(), c.values.size());
    }
  }
}

// The reference records only the last path component of a filename, so this parser's raw filename
// is cut the same way before comparing.
std::string baseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Drops any parameters and trailing blanks from the part's content type, leaving the bare media
// type the reference records.
std::string mimeOnly(const std::string& type) {
  std::string out = type.substr(0, type.find(';'));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The multipart cases of a widely used parser's test suite: every case it reads without an
// error must come out part for part the same; every case it fails must fail here too.
TEST(MultipartForm, AgreesWithAnEstablishedParsersTestSuite) {
  std::filesystem::path file = std::filesystem::path(CORVANE_SOURCE_DIR) / ".." / "shared" / "reference-data" /
                               "multipart" / "busboy-multipart-cases.json";
  std::ifstream in(file);
  // Without the reference file the test is skipped, not failed.
  if (!in) GTEST_SKIP() << "reference data not present: " << file;
  json cases = json::parse(in);
  int checked = 0;
  for (const json& c : cases) {
    if (c.contains("options")) continue;  // cases about that parser's own limits and switches
    SCOPED_TRACE(c.at("what").get<std::string>());
    MultipartForm form = parseMultipart(c.at("content_type").get<std::string>(), c.at("body").get<std::string>());
    bool expectError = false;
    // A case counts as an expected failure if any of its expected entries carries an error.
    for (const json& entry : c.at("expected")) expectError = expectError || entry.contains("error");
    ++checked;
    if (expectError) {
      EXPECT_FALSE(form.ok());
      continue;
    }
    ASSERT_TRUE(form.ok()) << form.error;
    // Fields and files are counted separately, because the expected list interleaves them while
    // the form keeps them in two vectors.
    size_t field = 0;
    size_t fileIndex = 0;
    for (const json& entry : c.at("expected")) {
      if (entry.at("type") == "field") {
        ASSERT_LT(field, form.fields.size());
        EXPECT_EQ(form.fields[field].name, entry.at("name"));
        EXPECT_EQ(form.fields[field].value, entry.at("val"));
        ++field;
      } else {
        ASSERT_LT(fileIndex, form.files.size());
        const FilePart& part = form.files[fileIndex++];
        EXPECT_EQ(part.name, entry.at("name"));
        EXPECT_EQ(baseName(part.fileName), entry.at("info").at("filename"));
        EXPECT_EQ(mimeOnly(part.contentType), entry.at("info").at("mimeType"));
        EXPECT_EQ(part.data, entry.at("data").at("text"));
      }
    }
    // Equal counts ensure the parser produced no extra parts beyond those expected.
    EXPECT_EQ(field, form.fields.size());
    EXPECT_EQ(fileIndex, form.files.size());
  }
  // Guards against a data file whose cases were mostly skipped or absent, which would let the test
  // pass while checking little.
  EXPECT_GE(checked, 15);
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Path components, control bytes, quotes and surrounding blanks are removed, and the result is
// capped at 100 bytes without splitting a UTF-8 character.
TEST(FileNames, OnlyTheLastComponentWithoutControlsSurvives) {
  struct Case {
    std::string raw;
    std::string expected;
  };
  // Worked caps: 150 invalid bytes each become a three-byte U+FFFD, and 33 of them make 99 bytes,
  // since a 34th would make 102. Fifty two-byte characters make exactly 100. "a" plus 49 two-byte
  // characters makes 99, since a 50th would make 101. Twenty-five four-byte characters make 100.
  const Case cases[] = {
      {"someFile.jpg", "someFile.jpg"},
      {"../../etc/passwd", "passwd"},
      {"C:\\Users\\dana\\report.pdf", "report.pdf"},
      {"/tmp/x/", ""},
      {"..", ""},
      {".", ""},
      {"a\nb\x01"
       "c.txt",
       "abc.txt"},
      {"\"quoted\".txt", "quoted.txt"},
      {"  padded.txt  ", "padded.txt"},
      {std::string(300, 'x'), std::string(100, 'x')},
      // At most 100 bytes however the name is made, cut between characters.
      {std::string(150, '\xFF'), repeated("\uFFFD", 33)},
      {repeated("\u00E9", 80), repeated("\u00E9", 50)},
      {"a" + repeated("\u00E9", 60), "a" + repeated("\u00E9", 49)},
      {repeated("\U0001F9EA", 30), repeated("\U0001F9EA", 25)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sanitizeFileName(c.raw), c.expected) << c.raw;
  }
}

}  // namespace
}  // namespace labserver

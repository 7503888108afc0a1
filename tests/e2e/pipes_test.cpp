// Files through pipes: EXTRACTFILE to standard output with "-" as the output
// folder (the data fork alone, every line on standard error), ADDFILE and
// REPLACEFILE from standard input with "-" as the host file, and the options
// that keep error lines apart (--quiet, --errors-to-stderr). The data holds
// every byte value, a 0x1A and CR LF pairs, which a text-mode stream would
// change on Windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/volume_change_support.h"

using namespace test_support;

namespace {

// Runs prodisk with its standard streams connected to the test, which receives standard output and
// standard error apart. Each run starts from a sample volume saved to a new folder, and the data
// is chosen so that a lost or converted byte shows. File data is compared raw, while message lines
// are first brought to plain LF. The last test runs a failing command, a working one and a JSON
// listing under each set of output options.
std::string every_byte_value() {
  std::string bytes;
  for (int round = 0; round < 3; ++round)
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  return bytes + "\x1A\r\n\n\r";
}

// Conversion to uint8_t keeps the bits of a negative char, so values from 0x80 up survive.
std::vector<uint8_t> as_bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Standard error as the lines were written, each CR LF read back as LF.
std::string as_lines(const std::string& raw) {
  std::string text;
  // A CR is dropped only when an LF follows directly, so a lone CR or one at the very end stays.
  // "a\r\r\n" becomes "a\r\n".
  for (size_t i = 0; i < raw.size(); ++i)
    if (raw[i] != '\r' || i + 1 >= raw.size() || raw[i + 1] != '\n') text += raw[i];
  return text;
}

struct sample_volume {
  volume_builder volume{280, "VOL"};
  sample_volume() {
    std::string data = every_byte_value();
    volume.add_file(volume.root(), "DATA", as_bytes(data));
    // 70000 bytes take 137 blocks, far more than the 773 bytes of DATA, so the pipe also has to
    // carry a longer stream.
    volume.add_file(volume.root(), "BIG", pattern_bytes(70000, 7));
    // The forks hold different texts, so resource bytes that slipped into the output would be
    // seen.
    volume.add_forked_file(volume.root(), "FORKED", as_bytes("data fork"), as_bytes("resource fork"));
  }
};

}  // namespace

TEST(Pipes, ExtractFileToStandardOutputGivesTheDataForkAlone) {
  const std::vector<uint8_t> big = pattern_bytes(70000, 7);
  const struct {
    const char* path;
    std::string data;
  } cases[] = {
      {"/VOL/DATA", every_byte_value()},
      {"/VOL/BIG", std::string(big.begin(), big.end())},
      {"/VOL/FORKED", "data fork"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    temp_folder folder;
    sample_volume sample;
    sample.volume.save(folder.file("disk.po"));
    piped_result run = run_prodisk_piped({"EXTRACTFILE", "disk.po", test.path, "-"}, folder.path().string());
    EXPECT_EQ(run.exit_code, 0);
    // This comparison does without as_lines, since the CR LF pairs in the data have to arrive as
    // they are.
    EXPECT_EQ(run.standard_output, test.data);
    EXPECT_EQ(as_lines(run.standard_error), banner() + "  - Extract file '" + test.path + "'\n");
    // Nothing lands on the host: no folder "-", no sidecar.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "-"));
  }
}

TEST(Pipes, ExtractFileToStandardOutputSendsItsErrorsToStandardError) {
  temp_folder folder;
  sample_volume sample;
  sample.volume.save(folder.file("disk.po"));
  piped_result run = run_prodisk_piped({"EXTRACTFILE", "disk.po", "/VOL/NONE", "-"}, folder.path().string());
  EXPECT_EQ(run.exit_code, 5);
  // Whatever reads the pipe would take a message here for file data, so a failure leaves standard
  // output empty.
  EXPECT_EQ(run.standard_output, "");
  EXPECT_EQ(as_lines(run.standard_error),
            banner() + "  - Extract file '/VOL/NONE'\n" + "  Error : Can't get file from Image, File not found.\n");
}

// The first row also makes the folder NEW, puts the name in capitals and reads "0803" as
// hexadecimal. The second shows that type and aux type are 0 when not given, and the third writes
// over the existing DATA.
TEST(Pipes, AddAndReplaceFromStandardInputKeepEveryByte) {
  const struct {
    std::vector<std::string> arguments;
    const char* prodos_path;
    uint8_t file_type;
    uint16_t aux_type;
  } cases[] = {
      {{"ADDFILE", "disk.po", "/VOL/NEW", "-", "--name", "Piped.Bin", "--type", "BIN", "--aux", "0803"},
       "/VOL/NEW/PIPED.BIN",
       0x06,
       0x0803},
      {{"ADDFILE", "disk.po", "/VOL", "-", "-n", "RAW"}, "/VOL/RAW", 0x00, 0x0000},
      {{"REPLACEFILE", "disk.po", "/VOL", "-", "--name", "DATA", "-t", "TXT"}, "/VOL/DATA", 0x04, 0x0000},
  };
  // Twice the sample is 1546 bytes against the 773 already in DATA, so a replacement that kept the
  // old content or length would fail.
  std::string input = every_byte_value() + every_byte_value();
  for (const auto& test : cases) {
    SCOPED_TRACE(test.prodos_path);
    temp_folder folder;
    sample_volume sample;
    sample.volume.save(folder.file("disk.po"));
    piped_result run = run_prodisk_piped(test.arguments, folder.path().string(), input);
    EXPECT_EQ(run.exit_code, 0) << run.standard_output;
    // With "-" as input, standard output carries no file data, so the ordinary lines stay there
    // and standard error is empty.
    EXPECT_EQ(run.standard_error, "");
    volume_snapshot volume = read_volume(folder.path() / "disk.po");
    ASSERT_TRUE(volume.files.count(test.prodos_path));
    const file_snapshot& file = volume.files.at(test.prodos_path);
    EXPECT_EQ(file.data, as_bytes(input));
    EXPECT_EQ(file.file_type, test.file_type);
    EXPECT_EQ(file.aux_type, test.aux_type);
    expect_consistent(volume);
  }
}

// Data from a pipe brings no host file name to derive the ProDOS name from, so the command stops
// and the image stays unchanged.
TEST(Pipes, StandardInputWithoutANameIsRefused) {
  temp_folder folder;
  sample_volume sample;
  sample.volume.save(folder.file("disk.po"));
  std::vector<uint8_t> before = read_file(folder.path() / "disk.po");
  piped_result run = run_prodisk_piped({"ADDFILE", "disk.po", "/VOL", "-"}, folder.path().string(), "bytes");
  EXPECT_EQ(run.exit_code, 5);
  EXPECT_EQ(as_lines(run.standard_output),
            banner() +
                "  - Add file '-' :\n  Error : A file read from standard input needs its ProDOS name (--name).\n");
  EXPECT_EQ(read_file(folder.path() / "disk.po"), before);
}

// Where the lines of a failing and of a working command go under each option.
TEST(QuietOutput, TheOptionsSendOnlyErrorLinesOrSendThemApart) {
  const std::string failing_banner_and_progress = banner() + "  - Delete file '/VOL/NONE' :\n";
  const std::string error_line =
      "  Error : Can't get file from Image, File not found.\n  Error : Invalid Prodos File path '/VOL/NONE'.\n";
  // The quiet options drop the banner and the progress line, and --errors-to-stderr moves the
  // error lines. The two work independently, so together they leave standard output empty. The
  // exit code is 5 in each row.
  const struct {
    std::vector<std::string> options;
    std::string output;
    std::string errors;
  } cases[] = {
      {{}, failing_banner_and_progress + error_line, ""},
      {{"--quiet"}, error_line, ""},
      {{"-q"}, error_line, ""},
      {{"--errors-to-stderr"}, failing_banner_and_progress, error_line},
      {{"--quiet", "--errors-to-stderr"}, "", error_line},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(test.options));
    temp_folder folder;
    sample_volume sample;
    sample.volume.save(folder.file("disk.po"));
    std::vector<std::string> arguments{"DELETEFILE", "disk.po", "/VOL/NONE"};
    arguments.insert(arguments.end(), test.options.begin(), test.options.end());
    piped_result run = run_prodisk_piped(arguments, folder.path().string());
    EXPECT_EQ(run.exit_code, 5);
    EXPECT_EQ(as_lines(run.standard_output), test.output);
    EXPECT_EQ(as_lines(run.standard_error), test.errors);

    // A command that works prints nothing at all when quiet.
    arguments = {"CATALOG", "disk.po"};
    arguments.insert(arguments.end(), test.options.begin(), test.options.end());
    run = run_prodisk_piped(arguments, folder.path().string());
    EXPECT_EQ(run.exit_code, 0);
    // Only the first option is looked at, so a new row with a quiet option has to put it first.
    bool quiet = !test.options.empty() && test.options[0] != "--errors-to-stderr";
    if (quiet)
      EXPECT_EQ(run.standard_output, "");
    else
      EXPECT_NE(run.standard_output.find("/VOL/"), std::string::npos);
    EXPECT_EQ(run.standard_error, "");

    // A JSON listing is what was asked for: quiet or not, it is printed.
    arguments = {"CATALOG", "disk.po", "--json"};
    arguments.insert(arguments.end(), test.options.begin(), test.options.end());
    run = run_prodisk_piped(arguments, folder.path().string());
    EXPECT_EQ(run.exit_code, 0);
    // The text has to begin with the brace: a banner ahead of it would keep a JSON parser from
    // reading the output.
    EXPECT_TRUE(run.standard_output.starts_with("{")) << run.standard_output;
    EXPECT_NE(run.standard_output.find("\"VOL\""), std::string::npos) << run.standard_output;
  }
}

// The driver end to end: banner, usage text, "-V", exit codes and the order of
// progress lines and loader messages.
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

std::string usage(const std::string& p) {
  return "Usage : " + p + " COMMAND <param_1> <param_2> <param_3>... [-V] : \n"
         "        ----\n"
         "        " + p + " CATALOG       <[2mg|hdv|po]_image_path>   [-V]\n"
         "        " + p + " CHECKVOLUME   <[2mg|hdv|po]_image_path>   [-V]\n"
         "        ----\n"
         "        " + p + " EXTRACTFILE   <[2mg|hdv|po]_image_path>   <prodos_file_path>    <output_directory>\n"
         "        " + p + " EXTRACTFOLDER <[2mg|hdv|po]_image_path>   <prodos_folder_path>  <output_directory>\n"
         "        " + p + " EXTRACTVOLUME <[2mg|hdv|po]_image_path>   <output_directory>\n"
         "        ----\n"
         "        " + p + " RENAMEFILE    <[2mg|hdv|po]_image_path>   <prodos_file_path>    <new_file_name>\n"
         "        " + p + " RENAMEFOLDER  <[2mg|hdv|po]_image_path>   <prodos_folder_path>  <new_folder_name>\n"
         "        " + p + " RENAMEVOLUME  <[2mg|hdv|po]_image_path>   <new_volume_name>\n"
         "        ----\n"
         "        " + p + " MOVEFILE      <[2mg|hdv|po]_image_path>   <prodos_file_path>    <target_folder_path>\n"
         "        " + p + " MOVEFOLDER    <[2mg|hdv|po]_image_path>   <prodos_folder_path>  <target_folder_path>\n"
         "        ----\n"
         "        " + p + " DELETEFILE    <[2mg|hdv|po]_image_path>   <prodos_file_path>\n"
         "        " + p + " DELETEFOLDER  <[2mg|hdv|po]_image_path>   <prodos_folder_path>\n"
         "        " + p + " DELETEVOLUME  <[2mg|hdv|po]_image_path>\n"
         "        ----\n"
         "        " + p + " ADDFILE       <[2mg|hdv|po]_image_path>   <prodos_folder_path>  <file_path>\n"
         "        Specify a file's type and auxtype by formatting the file name: THING.S16#B30000\n"
         "        Delimiter must be '#'. Also works with REPLACEFILE, DELETEFILE, etc.\n"
         "        ----\n"
         "        " + p + " REPLACEFILE   <[2mg|hdv|po]_image_path>   <prodos_folder_path>  <file_path>\n"
         "        You may also specify a different type/auxtype for the file you intend to replace\n"
         "        (i.e. by changing the suffix) \n"
         "        ----\n"
         "        " + p + " ADDFOLDER     <[2mg|hdv|po]_image_path>   <prodos_folder_path>  <folder_path>\n"
         "        ----\n"
         "        " + p + " CREATEFOLDER  <[2mg|hdv|po]_image_path>   <prodos_folder_path>\n"
         "        " + p + " CREATEVOLUME  <[2mg|hdv|po]_image_path>   <volume_name>         <volume_size>\n"
         "        ----\n"
         "        " + p + " CLEARHIGHBIT  <source_file_path>\n"
         "        " + p + " SETHIGHBIT    <source_file_path>\n"
         "        " + p + " INDENTFILE    <source_file_path>\n"
         "        " + p + " OUTDENTFILE   <source_file_path>\n"
         "        ----\n";
}

}  // namespace

TEST(Driver, NoArgumentPrintsBannerAndUsageAndExitsWithOne) {
  run_result result = run_prodisk({});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.output, banner() + usage("prodisk"));
}

TEST(Driver, BannerAndUsageShowTheProgramNameAsTyped) {
  run_result result = run_prodisk({"CATALOG"}, "", "./tools/PRODISK.EXE");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.output, "./tools/PRODISK.EXE v 1.3 - Apple II ProDOS disk image utility\n" +
                               usage("./tools/PRODISK.EXE"));
}

TEST(Driver, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> command_lines = {
      {"NOSUCH", "disk.po"},                      // unknown keyword
      {"CATALOG", "disk.po", "extra"},            // one word too many
      {"CATALOG", "-V"},                          // only two words once -V is gone
      {"EXTRACTVOLUME", "disk.po", "-V", "out"},  // -V not last: wrong count
      {"DELETEVOLUME", "disk.po", "x"},
      {"CREATEVOLUME", "disk.po", "VOL"},
  };
  for (const auto& words : command_lines) {
    run_result result = run_prodisk(words);
    EXPECT_EQ(result.exit_code, 2) << words[0];
    EXPECT_EQ(result.output, banner() + usage("prodisk")) << words[0];
  }
}

TEST(Driver, VolumeSizeWords) {
  struct size_case {
    const char* word;
    bool accepted;
  };
  const size_case cases[] = {
      {"32MB", true}, {"32mb", true}, {"800KB", true}, {"800kb", true}, {"800xx", true},
      {"144KB", true}, {"1.5MB", true}, {"33MB", false}, {"143KB", false}, {"140KB", true}, {"140MB", false},
      {"139KB", false}, {"141KB", false},
      {"800", false}, {"5MB", false}, {"1600", false}, {"ABCDEF", false},
      {"99999999999999999999999MB", false},
  };
  for (const auto& c : cases) {
    temp_folder folder;
    run_result result = run_prodisk({"CREATEVOLUME", "new.po", "VOL", c.word}, folder.path().string());
    if (c.accepted) {
      EXPECT_NE(result.exit_code, 2) << c.word;
    } else {
      EXPECT_EQ(result.exit_code, 2) << c.word;
      EXPECT_EQ(result.output, banner() + "  Error : Invalide volume size : '" + c.word + "'.\n") << c.word;
    }
  }
  temp_folder folder;
  std::string long_word(300, '9');
  long_word += "KB";
  EXPECT_EQ(run_prodisk({"CREATEVOLUME", "new.po", "VOL", long_word}, folder.path().string()).exit_code, 2);
}

TEST(Driver, KeywordsIgnoreCaseAndTrailingVerboseFlagIsRemoved) {
  temp_folder folder;
  volume_builder(280, "VOL").save(folder.file("disk.po"));
  for (const char* keyword : {"catalog", "Catalog", "CATALOG"}) {
    run_result plain = run_prodisk({keyword, "disk.po"}, folder.path().string());
    EXPECT_EQ(plain.exit_code, 0);
    run_result verbose = run_prodisk({keyword, "disk.po", "-v"}, folder.path().string());
    EXPECT_EQ(verbose.exit_code, 0);
    EXPECT_EQ(verbose.output,
              plain.output + "----------------------------------------------------------------------\n");
  }
}

TEST(Driver, ImageFailuresExitWithThreeAfterTheLoaderMessage) {
  temp_folder folder;
  std::string cwd = folder.path().string();
  run_result unknown = run_prodisk({"CATALOG", "disk.dsk"}, cwd);
  EXPECT_EQ(unknown.exit_code, 3);
  EXPECT_EQ(unknown.output, banner() + "  - Catalog volume 'disk.dsk'\n" +
                                "  Error, Unknown image file format : 'disk.dsk'.\n");

  // Commands that load first print no progress line before the loader's message.
  run_result rename = run_prodisk({"RENAMEFILE", "disk.dsk", "/V/A", "B"}, cwd);
  EXPECT_EQ(rename.exit_code, 3);
  EXPECT_EQ(rename.output, banner() + "  Error, Unknown image file format : 'disk.dsk'.\n");

  run_result missing = run_prodisk({"CHECKVOLUME", "missing.po"}, cwd);
  EXPECT_EQ(missing.exit_code, 3);
  EXPECT_EQ(missing.output, banner() + "  - Check volume 'missing.po'\n" +
                                "  Error, Impossible to load Image file : 'missing.po'\n");
}

TEST(Driver, ExtractFolderOfAMissingFolderExitsWithFour) {
  temp_folder folder;
  volume_builder(280, "VOL").save(folder.file("disk.po"));
  run_result result = run_prodisk({"EXTRACTFOLDER", "disk.po", "/VOL/NOPE", "out"}, folder.path().string());
  EXPECT_EQ(result.exit_code, 4);
  EXPECT_EQ(result.output, banner() + "  - Extract folder '/VOL/NOPE' :\n" +
                               "  Error : Can't get folder from Image, Folder not found.\n");
}

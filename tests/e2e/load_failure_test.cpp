// An image that cannot be loaded: the line that names it, then a line that
// says why, for each cause the user has to tell apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "support/test_support.h"

using namespace test_support;

// Runs prodisk on images that cannot be loaded and compares its whole output with the expected
// lines. Each case gets a fresh folder of folders and undersized files under image names, then
// runs CATALOG and RENAMEVOLUME there, and both have to end with exit code 3. The Windows test
// holds an image open without sharing while CATALOG tries to load it.
TEST(LoadFailure, TheSecondLineSaysWhy) {
  struct failure_case {
    const char* what;
    const char* image;
    std::string cause;
  };
  const failure_case cases[] = {
      {"missing file", "absent.po", no_such_file_text()},
      {"missing folder on the way", "nowhere/absent.hdv", no_such_folder_text()},
      {"a folder", "folder.po", "It is a folder, not an image file"},
      {"a folder named as a 2MG", "folder.2mg", "It is a folder, not an image file"},
      {"a .do of another size", "short.do",
       "A 5.25-inch disk image in sectors holds 143360 bytes, this one holds 1000"},
      {"a .nib of another size", "short.nib", "A nibble image holds 232960 bytes, this one holds 1000"},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_folder folder;
    // The names end like image files, so the extension alone cannot tell the program that these
    // are folders.
    std::filesystem::create_directory(folder.path() / "folder.po");
    std::filesystem::create_directory(folder.path() / "folder.2mg");
    write_file(folder.path() / "short.do", std::vector<uint8_t>(1000, 0x11));
    write_file(folder.path() / "short.nib", std::vector<uint8_t>(1000, 0xFF));
    // The converted path serves both as argument and as expected text, because the error line
    // repeats the path as it was given.
    const std::string image = with_host_separators(c.image);
    const std::string lines = "  Error, Impossible to load Image file : '" + image + "'\n  Error, " + c.cause + ".\n";
    run_result catalog = run_prodisk({"CATALOG", image}, folder.path().string());
    EXPECT_EQ(catalog.exit_code, 3);
    // CATALOG prints its progress line before it loads the image, so that line stands ahead of the
    // errors.
    EXPECT_EQ(catalog.output, banner() + "  - Catalog volume '" + image + "'\n" + lines);
    // A command that loads first prints the two lines alone.
    run_result rename = run_prodisk({"RENAMEVOLUME", image, "NEW"}, folder.path().string());
    EXPECT_EQ(rename.exit_code, 3);
    EXPECT_EQ(rename.output, banner() + lines);
  }
}

#ifdef _WIN32
// Windows keeps a program from a file that another one opened without sharing
// it: the host's words say so.
TEST(LoadFailure, AnImageAnotherProgramHoldsOpen) {
  temp_folder folder;
  write_file(folder.path() / "held.po", std::vector<uint8_t>(280 * 512, 0));
  // Share mode 0 makes Windows refuse other opens until this handle is closed, so it has to stay
  // open across the run.
  HANDLE held = CreateFileW((folder.path() / "held.po").wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  run_result result = run_prodisk({"CATALOG", "held.po"}, folder.path().string());
  CloseHandle(held);
  EXPECT_EQ(result.exit_code, 3);
  const std::string cause = running_under_wine()
                                ? "Sharing violation"
                                : "The process cannot access the file because it is being used by another process";
  EXPECT_EQ(result.output, banner() +
                               "  - Catalog volume 'held.po'\n  Error, Impossible to load Image file : "
                               "'held.po'\n  Error, " +
                               cause + ".\n");
}
#endif

// What prodisk.exe is as a Windows program: its manifest asks for paths longer
// than 260 characters, and on a console whose code page is not UTF-8 it shows
// names outside ASCII as they are, then gives the console its code page back.
// Long paths are tried on every host.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/volume_builder.h"
#include "support/volume_reader.h"

using namespace test_support;
namespace fs = std::filesystem;

namespace {

// A folder path of more than 300 characters below `base`, made.
fs::path long_folder(const fs::path& base) {
  fs::path folder = base;
  for (int level = 0; level < 7; ++level)
    folder /= "a-folder-whose-name-takes-up-forty-characters-" + std::to_string(level);
  fs::create_directories(folder);
  return folder;
}

#ifdef _WIN32
// Whether Windows itself lets a program that asks for them use long paths;
// wine always does.
bool long_paths_enabled() {
  if (running_under_wine()) return true;
  DWORD enabled = 0;
  DWORD size = sizeof enabled;
  return RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\FileSystem", L"LongPathsEnabled",
                      RRF_RT_REG_DWORD, nullptr, &enabled, &size) == ERROR_SUCCESS &&
         enabled != 0;
}

std::wstring wide(const std::string& utf8) { return fs::u8path(utf8).wstring(); }

// The application manifest that Windows reads when it starts the program.
std::string manifest_of(const std::string& program) {
  HMODULE module = LoadLibraryExW(wide(program).c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return {};
  std::string text;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  if (loaded != nullptr) text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
  FreeLibrary(module);
  return text;
}

// The console's characters from its first row on, rows joined by line feeds
// and their trailing blanks cut, as UTF-8.
std::string console_text(HANDLE console, int rows) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console, &info)) return {};
  std::string text;
  for (SHORT row = 0; row < rows; ++row) {
    std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, line.data(), static_cast<DWORD>(line.size()), {0, row}, &read);
    line.resize(read);
    while (!line.empty() && line.back() == L' ') line.pop_back();
    int length = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr,
                                     nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), utf8.data(), length, nullptr, nullptr);
    text += utf8 + "\n";
  }
  return text;
}

// Runs prodisk with its standard output on `console`; gives its exit code.
int run_on_console(const std::vector<std::string>& arguments, const fs::path& folder, HANDLE console) {
  std::wstring command_line = L"prodisk";
  for (const std::string& argument : arguments) command_line += L" \"" + wide(argument) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = console;
  startup.hStdError = console;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(wide(prodisk_binary()).c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      folder.wstring().c_str(), &startup, &process))
    return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
#endif

}  // namespace

// Every command takes an image, a host file and a folder to extract to whose
// paths are longer than the 260 characters of old Windows programs.
TEST(WindowsProgram, PathsLongerThan260Characters) {
#ifdef _WIN32
  if (!long_paths_enabled()) GTEST_SKIP() << "this Windows has long paths disabled (LongPathsEnabled)";
#endif
  temp_folder base;
  fs::path folder = long_folder(base.path());
  fs::path image = folder / "disk.po";
  ASSERT_GT(image.string().size(), 300u);
  volume_builder(280, "VOL").save(image);
  write_file(folder / "NEW", pattern_bytes(800, 2));
  run_result added = run_prodisk({"ADDFILE", image.string(), "/VOL", (folder / "NEW").string()});
  EXPECT_EQ(added.exit_code, 0) << added.output;
  EXPECT_EQ(read_volume(image).files.at("/VOL/NEW").data, pattern_bytes(800, 2));
  run_result extracted = run_prodisk({"EXTRACTVOLUME", image.string(), (folder / "out").string()});
  EXPECT_EQ(extracted.exit_code, 0) << extracted.output;
  EXPECT_EQ(read_file(folder / "out" / "VOL" / "NEW#000000"), pattern_bytes(800, 2));
}

#ifdef _WIN32
TEST(WindowsProgram, TheManifestAsksForLongPaths) {
  std::string manifest = manifest_of(prodisk_binary());
  ASSERT_FALSE(manifest.empty()) << "prodisk.exe has no application manifest";
  EXPECT_NE(manifest.find(
                R"(<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>)"),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find(R"(<requestedExecutionLevel level="asInvoker")"), std::string::npos) << manifest;
}

// On a console of code page 850 the name shows as it is, not as the two
// characters of its UTF-8 bytes in that code page; afterwards the console has
// code page 850 again.
TEST(WindowsProgram, NamesShowOnAConsoleOfAnotherCodePage) {
  bool own_console = GetConsoleOutputCP() == 0;
  // Wine makes a console only for a program started on a terminal: under
  // ctest there is none, and tools/wine-ctest.sh runs this test again on one.
  if (own_console && !AllocConsole()) GTEST_SKIP() << "no console here: wine makes one on a terminal only";
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                               OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  UINT before = GetConsoleOutputCP();
  ASSERT_TRUE(SetConsoleOutputCP(850));
  // A blank screen, the cursor at its top.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console, &info));
  DWORD written = 0;
  FillConsoleOutputCharacterW(console, L' ', static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y),
                              {0, 0}, &written);
  SetConsoleCursorPosition(console, {0, 0});

  temp_folder folder;
  const std::string name = "Caf\xC3\xA9.po";  // "Café.po"
  volume_builder(280, "VOL").save(folder.path() / fs::u8path(name));
  int exit_code = run_on_console({"CATALOG", name}, folder.path(), console);
  std::string shown = console_text(console, 4);
  UINT after = GetConsoleOutputCP();
  SetConsoleOutputCP(before);
  CloseHandle(console);
  if (own_console) FreeConsole();

  EXPECT_EQ(exit_code, 0);
  EXPECT_NE(shown.find("  - Catalog volume '" + name + "'\n"), std::string::npos) << shown;
  EXPECT_EQ(after, 850u) << "the console keeps the code page it had";
}
#endif

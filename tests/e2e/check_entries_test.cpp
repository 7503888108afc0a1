// CHECKVOLUME on what entries and directory headers say of one another:
// each kind of damage once, its line in the plain and -V output, its code in
// JSON, and its exit code: 5 for an error, 0 for a note that ProDOS accepts.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;
using json = nlohmann::json;

namespace {

constexpr int header_file_count = 4 + 0x21;  // in a directory's key block
constexpr int header_parent_entry = 4 + 0x25;

void put16(uint8_t* at, int value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>(value >> 8);
}

struct entry_damage {
  const char* what;
  std::function<void(volume_builder&, directory_handle&)> damage;
  const char* line;  // as the error list prints it
  const char* code;
  bool is_note;
};

// /VOL/DIR holds /VOL/DIR/A; the damage is done to them.
const entry_damage damages[] = {
    {"a folder header counting one file more than it holds",
     [](volume_builder& volume, directory_handle& dir) { put16(volume.block(dir.blocks[0]) + header_file_count, 2); },
     "    => Folder /VOL/DIR counts 2 file(s) in its header but holds 1\n", "FILE_COUNT", false},
    {"the volume directory counting no file",
     [](volume_builder& volume, directory_handle&) { put16(volume.block(2) + header_file_count, 0); },
     "    => Folder /VOL counts 0 file(s) in its header but holds 1\n", "FILE_COUNT", false},
    {"an entry in a directory block past the folder's end of file",
     [](volume_builder& volume, directory_handle& dir) {
       for (int i = 0; i < 13; ++i) volume.add_file(dir, "B" + std::to_string(i), {2});  // a second block
       uint8_t* entry = volume.block(dir.entry_block) + dir.entry_offset;
       entry[0x15] = 0x00;  // EOF 512: one block
       entry[0x16] = 0x02;
       entry[0x13] = 1;  // blocks used
     },
     "    => Folder /VOL/DIR holds 2 entry(ies) past its end of file (512 bytes)\n", "ENTRY_PAST_END", false},
    {"a name that begins with a digit",
     [](volume_builder& volume, directory_handle& dir) { volume.block(dir.blocks[0])[4 + 39 + 1] = '9'; },
     "    => File /VOL/DIR/9 has a name that ProDOS cannot hold\n", "BAD_NAME", false},
    {"a folder header that names another parent entry",
     [](volume_builder& volume, directory_handle& dir) { volume.block(dir.blocks[0])[header_parent_entry] = 7; },
     "    => Folder /VOL/DIR names parent entry 0002/7 instead of its own entry 0002/2\n", "PARENT_LINK", false},
    {"an entry whose header pointer names the volume directory",
     [](volume_builder& volume, directory_handle& dir) { put16(volume.block(dir.blocks[0]) + 4 + 39 + 0x25, 2); },
     "    => Note : File /VOL/DIR/A points to the header in block 0002 instead of 0007\n", "HEADER_POINTER", true},
};

}  // namespace

TEST(CheckEntries, EachFindingInPlainVerboseAndJson) {
  for (const entry_damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    volume_builder volume(280, "VOL");
    directory_handle dir = volume.add_folder(volume.root(), "DIR");
    volume.add_file(dir, "A", pattern_bytes(10));
    damage.damage(volume, dir);
    temp_folder folder;
    volume.save(folder.file("disk.po"));
    const int exit_code = damage.is_note ? 0 : 5;

    run_result plain = run_prodisk({"CHECKVOLUME", "disk.po"}, folder.path().string());
    EXPECT_EQ(plain.exit_code, exit_code);
    EXPECT_EQ(plain.output, banner() + "  - Check volume 'disk.po'\n" + damage.line);

    run_result verbose = run_prodisk({"CHECKVOLUME", "disk.po", "-V"}, folder.path().string());
    EXPECT_EQ(verbose.exit_code, exit_code);
    EXPECT_TRUE(verbose.output.ends_with("; ------------------  Error List  -------------------\n" +
                                         std::string(damage.line)))
        << verbose.output;

    run_result listed = run_prodisk({"CHECKVOLUME", "disk.po", "--json"}, folder.path().string());
    EXPECT_EQ(listed.exit_code, exit_code);
    json document = json::parse(listed.output);
    const json& findings = document[damage.is_note ? "notes" : "inconsistencies"];
    ASSERT_EQ(findings.size(), 1u) << listed.output;
    EXPECT_EQ(findings[0]["code"], damage.code);
    std::string message(damage.line);
    message = message.substr(message.find("=> ") + 3);
    if (damage.is_note) message = message.substr(std::string("Note : ").size());
    message.pop_back();
    EXPECT_EQ(findings[0]["message"], message);
    EXPECT_EQ(document["summary"]["counts"][damage.code], 1);
    EXPECT_EQ(document["summary"]["inconsistencies"], damage.is_note ? 0 : 1);
    EXPECT_EQ(document.contains("notes"), damage.is_note);
  }
}

// The real disks that other tools wrote keep the exit code they always had:
// none of them holds an error of the entries.
TEST(CheckEntries, TheSharedSampleImagesStayClean) {
  for (const char* name : {"prodos243.po", "p8src.2mg", "cp2-simple-sparse.po", "cp2-forked.2mg", "cp2-dirtest.po",
                           "prodos-mkdir.dsk", "prodos-smallfiles.do", "prodos-bigfiles.woz"}) {
    std::filesystem::path fixture = shared_fixture(name);
    if (fixture.empty()) GTEST_SKIP() << "no shared fixtures";
    SCOPED_TRACE(name);
    run_result result = run_prodisk({"CHECKVOLUME", fixture.string()});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, banner() + "  - Check volume '" + fixture.string() + "'\n");
  }
}

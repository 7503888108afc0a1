// The volume model prints nothing: a load, a check or a write that fails
// returns a status with a code to branch on and the messages as the commands
// print them, and what the model tells while it works goes to the listener
// its caller gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apple2/disk_images.h"
#include "disk/image_lock.h"
#include "prodos/image.h"
#include "prodos/volume_signature.h"
#include "prodos/write_protection.h"
#include "support/status_checks.h"
#include "support/test_support.h"
#include "support/volume_builder.h"

using namespace test_support;

namespace {

// The 280-block volume as a WOZ 2 disk whose INFO chunk marks it write-protected.
std::vector<uint8_t> write_protected_woz() {
  volume_builder volume(280, "GUARDED");
  std::vector<uint8_t> woz = apple2::po_to_woz(volume.bytes(), 2);
  const char info[] = "INFO";
  auto at = std::search(woz.begin() + 12, woz.end(), info, info + 4);
  EXPECT_NE(at, woz.end());
  woz[static_cast<size_t>(at - woz.begin()) + 8 + 2] = 1;
  std::fill_n(woz.begin() + 8, 4, 0);  // no CRC32, as a WOZ may
  return woz;
}

}  // namespace

TEST(ModelStatus, ImagesThatDoNotLoadSayWhyInTheirStatus) {
  struct load_case {
    const char* what;
    const char* name;
    std::function<void(const std::filesystem::path&)> make;  // nothing: the file is absent
    status_code code;
    std::vector<std::string> messages;  // "<path>" stands for the image's path
  };
  auto bytes = [](size_t count, uint8_t value) {
    return [count, value](const std::filesystem::path& path) { write_file(path, std::vector<uint8_t>(count, value)); };
  };
  const load_case cases[] = {
      {"a missing file",
       "absent.po",
       nullptr,
       status_code::not_found,
       {"  Error, Impossible to load Image file : '<path>'\n", "  Error, " + no_such_file_text() + ".\n"}},
      {"an unknown extension",
       "disk.img",
       bytes(280 * 512, 0),
       status_code::unsupported,
       {"  Error, Unknown image file format : '<path>'.\n"}},
      {"a folder",
       "folder.po",
       [](const std::filesystem::path& path) { std::filesystem::create_directory(path); },
       status_code::unreadable,
       {"  Error, Impossible to load Image file : '<path>'\n", "  Error, It is a folder, not an image file.\n"}},
      {"a .do of another size",
       "short.do",
       bytes(1000, 0x11),
       status_code::damaged,
       {"  Error, Impossible to load Image file : '<path>'\n",
        "  Error, A 5.25-inch disk image in sectors holds 143360 bytes, this one holds 1000.\n"}},
      {"a .dsk of another file system",
       "other.dsk",
       bytes(143360, 0),
       status_code::unsupported,
       {"  Error : Not a ProDOS volume : '<path>'.\n"}},
  };
  for (const load_case& c : cases) {
    SCOPED_TRACE(c.what);
    temp_folder folder;
    std::string path = folder.file(c.name);
    if (c.make) c.make(path);
    std::vector<std::string> expected;
    for (std::string message : c.messages) {
      size_t at = message.find("<path>");
      if (at != std::string::npos) message.replace(at, 6, path);
      expected.push_back(message);
    }
    result<std::unique_ptr<prodos_image>> loaded = called_quietly([&] { return load_image(path); });
    EXPECT_TRUE(fails_with(loaded.error(), c.code, expected));
    EXPECT_EQ(loaded.value(), nullptr);
  }
}

// A loaded image that a command may not use, or not change: each check says
// so in what it returns.
TEST(ModelStatus, ChecksOfALoadedVolumeReturnTheirRefusal) {
  temp_folder folder;
  std::string blank = folder.file("blank.po");
  write_file(blank, std::vector<uint8_t>(280 * 512, 0));
  std::string guarded = folder.file("guarded.woz");
  write_file(guarded, write_protected_woz());
  std::string plain = folder.file("plain.po");
  volume_builder(280, "PLAIN").save(plain);

  std::unique_ptr<prodos_image> no_volume = load_image(blank).value_or(nullptr);
  std::unique_ptr<prodos_image> protected_disk = load_image(guarded).value_or(nullptr);
  std::unique_ptr<prodos_image> writable = load_image(plain).value_or(nullptr);
  ASSERT_TRUE(no_volume && protected_disk && writable);
  const std::string protected_message = "  Error : Image '" + guarded +
                                        "' is write-protected : nothing written (clear its write protection first).\n";

  struct check_case {
    const char* what;
    std::function<status()> check;
    status_code code;  // ok: the check passes
    std::vector<std::string> messages;
  };
  const check_case cases[] = {
      {"no ProDOS volume",
       [&] { return require_prodos_volume(*no_volume); },
       status_code::unsupported,
       {"  Error : Not a ProDOS volume : '" + blank + "'.\n"}},
      {"a ProDOS volume", [&] { return require_prodos_volume(*writable); }, status_code::ok, {}},
      {"a write-protected disk",
       [&] { return refuse_write_protected(*protected_disk); },
       status_code::refused,
       {protected_message}},
      {"a writable disk", [&] { return refuse_write_protected(*writable); }, status_code::ok, {}},
      {"a disk file to replace",
       [&] { return refuse_replacing_write_protected(guarded); },
       status_code::refused,
       {protected_message}},
      {"writing a changed block to a write-protected disk",
       [&] {
         write_block(*protected_disk, 9, block_view(*protected_disk, 9).data());
         return write_image(*protected_disk);
       },
       status_code::refused,
       {protected_message}},
      {"writing a changed block to a writable disk",
       [&] {
         write_block(*writable, 9, block_view(*writable, 9).data());
         return write_image(*writable);
       },
       status_code::ok,
       {}},
  };
  for (const check_case& c : cases) {
    SCOPED_TRACE(c.what);
    status checked = called_quietly(c.check);
    if (c.code == status_code::ok)
      EXPECT_TRUE(checked.ok());
    else
      EXPECT_TRUE(fails_with(checked, c.code, c.messages));
  }
}

// Another command holds the image: the wait is told to the listener, once,
// and nothing is printed.
TEST(ModelStatus, AWaitForTheLockIsToldToTheListener) {
  temp_folder folder;
  std::string path = folder.file("disk.po");
  volume_builder(280, "VOL").save(path);
  std::unique_ptr<image_lock> held = image_lock::acquire(path, host_lock_mode::exclusive);
  ASSERT_TRUE(held);

  std::mutex heard_mutex;
  std::vector<std::string> heard;
  progress_listener listener = [&](const std::string& line) {
    std::lock_guard<std::mutex> guard(heard_mutex);
    heard.push_back(line);
  };
  std::unique_ptr<prodos_image> image;
  int errors_before = reported_error_count();
  testing::internal::CaptureStdout();
  std::thread loader([&] {
    image = load_image(path, block_lists::kept, host_lock_mode::shared, listener).value_or(nullptr);
  });
  // Long enough for the loader to wait past its patience, which is two seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  held.reset();
  loader.join();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(reported_error_count(), errors_before);
  EXPECT_TRUE(image);
  EXPECT_EQ(heard, std::vector<std::string>{"  - Waiting for another command on '" + path + "'...\n"});
}

// A sector that cannot be read does not stop the load: the image says which,
// and a write of a change is refused, each in a status.
TEST(ModelStatus, UnreadableSectorsAreToldAfterTheLoadAndRefuseTheWrite) {
  temp_folder folder;
  std::vector<uint8_t> nib = apple2::po_to_nib(volume_builder(280, "FLOPPY").bytes());
  apple2::break_first_data_field(nib, 30);  // physical sector 0 of track 30
  std::string path = folder.file("bad.nib");
  write_file(path, nib);

  result<std::unique_ptr<prodos_image>> loaded = called_quietly([&] { return load_image(path); });
  ASSERT_TRUE(loaded.ok());
  prodos_image& image = *loaded.value();
  EXPECT_TRUE(fails_with(called_quietly([&] { return damage_seen_on_reading(image); }), status_code::damaged,
                         {"  Error : Unreadable sector 0 of track 30 in '" + path + "'.\n"}));
  write_block(image, 9, block_view(image, 9).data());
  EXPECT_TRUE(fails_with(called_quietly([&] { return write_image(image); }), status_code::refused,
                         {"  Error : Image '" + path + "' has unreadable sectors : nothing written.\n"}));
  EXPECT_EQ(read_file(path), nib);
}

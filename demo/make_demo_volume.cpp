// Builds the demo volume from the sample files kept in the repository: each
// host file becomes a ProDOS file whose type and auxiliary type come from the
// "#TTAAAA" suffix of its name, each host folder a ProDOS folder.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/test_support.h"
#include "support/volume_builder.h"

namespace fs = std::filesystem;
using namespace test_support;

namespace {

struct prodos_name {
  std::string stored;
  uint16_t lowercase;
};

prodos_name name_of(const std::string& host_name) {
  prodos_name name{host_name, 0x8000};
  for (size_t i = 0; i < name.stored.size() && i < 15; ++i) {
    if (name.stored[i] >= 'a' && name.stored[i] <= 'z') {
      name.stored[i] = static_cast<char>(name.stored[i] - 'a' + 'A');
      name.lowercase |= static_cast<uint16_t>(0x8000 >> (i + 1));
    }
  }
  return name;
}

void add_folder_contents(volume_builder& volume, directory_handle& directory, const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
  std::sort(entries.begin(), entries.end());
  for (const fs::path& path : entries) {
    std::string host_name = path.filename().string();
    if (fs::is_directory(path)) {
      prodos_name name = name_of(host_name);
      directory_handle child = volume.add_folder(directory, name.stored, name.lowercase);
      add_folder_contents(volume, child, path);
      continue;
    }
    file_options options;
    size_t hash = host_name.find('#');
    if (hash != std::string::npos && host_name.size() - hash == 7) {
      unsigned type = 0, aux = 0;
      std::sscanf(host_name.c_str() + hash + 1, "%02X%04X", &type, &aux);
      options.file_type = static_cast<uint8_t>(type);
      options.aux_type = static_cast<uint16_t>(aux);
      host_name.resize(hash);
    }
    prodos_name name = name_of(host_name);
    options.lowercase = name.lowercase;
    volume.add_file(directory, name.stored, read_file(path), options);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::printf("usage: %s SAMPLES_FOLDER IMAGE.po VOLUME_NAME\n", argv[0]);
    return 1;
  }
  volume_builder volume(280, argv[3]);
  add_folder_contents(volume, volume.root(), argv[1]);
  volume.save(argv[2]);
  return 0;
}

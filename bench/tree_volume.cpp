#include "tree_volume.h"

#include "support/volume_builder.h"

namespace bench {

void build_folder_tree_volume(const std::string& path, int files) {
  constexpr int files_per_folder = 50;
  constexpr int folders_per_group = 10;
  test_support::volume_builder volume(65535, "BENCH");
  for (const char* top_name : {"TREE", "KEEP"}) {
    test_support::directory_handle top = volume.add_folder(volume.root(), top_name);
    test_support::directory_handle group = top;
    for (int f = 0; f < files / files_per_folder; ++f) {
      if (f % folders_per_group == 0) group = volume.add_folder(top, "GROUP" + std::to_string(f / folders_per_group));
      test_support::directory_handle dir = volume.add_folder(group, "DIR" + std::to_string(f));
      for (int i = 0; i < files_per_folder; ++i)
        volume.add_file(dir, "FILE" + std::to_string(i),
                        test_support::pattern_bytes(static_cast<size_t>(100 + i * 40)));
    }
  }
  volume.add_folder(volume.root(), "TARGET");
  volume.save(path);
}

}  // namespace bench

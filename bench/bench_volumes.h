// The two full-size volumes the command benchmarks run on, built with the test
// suite's volume builder from a fixed seed, so every run sees the same bytes.
#pragma once

#include <string>

namespace bench {

// (c) 32 MB: 3,000 files of 4 bytes to 80 KB (log-uniform sizes, 30 % text) in
// 10 top folders of 9 sub-folders each, plus one tree file of 140-400 KB in
// each top folder: 3,010 files in 100 folders.
void build_many_folders_volume(const std::string& path);

// (d) 32 MB: 2,000 files of 10 bytes to 4 KB in one folder.
void build_one_big_folder_volume(const std::string& path);

}  // namespace bench

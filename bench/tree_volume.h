// The volumes of the rows that delete and move a whole folder tree: a 32 MB
// volume whose /BENCH/TREE holds `files` files in folders of 50, ten folders
// to a group; /BENCH/KEEP holds as many again, which the commands leave alone,
// and /BENCH/TARGET is empty. Built with the test suite's volume builder.
#pragma once

#include <string>

namespace bench {

void build_folder_tree_volume(const std::string& path, int files);

}  // namespace bench

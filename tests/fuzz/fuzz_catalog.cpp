// Any bytes as a ".po" image: load it, print the verbose catalog, then write
// the JSON listing (CATALOG --json) and check that it parses.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_session.h"
#include "fuzz/json_check.h"
#include "inspect/catalog.h"
#include "inspect/catalog_json.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_session::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (auto image = fuzz_session::load_input(data, size, block_lists::dropped)) {
    print_catalog(*image, 1);
    json_writer json;
    json.begin_object();
    write_catalog_json(*image, json);
    json.end_object();
    require_valid_json(json.text());
  }
  return 0;
}

// Any bytes as a ".po" image: load it and run the verbose volume check, then
// the same check as JSON (CHECKVOLUME --json -V): the document must parse and
// report as many inconsistencies as the plain check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_session.h"
#include "fuzz/json_check.h"
#include "inspect/catalog_json.h"
#include "inspect/volume_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_session::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (auto image = fuzz_session::load_input(data, size)) {
    int plain_findings = check_volume(*image, 1);
    json_writer json;
    json.begin_object();
    write_volume_json(*image, json);
    int json_findings = check_volume(*image, 1, &json);
    json.end_object();
    require_valid_json(json.text());
    if (json_findings != plain_findings) std::abort();
  }
  return 0;
}

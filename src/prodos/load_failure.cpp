#include "prodos/load_failure.h"

status load_failure(status_code code, const std::string& path, const std::string& cause) {
  status failed = status::failure(code, "  Error, Impossible to load Image file : '" + path + "'\n");
  failed.then(status::failure(code, "  Error, " + cause + ".\n"));
  return failed;
}

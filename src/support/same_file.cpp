#include "support/same_file.h"

bool names_one_file(const std::string& a, const std::string& b, const std::optional<host_file_identity>& a_identity,
                    const std::optional<host_file_identity>& b_identity) {
  if (a_identity && b_identity) return *a_identity == *b_identity;
  std::optional<std::string> a_real = host_real_path(a);
  return a_real && a_real == host_real_path(b);
}

bool names_one_file(const std::string& a, const std::string& b) {
  return names_one_file(a, b, host_file_identity_of(a), host_file_identity_of(b));
}

#include "host/host_write_observer.h"

namespace {
host_write_observer* current_observer = nullptr;
}  // namespace

void set_host_write_observer(host_write_observer* observer) { current_observer = observer; }

host_write_observer* host_write_watcher() { return current_observer; }

/*
 * Mounts a size-limited tmpfs on a new temporary folder and detaches it, even while in use, before
 * removing the folder; when a step of the setup fails, mounted_ stays false.
 */
#include "small_disk.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace kt246test {

SmallDisk::SmallDisk(std::size_t bytes) {
  char name[] = "/tmp/kt246-disk-XXXXXX";
  if (::mkdtemp(name) == nullptr) return;
  path_ = name;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  mounted_ = ::geteuid() == 0 && ::mount("tmpfs", name, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace kt246test

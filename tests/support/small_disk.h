// A file system of a few KiB of its own, to fill as a full disk fills: a
// tmpfs mounted on a fresh folder, which only root may do. Where it cannot
// be mounted, mounted() is false and a test falls back on a file-size limit.
#pragma once

#include <cstddef>
#include <string>

namespace kt246test {

class SmallDisk {
 public:
  explicit SmallDisk(std::size_t bytes);
  ~SmallDisk();  // unmounts and removes the folder
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

}  // namespace kt246test

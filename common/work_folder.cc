/*
 * Holds one folder for the whole process and joins it to file names. Use_Option has Problem test a
 * folder before it calls Set, which checks nothing itself.
 */
#include "common/work_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/constants.h"
#include "common/messages.h"

namespace Work_Folder {

namespace {

std::string current_folder;

}  // namespace

void Set(std::string_view folder) { current_folder = folder; }

std::string Path(std::string_view name) {
  if (current_folder.empty()) return std::string(name);
  std::string path = current_folder;
  // Both "out" and "out/" turn the name qlm.idx into out/qlm.idx.
  if (path.back() != '/') path.push_back('/');
  return path.append(name);
}

std::string Problem(std::string_view folder) {
  if (folder.empty()) return "no folder named";
  struct stat status {};
  if (stat(std::string(folder).c_str(), &status) != 0) return std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return std::strerror(ENOTDIR);
  return {};
}

bool Use_Option(std::string_view option) {
  // An option of just three characters gives an empty folder, which Problem turns down.
  std::string_view folder = option.size() > 3 ? option.substr(3) : std::string_view();
  std::string problem = Problem(folder);
  if (!problem.empty()) {
    Messages::Usage_Error(Constants::Folder_Needed, Messages::Subject{{folder, problem}});
    return false;
  }
  Set(folder);
  return true;
}

}  // namespace Work_Folder

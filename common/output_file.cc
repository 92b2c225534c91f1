#include "common/output_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace Output_File {

namespace {

Handle* open_files = nullptr;  // every handle with an open file, for Flush_All
long long bytes_until_fault = -1;

// Writes a block; false when the platform (or the test seam) refuses it.
bool Write_Block(std::FILE* file, const char* data, size_t size) {
  if (bytes_until_fault >= 0) {
    size_t allowed = static_cast<size_t>(bytes_until_fault) < size
                         ? static_cast<size_t>(bytes_until_fault)
                         : size;
    bool ok = std::fwrite(data, 1, allowed, file) == allowed && std::fflush(file) == 0;
    bytes_until_fault -= static_cast<long long>(allowed);
    return ok && allowed == size;
  }
  return std::fwrite(data, 1, size, file) == size;
}

}  // namespace

Handle::~Handle() {
  if (file_ != nullptr) {
    try {
      Close();
    } catch (const write_error&) {
      // Nothing more can be done for the file here.
    }
  }
  delete[] buffer_;
}

void Handle::Create(std::string_view name) {
  if (file_ != nullptr) Close();
  std::string path(name);
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw cannot_create_output_file();
  // The handle buffers on its own; the stream writes each block straight out.
  std::setvbuf(file, nullptr, _IONBF, 0);
  if (buffer_ == nullptr) buffer_ = new char[Buffer_Size];
  file_ = file;
  failed_ = false;
  used_ = 0;
  line_holds_chars_ = false;
  page_written_ = false;
  next_open_ = open_files;
  previous_open_ = nullptr;
  if (open_files != nullptr) open_files->previous_open_ = this;
  open_files = this;
}

void Handle::Flush_Buffer() {
  if (file_ == nullptr) throw write_error();
  if (used_ == 0) return;
  size_t size = used_;
  used_ = 0;
  if (failed_ || !Write_Block(file_, buffer_, size)) {
    failed_ = true;
    throw write_error();
  }
}

void Handle::Put_Spanning(std::string_view text) {
  if (file_ == nullptr) throw write_error();
  if (text.empty()) return;
  line_holds_chars_ = true;
  page_written_ = true;
  while (!text.empty()) {
    if (used_ == Buffer_Size) Flush_Buffer();
    size_t room = Buffer_Size - used_;
    size_t n = text.size() < room ? text.size() : room;
    text.copy(buffer_ + used_, n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void Handle::New_Line() {
  Put('\r');
  Put('\n');
  line_holds_chars_ = false;
}

void Handle::Put_Line(std::string_view text) {
  Put(text);
  New_Line();
}

void Handle::New_Page() {
  if (line_holds_chars_ || !page_written_) New_Line();
  Put('\f');
  line_holds_chars_ = false;
  page_written_ = false;
}

void Handle::Close() {
  if (file_ == nullptr) return;
  bool ok = true;
  try {
    Flush_Buffer();
  } catch (const write_error&) {
    ok = false;
  }
  if (std::fclose(file_) != 0) ok = false;
  file_ = nullptr;
  if (previous_open_ != nullptr) previous_open_->next_open_ = next_open_;
  if (next_open_ != nullptr) next_open_->previous_open_ = previous_open_;
  if (open_files == this) open_files = next_open_;
  next_open_ = previous_open_ = nullptr;
  if (!ok) throw write_error();
}

// A directory is never taken for a file: it is not "existing output" and is
// never removed.
bool Exists(std::string_view name) {
  std::string path(name);
  if (path.empty()) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

bool Delete(std::string_view name) {
  std::string path(name);
  if (path.empty()) return true;
  std::error_code ec;
  auto status = std::filesystem::symlink_status(path, ec);
  if (ec || status.type() == std::filesystem::file_type::not_found) return true;
  if (status.type() == std::filesystem::file_type::directory) return false;
  return std::remove(path.c_str()) == 0;
}

void Flush_All() {
  for (Handle* h = open_files; h != nullptr; h = h->next_open_) {
    try {
      h->Flush_Buffer();
    } catch (const write_error&) {
      // The file keeps what reached it.
    }
  }
}

bool Is_Being_Written(std::FILE* file) {
  struct stat read_status {};
  if (fstat(fileno(file), &read_status) != 0) return false;
  for (Handle* h = open_files; h != nullptr; h = h->next_open_) {
    struct stat write_status {};
    if (fstat(fileno(h->file_), &write_status) == 0 && write_status.st_dev == read_status.st_dev &&
        write_status.st_ino == read_status.st_ino) {
      return true;
    }
  }
  return false;
}

void Fail_Writes_After(long long n) { bytes_until_fault = n; }

}  // namespace Output_File

// The renderer's last stage: the bytes of a form on their way to standard
// output or to the output file, which is replaced through the project's
// atomic-replace layer (a private name beside it, renamed at the end; a
// device or a FIFO is written in place).
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace Output_File {
class Handle;
}

namespace Renderer {

// A write that the system refused, with its error number.
struct write_error : std::exception {
  explicit write_error(int error) : Error(error) {}
  int Error;
  const char* what() const noexcept override { return "write_error"; }
};

// Buffered output to a file descriptor or to an output file; failures raise
// write_error.
class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}
  // Writes through the file, which must stay open while the output is used.
  explicit Output(Output_File::Handle& file);
  void Put(std::string_view bytes);
  void Put(char byte) {
    buffer_.push_back(byte);
    if (buffer_.size() >= Buffer_Size) Flush();
  }
  void Flush();
  // Flushes, and installs the output file: write_error when any write or the
  // file's installation failed (the old file then stays as it was).
  void Close();

 private:
  static constexpr std::size_t Buffer_Size = 1 << 16;
  void Write_All(std::string_view bytes) const;  // the whole of bytes, or write_error

  int fd_ = -1;
  Output_File::Handle* file_ = nullptr;
  std::string buffer_;
};

}  // namespace Renderer

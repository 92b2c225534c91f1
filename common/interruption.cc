#include "common/interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/console.h"
#include "common/output_file.h"

namespace Interruption {

namespace {

constexpr char Interrupted_Text[] = "Interrupted\n";

extern "C" void On_Ending_Signal(int signal_number) {
  Output_File::Remove_Private_Files();
  ssize_t written = ::write(Console::Descriptor(), Interrupted_Text, sizeof Interrupted_Text - 1);
  static_cast<void>(written);  // nothing more can be done about it here
  _exit(128 + signal_number);
}

void Open_If_Closed(int descriptor) {
  if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) return;
  int opened = ::open("/dev/null", O_RDWR);
  // The lowest free descriptor is the closed one.
  if (opened >= 0 && opened != descriptor) {
    dup2(opened, descriptor);
    ::close(opened);
  }
}

}  // namespace

void Catch_Ending_Signals(void (*handler)(int)) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
  struct sigaction ending {};
  ending.sa_handler = handler;
  sigemptyset(&ending.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending.sa_mask, signal_number);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored from the start (nohup, a background job) stays so.
    struct sigaction before {};
    if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &ending, nullptr);
  }
}

void Guard() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) Open_If_Closed(descriptor);
  // Console text goes out line by line, so that an interruption loses none
  // of it and "Interrupted" comes after the last line shown.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Catch_Ending_Signals(&On_Ending_Signal);
}

}  // namespace Interruption

#include <signal.h>

#include "common/console.h"
#include "common/interruption.h"
#include "renderer/renderer.h"

int main(int argc, char** argv) {
  Interruption::Guard();
  // Standard output carries the document: "Interrupted" goes to standard
  // error, and a reader that stops reading it (a pager quit early) ends
  // the run as a broken pipe does.
  Console::Use_Error_Stream();
  signal(SIGPIPE, SIG_DFL);
  return Renderer::Main(argc, argv);
}

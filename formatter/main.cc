/*
 * Sets up the interruption guard before the formatter runs, then returns the run's status.
 */
#include "common/interruption.h"
#include "formatter/driver.h"

int main(int argc, char** argv) {
  Interruption::Guard();
  return Driver::Run(argc, argv);
}

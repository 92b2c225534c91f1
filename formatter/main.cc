#include "formatter/driver.h"

int main(int argc, char** argv) { return Driver::Run(argc, argv); }

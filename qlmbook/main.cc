/*
 * Hands the command line to Qlmbook::Main, whose answer becomes the exit status.
 */
#include "qlmbook/book.h"

int main(int argc, char** argv) { return Qlmbook::Main(argc, argv); }

#include "renderer/renderer.h"

int main(int argc, char** argv) { return Renderer::Main(argc, argv); }

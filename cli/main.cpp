#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "cli/Cli.h"

int main(int argc, char** argv) {
#ifdef _WIN32
    // Line feeds alone, as on every other system: scripts compare and parse the output bytes.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    return servoprog::cli::runCli(argc, argv, std::cout, std::cerr);
}

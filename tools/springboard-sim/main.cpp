/*
 * Passes the command-line words, program name included, to runCli with the standard streams.
 */
#include "Cli.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return sim::runCli(args, std::cout, std::cerr);
}

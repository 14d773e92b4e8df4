// Holds one part file for the part-file tests: makes it beside the target
// given as the argument, prints its path and waits until stdin closes (or the
// process is killed).

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/core/part_file.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    auto part = qf::PartFile::create(argv[1]);
    if (!part) return 1;
    std::cout << part->path() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

// Holds one part file for the part-file tests: makes it beside the target
// given as the argument, prints its path and waits until stdin closes (or the
// process is killed). Given "work-folder", holds a work folder instead.

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/core/part_file.h"
#include "platform/core/work_folder.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::string line;
    if (std::string(argv[1]) == "work-folder") {
        auto folder = qf::WorkFolder::create("cost");
        if (!folder) return 1;
        std::cout << folder->path().toStdString() << std::endl;
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    auto part = qf::PartFile::create(argv[1]);
    if (!part) return 1;
    std::cout << part->path() << std::endl;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

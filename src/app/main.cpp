#include <cstdio>
#include <cstring>

#include <QCoreApplication>

#include "platform/core/version.h"

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(qf::kAppName);
    QCoreApplication::setApplicationVersion(qf::kAppVersion);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", qf::kAppName, qf::kAppVersion);
            return 0;
        }
    }
    QCoreApplication app(argc, argv);
    std::printf("%s %s\n", qf::kAppName, qf::kAppVersion);
    return 0;
}

#include <cstdio>
#include <exception>

#include "app/startup.h"

int main(int argc, char** argv) {
    try {
        return vendrisk::RunVendrisk(argc, argv);
    } catch (const std::exception& failure) {
        // A failure during start-up or shut-down; those in event handlers never get here.
        std::fprintf(stderr, "vendrisk: %s\n", failure.what());
        return 1;
    }
}

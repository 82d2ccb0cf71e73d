// skorna-schemegen DIR NAME OBJECTS [dense|sparse]: writes a generated scheme and its library into
// DIR (for benchmarks run from outside, such as bench/web_bench.py) and prints their paths.
#include <cstdio>
#include <string>

#include "bench/generator.h"

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: skorna-schemegen DIR NAME OBJECTS [dense|sparse]\n");
        return 2;
    }
    schemegen::Options options;
    options.objects = std::stoul(argv[3]);
    options.layout =
        argc == 5 && std::string(argv[4]) == "sparse" ? schemegen::Layout::Sparse : schemegen::Layout::Dense;
    const schemegen::Generated g = schemegen::writeScheme(argv[1], argv[2], options);
    std::printf("%s\n%s\n%zu\n", g.schemePath.c_str(), g.libraryPath.c_str(), g.objects);
    return 0;
}

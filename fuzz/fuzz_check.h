#pragma once
// What the fuzz targets share: a broken expectation stops the run like a crash, with the reason, so
// that libFuzzer keeps the input that shows it.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                                          \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, what);              \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

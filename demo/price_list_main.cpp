// demo-prices: writes the sample price list for the sample installation's catalogue.
//   demo-prices --out FILE
#include "generator.h"
#include "price_list.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--out") {
        std::fputs("usage: demo-prices --out FILE\n", stderr);
        return 2;
    }
    try {
        const demo::Options installation; // the sizes demo-gen writes by default
        demo::writeSamplePriceList(demo::buildCatalogue({installation.parts, installation.devices}), argv[2]);
        std::printf("demo-prices: %s\n", argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo-prices: %s\n", e.what());
        return 1;
    }
    return 0;
}

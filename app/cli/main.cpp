// velorim-cli: the engines of Velorim without the window, for scripts and reproducible figures.
#include "cli_common.h"
#include "base/excerpt.h"
#include "base/error.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <iostream>

using namespace velorim::cli;

namespace {

void print_overview() {
    std::cout << "Uso: velorim-cli SUBCOMANDO [opções]\n\nSubcomandos:\n";
    // A copy, so that sorting for display leaves the registry's own order alone.
    auto list = commands();
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const auto& c : list) std::cout << "  " << c.name << "\t" << c.summary << "\n";
    std::cout << "\nUse \"velorim-cli SUBCOMANDO --help\" para as opções de cada um.\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Keeps the C library's number formatting and parsing on a decimal point whatever the user's
    // locale.
    std::setlocale(LC_ALL, "C");
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        print_overview();
        // Asking for help succeeds, but giving no subcommand is a usage error.
        return argc < 2 ? 2 : 0;
    }
    const auto& list = commands();
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return std::strcmp(c.name, argv[1]) == 0; });
    if (it == list.end()) {
        std::cerr << "velorim-cli: subcomando desconhecido \"" << velorim::excerpt(argv[1]) << "\"\n";
        return 2;
    }
    // argc is at least 2 here, so the length cannot go negative.
    const std::span<char* const> words(argv + 2, static_cast<std::size_t>(argc - 2));
    // Looked for before parsing, so --help works even beside incomplete or wrong options.
    if (std::any_of(words.begin(), words.end(), [](const char* w) { return std::strcmp(w, "--help") == 0; })) {
        std::cout << "Uso: velorim-cli " << it->usage << "\n\n" << it->summary << "\n";
        return 0;
    }
    // Usage errors return 2 and repeat the usage line; other exceptions return 1 with their
    // message alone. The UsageError handler must stay ahead of the general one.
    try {
        return it->run(parse_args(words, it->options));
    } catch (const UsageError& e) {
        std::cerr << "velorim-cli " << it->name << ": " << e.what() << "\n"
                  << "Uso: velorim-cli " << it->usage << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
}

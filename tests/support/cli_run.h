#pragma once
// Runs velorim-cli with a shell-quoted argument text and collects what it printed.
#include <string>

struct CliRun {
    int status;  // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

CliRun run_cli(const std::string& arguments);

/*
 * Runs the program through the shell, reading its output from a pipe and its errors from a
 * temporary file.
 */
#include "support/cli_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

CliRun run_cli(const std::string& arguments) {
    static std::atomic<int> serial{0};
    // Process id and counter keep parallel runs apart.
    const std::string err_path = testing::TempDir() + "velorim_cli_" + std::to_string(getpid()) + "_" +
                                 std::to_string(serial++) + ".err";
    // The arguments go in unquoted, so callers must quote them for the shell.
    const std::string command = std::string("'") + VELORIM_CLI_PATH + "' " + arguments + " 2>'" + err_path + "'";
    CliRun run{-1, {}, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    // pclose waits for the program to end, so the error file is complete when read.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(err_path);
    std::stringstream text;
    text << err.rdbuf();
    run.err = text.str();
    std::remove(err_path.c_str());
    return run;
}

#pragma once
// The process's one QApplication on Qt's offscreen platform, for the programs that drive the
// workspace without a screen: velorim-cli, the window benchmarks and the fuzz harnesses. Fonts
// stand in as in the window, and numbers in files and texts use the dot.
namespace velorim::ui {

// Makes it on the first call, named `program_name`; later calls return at once. It lives until
// the program ends.
void ensure_offscreen_application(const char* program_name);

}  // namespace velorim::ui
